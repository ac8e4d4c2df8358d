#!/usr/bin/env bash
# bench/compare.sh SRC TGT [RUNS]
# Runs qv-diffbench beside xdelta3 (-9 and -1), bsdiff and zstd (-19 and -3,
# both --long with the pair's log2 and --patch-from) on one pair and prints
# a table of sizes and times (the median of RUNS warm runs each, default
# 5), with the ratios to the engine, the engine's I/O mode and the file
# system. QV_PEERS picks peers (default: all six; bsdiff takes minutes on
# pairs of 100 MB and more), QV_DIFFBENCH_BEFORE adds a row for an older
# engine binary measured in the same run, QV_WARMUP=0 skips the peers'
# warm-up runs. The engine is built with `cmake -B build-rel
# -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF` (QV_DIFFBENCH overrides).
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 SRC TGT [RUNS]" >&2
    exit 2
fi
src=$(readlink -f "$1")
tgt=$(readlink -f "$2")
runs=${3:-5}
here=$(cd "$(dirname "$0")/.." && pwd)
bench=${QV_DIFFBENCH:-$here/build-rel/bin/qv-diffbench}
if [ ! -x "$bench" ]; then
    echo "$bench not found: build it with cmake -B build-rel -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF" >&2
    exit 1
fi

need=()
command -v xdelta3 >/dev/null || need+=(xdelta3)
command -v bsdiff >/dev/null || need+=(bsdiff)
command -v zstd >/dev/null || need+=(zstd)
command -v python3 >/dev/null || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qv-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT

ssize=$(stat -c %s "$src")
tsize=$(stat -c %s "$tgt")
larger=$(( ssize > tsize ? ssize : tsize ))
wlog=10
while [ $(( 1 << wlog )) -lt "$larger" ]; do wlog=$((wlog + 1)); done
[ $wlog -gt 31 ] && wlog=31

now() { date +%s.%N; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
deflate9() { python3 -c 'import sys, zlib; print(len(zlib.compress(open(sys.argv[1], "rb").read(), 9)))' "$1"; }

peers=${QV_PEERS:-xdelta3-9 xdelta3-1 bsdiff zstd-19 zstd-3}
warmup=${QV_WARMUP:-1}
wanted() { [[ " $peers " == *" $1 "* ]]; }
field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p"; }

# An engine binary: one line per run; prints "raw def create apply ok rss committed".
engine_row() {
    local bin=$1 lines=()
    "$bin" "$src" "$tgt" >/dev/null  # warm-up
    for _ in $(seq "$runs"); do lines+=("$("$bin" "$src" "$tgt")"); done
    printf '%s %s %s %s %s %s %s\n' "$(printf '%s\n' "${lines[0]}" | field raw_bytes)" \
        "$(printf '%s\n' "${lines[0]}" | field deflated_bytes)" \
        "$(printf '%s\n' "${lines[@]}" | field create_seconds | median)" \
        "$(printf '%s\n' "${lines[@]}" | field apply_seconds | median)" \
        "$(printf '%s\n' "${lines[@]}" | field verified | sort -u | tr '\n' ',' | sed 's/,$//')" \
        "$(printf '%s\n' "${lines[@]}" | field peak_rss_kb | median)" \
        "$(printf '%s\n' "${lines[@]}" | field committed_kb | median)"
}
before_row=""
[ -n "${QV_DIFFBENCH_BEFORE:-}" ] && before_row=$(engine_row "$QV_DIFFBENCH_BEFORE")

# Engine: one line per run.
eng_lines=()
"$bench" "$src" "$tgt" >/dev/null  # warm-up
for _ in $(seq "$runs"); do eng_lines+=("$("$bench" "$src" "$tgt")"); done
eng_raw=$(printf '%s\n' "${eng_lines[0]}" | field raw_bytes)
eng_def=$(printf '%s\n' "${eng_lines[0]}" | field deflated_bytes)
eng_io=$(printf '%s\n' "${eng_lines[0]}" | field io)
eng_block=$(printf '%s\n' "${eng_lines[0]}" | field block)
eng_passes=$(printf '%s\n' "${eng_lines[0]}" | field passes)
eng_ok=$(printf '%s\n' "${eng_lines[@]}" | field verified | sort -u | tr '\n' ' ')
eng_c=$(printf '%s\n' "${eng_lines[@]}" | field create_seconds | median)
eng_a=$(printf '%s\n' "${eng_lines[@]}" | field apply_seconds | median)
eng_rss=$(printf '%s\n' "${eng_lines[@]}" | field peak_rss_kb | median)
eng_com=$(printf '%s\n' "${eng_lines[@]}" | field committed_kb | median)

# A peer: create command, apply command, patch file; median wall times.
peer() {
    local name=$1 create=$2 apply=$3 patch=$4 compressed=$5
    local cs=() as=()
    [ "$warmup" = 1 ] && eval "$create" >/dev/null 2>&1  # warm-up
    for _ in $(seq "$runs"); do
        local t0 t1 t2
        t0=$(now)
        eval "$create" >/dev/null 2>&1
        t1=$(now)
        eval "$apply" >/dev/null 2>&1
        t2=$(now)
        cs+=("$(calc "$t1 - $t0")")
        as+=("$(calc "$t2 - $t1")")
    done
    local ok=no
    cmp -s "$work/$name.out" "$tgt" && ok=yes
    local raw def
    raw=$(stat -c %s "$patch")
    if [ "$compressed" = yes ]; then def=$raw; else def=$(deflate9 "$patch"); fi
    printf '%s %s %s %s %s %s\n' "$name" "$raw" "$def" \
        "$(printf '%s\n' "${cs[@]}" | median)" "$(printf '%s\n' "${as[@]}" | median)" "$ok"
}

rows=()
if wanted xdelta3-9; then
    rows+=("$(peer xdelta3-9 \
        "xdelta3 -e -9 -f -S none -B $ssize -s '$src' '$tgt' '$work/xdelta3-9.vcdiff'" \
        "xdelta3 -d -f -B $ssize -s '$src' '$work/xdelta3-9.vcdiff' '$work/xdelta3-9.out'" \
        "$work/xdelta3-9.vcdiff" no)")
fi
if wanted xdelta3-1; then
    rows+=("$(peer xdelta3-1 \
        "xdelta3 -e -1 -f -S none -B $ssize -s '$src' '$tgt' '$work/xdelta3-1.vcdiff'" \
        "xdelta3 -d -f -B $ssize -s '$src' '$work/xdelta3-1.vcdiff' '$work/xdelta3-1.out'" \
        "$work/xdelta3-1.vcdiff" no)")
fi
if wanted bsdiff; then
    rows+=("$(peer bsdiff \
        "bsdiff '$src' '$tgt' '$work/bsdiff.patch'" \
        "bspatch '$src' '$work/bsdiff.out' '$work/bsdiff.patch'" \
        "$work/bsdiff.patch" yes)")
fi
if wanted zstd-19; then
    rows+=("$(peer zstd-19 \
        "zstd -q -f -19 --long=$wlog --single-thread --patch-from='$src' '$tgt' -o '$work/zstd-19.zst'" \
        "zstd -q -f -d --long=$wlog --patch-from='$src' '$work/zstd-19.zst' -o '$work/zstd-19.out'" \
        "$work/zstd-19.zst" yes)")
fi
if wanted zstd-3; then
    rows+=("$(peer zstd-3 \
        "zstd -q -f -3 --long=$wlog --patch-from='$src' '$tgt' -o '$work/zstd-3.zst'" \
        "zstd -q -f -d --long=$wlog --patch-from='$src' '$work/zstd-3.zst' -o '$work/zstd-3.out'" \
        "$work/zstd-3.zst" yes)")
fi

fs=$(df -T "$(dirname "$tgt")" | awk 'NR == 2 { print $2 }')
echo "pair: $(basename "$src") ($ssize bytes) -> $(basename "$tgt") ($tsize bytes)"
echo "engine: io=$eng_io block=$eng_block passes=$eng_passes verified=$eng_ok peak_rss_kb=$eng_rss committed_kb=$eng_com; file system: $fs; median of $runs warm runs"
printf '%-11s %12s %12s %9s %9s %9s %9s %9s %9s %s\n' tool bytes deflate9 size/eng def/eng create_s create/eng apply_s apply/eng ok
printf '%-11s %12s %12s %9s %9s %9.3f %9s %9.3f %9s %s\n' engine "$eng_raw" "$eng_def" 1.00 1.00 "$eng_c" 1.00 "$eng_a" 1.00 "$eng_ok"
if [ -n "$before_row" ]; then
    read -r raw def c a ok rss com <<<"$before_row"
    printf '%-11s %12s %12s %9.2f %9.2f %9.3f %9.2f %9.3f %9.2f %s (peak_rss_kb=%s committed_kb=%s)\n' engine-before "$raw" "$def" \
        "$(calc "$raw / $eng_raw")" "$(calc "$def / $eng_def")" "$c" \
        "$(calc "$c / $eng_c")" "$a" "$(calc "$a / $eng_a")" "$ok" "$rss" "$com"
fi
for r in "${rows[@]}"; do
    read -r name raw def c a ok <<<"$r"
    printf '%-11s %12s %12s %9.2f %9.2f %9.3f %9.2f %9.3f %9.2f %s\n' "$name" "$raw" "$def" \
        "$(calc "$raw / $eng_raw")" "$(calc "$def / $eng_def")" "$c" \
        "$(calc "$c / $eng_c")" "$a" "$(calc "$a / $eng_a")" "$ok"
done

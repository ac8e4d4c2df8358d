#!/usr/bin/env bash
# bench/buildbench.sh [RUNS]
# The whole build on a product of tens of MiB: a few hundred real files of
# the system's libraries in three versions with seeded edits (changed,
# added, removed and unchanged files), its project written by
# qv-buildbench-project. Each run measures the build with an empty diff
# cache (cold), the same build again with that cache (warm) and
# `zip -9 -r -q` of the newest version's files; the table shows the median
# of RUNS runs (default 3) of each: wall seconds, peak resident memory
# (GNU time), bytes against the zip, and for the cold build the share
# spent in the diff engine (the build log's engine time line).
#
# The build runs as `quorvane /BUILD PROJECT /STDOUT /LOG:FILE` from the
# Release tree (QV_TREE, default build-rel, made when missing with
# cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release
# -DQV_BUILD_TESTS=OFF). QV_BENCH_DIR keeps the product and the logs in
# that folder (default: a temporary one, removed at the end); QV_FILES and
# QV_MIB bound the product (default 300 files, 64 MiB); QV_SEED picks the
# edits (default 25). QV_KEEP_PATCH=FILE copies the last warm patch there.
set -euo pipefail
runs=${1:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
tree=${QV_TREE:-$here/build-rel}
max_files=${QV_FILES:-300}
max_mib=${QV_MIB:-64}
seed=${QV_SEED:-25}

for tool in /usr/bin/time zip; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool not found: run tools/install-deps.sh" >&2
        exit 1
    fi
done
if [ ! -f "$tree/build.ninja" ]; then
    cmake -S "$here" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF >/dev/null
fi
ninja -C "$tree" -j3 quorvane qv-buildbench-project qv_data >/dev/null
bin=$tree/bin

if [ -n "${QV_BENCH_DIR:-}" ]; then
    work=$QV_BENCH_DIR
    rm -rf "$work"
    mkdir -p "$work"
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/qv-buildbench-XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
work=$(cd "$work" && pwd)
product=$work/product
mkdir -p "$product" "$work/config" "$work/tmp"

# The product's files: regular shared libraries of the system, in name
# order, every n-th one so that the set spans the folders' contents.
list=$work/files.txt
find /usr/lib/x86_64-linux-gnu /usr/lib -maxdepth 2 -type f -name '*.so*' -size +32k -size -1500k \
    -printf '%f\t%p\n' 2>/dev/null | sort -t $'\t' -k1,1 -u | cut -f2 >"$work/candidates.txt"
total=$(wc -l <"$work/candidates.txt")
if [ "$total" -lt 50 ]; then
    echo "only $total libraries found below /usr/lib" >&2
    exit 1
fi
stride=$(( total / max_files ))
[ "$stride" -lt 1 ] && stride=1
awk -v s="$stride" '(NR - 1) % s == 0' "$work/candidates.txt" | {
    bytes=0; n=0
    while IFS= read -r f; do
        size=$(stat -c %s "$f")
        if [ $(( bytes + size )) -le $(( max_mib << 20 )) ]; then
            bytes=$(( bytes + size )); n=$(( n + 1 ))
            printf '%s\n' "$f"
        fi
        if [ "$n" -ge "$max_files" ]; then break; fi
    done
} >"$list"
"$bin/qv-buildbench-project" "$product" "$list" "$seed" >"$work/product.txt"

export XDG_CONFIG_HOME=$work/config TMPDIR=$work/tmp
patch=$product/Output/BenchPatch.exe

now() { date +%s.%N; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
calc() { awk "BEGIN { printf \"%.${2:-3}f\", $1 }"; }

# One timed build: "seconds peak_kb bytes engine_seconds".
build() {
    local log=$1
    rm -rf "$product/Output"
    if ! (cd "$product" && /usr/bin/time -f '%e %M' -o "$work/time.txt" \
            "$bin/quorvane" /BUILD Bench.qv2 /STDOUT "/LOG:$log") >"$log.out" 2>&1; then
        echo "build failed, see $log and $log.out" >&2
        exit 1
    fi
    if [ ! -f "$patch" ]; then
        echo "no patch written, see $log" >&2
        exit 1
    fi
    local engine
    engine=$(sed -n 's/.*Diff engine: .* in \([0-9.]*\) s.*/\1/p' "$log" | tail -1)
    echo "$(cat "$work/time.txt") $(stat -c %s "$patch") ${engine:-0}"
}

cold=() warm=() zipped=()
for r in $(seq "$runs"); do
    rm -rf "$product/Cache"
    cold+=("$(build "$work/cold-$r.log")")
    warm+=("$(build "$work/warm-$r.log")")
    rm -f "$work/newest.zip"
    (cd "$product/2.0" && /usr/bin/time -f '%e %M' -o "$work/time.txt" zip -9 -r -q "$work/newest.zip" .)
    zipped+=("$(cat "$work/time.txt") $(stat -c %s "$work/newest.zip") 0")
done
[ -n "${QV_KEEP_PATCH:-}" ] && cp "$patch" "$QV_KEEP_PATCH"

col() { local i=$1; shift; printf '%s\n' "$@" | awk -v i="$i" '{print $i}' | median; }
zip_s=$(col 1 "${zipped[@]}")
zip_b=$(col 3 "${zipped[@]}")

newest_bytes=$(du -sb "$product/2.0" | cut -f1)
echo "product: $(cat "$work/product.txt"), newest version $(calc "$newest_bytes / 1048576" 1) MiB"
echo "runs: $runs (medians)"
echo
echo "| step | seconds | / zip -9 | peak RSS MiB | bytes | bytes / zip -9 | diff engine share |"
echo "|---|---:|---:|---:|---:|---:|---:|"
row() {
    local label=$1; shift
    local s kb b share="-"
    s=$(col 1 "$@"); kb=$(col 2 "$@"); b=$(col 3 "$@")
    if [ "$label" = "cold build" ]; then
        # The share of each run, then its median.
        share=$(printf '%s\n' "$@" | awk '$1 > 0 {printf "%.6f\n", $4 / $1}' | median)
        share="$(calc "$share * 100" 1) %"
    fi
    echo "| $label | $(calc "$s" 2) | $(calc "$s / $zip_s" 2) | $(calc "$kb / 1024" 1) | $b | $(calc "$b / $zip_b" 3) | $share |"
}
row "cold build" "${cold[@]}"
row "warm build" "${warm[@]}"
row "zip -9 -r -q" "${zipped[@]}"

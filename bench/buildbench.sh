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
#
# QV_THREADS="1 8" builds with each of these thread counts
# (QUORVANE_BUILD_THREADS), a cold and a warm row each (default: the
# machine's cores). The cold builds' patches of every count are compared
# entry by entry with the first count's (`qv-inspect --compare`) and each
# is checked with `qv-inspect --apply`, when the tree has qv-inspect (a
# tree with tests, e.g. QV_TREE=build-release). The share of each build
# stage in the cold build comes from the timing file the builder writes
# (QUORVANE_BUILD_TIMES); the tables show each stage's seconds of the cold
# and of the warm build. QV_PRODUCT=DIR takes a ready product instead of
# the seeded libraries: every sub-folder of DIR is a version (oldest first
# by name), QV_KEY the key file's path inside a version folder.
#
# QV_SHAPES lists the products measured one after another (default
# "libraries large"): "libraries" is the product above (or QV_PRODUCT);
# "large" a product whose size sits in one large file, made with nothing
# from outside: two releases of a generated library of QV_LARGE_MIB MiB
# (default 200) with seeded edits beside QV_LARGE_FILES small files
# (default 100), as qv-buildbench-project --large writes them; "small" a
# product of many small changed files: QV_SMALL_FILES files (default
# 20000) of 1 to 16 KiB in nested folders, two releases, QV_SMALL_PERCENT
# of them (default 100) changed by a few bytes (qv-buildbench-project
# --small). "tiny" and "tiny-text" are a product of many tiny files, as a
# script-heavy product is: QV_TINY_FILES files (default 30000) of 100 B to
# 2 KiB in 200 folders, in 2.0 half of them changed by a few bytes, a tenth
# removed and a tenth as many new (qv-buildbench-project --tiny), of words
# of arbitrary bytes ("tiny") or of text-like words ("tiny-text").
# "tiny-growth" builds the tiny product cold at each of QV_GROWTH_FILES
# (default "10000 100000") files on the first thread count and prints each
# stage's seconds at each size and its growth from the first size to the
# last, with the build's peak resident memory.
set -euo pipefail
runs=${1:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
tree=${QV_TREE:-$here/build-rel}
max_files=${QV_FILES:-300}
max_mib=${QV_MIB:-64}
seed=${QV_SEED:-25}
threads=${QV_THREADS:-$(nproc)}
shapes=${QV_SHAPES:-libraries large}
large_mib=${QV_LARGE_MIB:-200}
large_files=${QV_LARGE_FILES:-100}
small_files=${QV_SMALL_FILES:-20000}
small_percent=${QV_SMALL_PERCENT:-100}
tiny_files=${QV_TINY_FILES:-30000}
growth_files=${QV_GROWTH_FILES:-10000 100000}

# shellcheck source=bench/lib.sh
. "$here/bench/lib.sh"

bench_need /usr/bin/time zip
targets="quorvane qv-buildbench-project qv_data"
# A tree with tests has qv-inspect (a new tree is made without them).
if [ -f "$tree/build.ninja" ] && ninja -C "$tree" -t targets all 2>/dev/null | grep -q '^qv-inspect:'; then
    targets="$targets qv-inspect"
fi
# shellcheck disable=SC2086
bench_tree OFF $targets

# One product's rows: shape is "libraries", "large" or "small".
bench_shape() {
    local shape=$1
    product=$work/$shape
    mkdir -p "$product"

    if [ "$shape" = large ]; then
        "$bin/qv-buildbench-project" --large "$product" "$large_mib" "$large_files" "$seed" >"$work/product.txt"
        newest=2.0
    elif [ "$shape" = small ]; then
        "$bin/qv-buildbench-project" --small "$product" "$small_files" "$small_percent" "$seed" >"$work/product.txt"
        newest=2.0
    elif [ "$shape" = tiny ] || [ "$shape" = tiny-text ]; then
        local content=bytes
        [ "$shape" = tiny-text ] && content=text
        "$bin/qv-buildbench-project" --tiny "$product" "${QV_SHAPE_FILES:-$tiny_files}" "$content" "$seed" >"$work/product.txt"
        newest=2.0
    elif [ -n "${QV_PRODUCT:-}" ]; then
        # A ready product: its version folders linked beside the project.
        if [ -z "${QV_KEY:-}" ]; then
            echo "QV_PRODUCT needs QV_KEY, the key file's path inside a version folder" >&2
            exit 1
        fi
        for v in $(cd "$QV_PRODUCT" && find . -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort); do
            ln -s "$(cd "$QV_PRODUCT/$v" && pwd)" "$product/$v"
            newest=$v
        done
        "$bin/qv-buildbench-project" --versions "$product" "$QV_KEY" >"$work/product.txt"
    else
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
        newest=2.0
    fi

    # The configuration file carries the files' access times: every file
    # is read once, so that the first build measured sees the times the
    # others see.
    find -L "$product" -type f -exec cat {} + >/dev/null

    export XDG_CONFIG_HOME=$work/config TMPDIR=$work/tmp
    load_before=$(cut -d' ' -f1-3 /proc/loadavg)
    patch=$product/Output/BenchPatch.exe

    now() { date +%s.%N; }
    calc() { awk "BEGIN { printf \"%.${2:-3}f\", $1 }"; }

    # One timed build on $2 threads: "seconds peak_kb bytes engine_seconds";
    # the stage times in $1.times.
    build() {
        local log=$1 t=$2
        rm -rf "$product/Output"
        if ! (cd "$product" && QUORVANE_BUILD_THREADS=$t QUORVANE_BUILD_TIMES=$log.times \
                /usr/bin/time -f '%e %M' -o "$work/time.txt" \
                "$bin/quorvane" /BUILD Bench.qv2 /STDOUT "/LOG:$log") >"$log.out" 2>&1; then
            echo "build failed, see $log and $log.out" >&2
            exit 1
        fi
        if [ ! -f "$patch" ]; then
            echo "no patch written, see $log" >&2
            exit 1
        fi
        cut -d' ' -f2 "$work/time.txt" >>"$log.rss"
        local engine
        engine=$(sed -n 's/.*Diff engine: .* in \([0-9.]*\) s.*/\1/p' "$log" | tail -1)
        echo "$(cat "$work/time.txt") $(stat -c %s "$patch") ${engine:-0}"
    }

    declare -A cold warm
    zipped=()
    for r in $(seq "$runs"); do
        for t in $threads; do
            rm -rf "$product/Cache"
            cold[$t]+="$(build "$work/$shape-cold-$t-$r.log" "$t")"$'\n'
            cp "$patch" "$work/$shape-patch-$t.exe"
            warm[$t]+="$(build "$work/$shape-warm-$t-$r.log" "$t")"$'\n'
        done
        rm -f "$work/newest.zip"
        (cd "$product/$newest/" && /usr/bin/time -f '%e %M' -o "$work/time.txt" zip -9 -r -q "$work/newest.zip" .)
        zipped+=("$(cat "$work/time.txt") $(stat -c %s "$work/newest.zip") 0")
    done
    [ -n "${QV_KEEP_PATCH:-}" ] && cp "$patch" "$QV_KEEP_PATCH"

    zip_s=$(col 1 "${zipped[@]}")
    zip_b=$(col 3 "${zipped[@]}")

    newest_bytes=$(du -sbL "$product/$newest/" | cut -f1)
    echo "product: $(cat "$work/product.txt"), newest version $(calc "$newest_bytes / 1048576" 1) MiB"
    echo "runs: $runs (medians); load before: $load_before; load after: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo
    echo "| step | threads | seconds | / zip -9 | peak RSS MiB | bytes | bytes / zip -9 | diff engine share |"
    echo "|---|---:|---:|---:|---:|---:|---:|---:|"
    row() {
        local label=$1 t=$2; shift 2
        local s kb b share="-"
        s=$(col 1 "$@"); kb=$(col 2 "$@"); b=$(col 3 "$@")
        if [ "$label" = "cold build" ]; then
            # The share of each run, then its median.
            share=$(printf '%s\n' "$@" | awk '$1 > 0 {printf "%.6f\n", $4 / $1}' | median)
            share="$(calc "$share * 100" 1) %"
        fi
        echo "| $label | $t | $(calc "$s" 2) | $(calc "$s / $zip_s" 2) | $(calc "$kb / 1024" 1) | $b | $(calc "$b / $zip_b" 3) | $share |"
    }
    lines() { printf '%s' "$1" | grep -v '^$'; }
    for t in $threads; do
        mapfile -t c < <(lines "${cold[$t]}")
        mapfile -t w < <(lines "${warm[$t]}")
        row "cold build" "$t" "${c[@]}"
        row "warm build" "$t" "${w[@]}"
    done
    row "zip -9 -r -q" "-" "${zipped[@]}"

    # Where the builds' time goes, per thread count: each stage's seconds
    # (medians of the runs).
    echo
    printf '| build | threads |'; for n in 1 2 3 4 5 6 7; do printf ' stage %d s |' "$n"; done; echo
    printf '|---|---:|'; for n in 1 2 3 4 5 6 7; do printf -- '---:|'; done; echo
    for kind in cold warm; do
        for t in $threads; do
            printf '| %s | %s |' "$kind" "$t"
            for n in 1 2 3 4 5 6 7; do
                secs=$(for r in $(seq "$runs"); do
                    awk -v n="$n" '$1 == "stage" && $2 == n {s = $3} END {printf "%.6f\n", s}' \
                        "$work/$shape-$kind-$t-$r.log.times"
                done | median)
                printf ' %s |' "$(calc "${secs:-0}" 2)"
            done
            echo
        done
    done

    # The patches of every thread count against the first's, and each applied.
    if [ -x "$bin/qv-inspect" ]; then
        echo
        first=${threads%% *}
        for t in $threads; do
            if [ "$t" != "$first" ]; then
                if "$bin/qv-inspect" --compare "$work/$shape-patch-$first.exe" "$work/$shape-patch-$t.exe" >"$work/$shape-compare-$t.txt"; then
                    echo "entries of $t threads equal those of $first: $(grep -c '^same ' "$work/$shape-compare-$t.txt") entries"
                else
                    echo "entries of $t threads differ from $first: see $work/$shape-compare-$t.txt"; grep '^FAIL' "$work/$shape-compare-$t.txt" | head -5
                fi
            fi
            if "$bin/qv-inspect" "$work/$shape-patch-$t.exe" --apply >"$work/$shape-apply-$t.txt"; then
                echo "qv-inspect --apply on the $t-thread patch: $(grep -c ' ok$' "$work/$shape-apply-$t.txt") files rebuilt, all ok"
            else
                echo "qv-inspect --apply on the $t-thread patch failed: see $work/$shape-apply-$t.txt"; grep '^FAIL' "$work/$shape-apply-$t.txt" | head -5
            fi
        done
    fi
}

# The stages' growth over the tiny product's sizes: each size's cold
# builds on the first thread count (the shape's rows are printed too).
bench_growth() {
    local gt=${threads%% *} size first last
    # bench_shape's loops use n, t and k of their own: these names are apart.
    local -A stage rss
    for size in $growth_files; do
        echo "### tiny, $size files"
        QV_SHAPE_FILES=$size threads=$gt bench_shape tiny
        for g in 1 2 3 4 5 6 7; do
            stage[$size.$g]=$(for r in $(seq "$runs"); do
                awk -v k="$g" '$1 == "stage" && $2 == k {s = $3} END {printf "%.6f\n", s}' \
                    "$work/tiny-cold-$gt-$r.log.times"
            done | median)
        done
        rss[$size]=$(for r in $(seq "$runs"); do tail -1 "$work/tiny-cold-$gt-$r.log.rss"; done | median)
        rm -f "$work"/tiny-cold-"$gt"-*.log.rss
        rm -rf "$work/tiny"
        echo
    done
    first=${growth_files%% *}; last=${growth_files##* }
    echo "### stage growth, cold, $gt threads, $first to $last files"
    echo
    printf '| files |'; for g in 1 2 3 4 5 6 7; do printf ' stage %d s |' "$g"; done; echo ' peak RSS MiB |'
    printf '|---:|'; for g in 1 2 3 4 5 6 7; do printf -- '---:|'; done; echo '---:|'
    for size in $growth_files; do
        printf '| %s |' "$size"
        for g in 1 2 3 4 5 6 7; do printf ' %s |' "$(awk -v s="${stage[$size.$g]}" 'BEGIN {printf "%.2f", s}')"; done
        echo " $(awk -v k="${rss[$size]}" 'BEGIN {printf "%.1f", k / 1024}') |"
    done
    printf '| growth |'
    for g in 1 2 3 4 5 6 7; do
        printf ' %s |' "$(awk -v a="${stage[$first.$g]}" -v b="${stage[$last.$g]}" 'BEGIN {if (a > 0) printf "%.1f×", b / a; else printf "-"}')"
    done
    echo " $(awk -v a="${rss[$first]}" -v b="${rss[$last]}" 'BEGIN {if (a > 0) printf "%.1f×", b / a; else printf "-"}') |"
}

bench_workdir qv-buildbench
mkdir -p "$work/config" "$work/tmp"
for shape in $shapes; do
    echo "## $shape"
    if [ "$shape" = tiny-growth ]; then bench_growth; else bench_shape "$shape"; fi
    echo
done

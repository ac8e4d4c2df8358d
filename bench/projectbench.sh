#!/usr/bin/env bash
# bench/projectbench.sh [RUNS]
# Reading and writing project files: generated projects of 1,000, 10,000
# and 50,000 file entries, one of 1,000 screens and one of 4,000 build
# configurations (qv-projectbench-project), each opened and saved again by
# `qv-project --unattended open IN --save OUT`. The table shows, per
# project, its size and the median of RUNS runs (default 3) of the wall
# seconds and peak resident memory (GNU time), and for the file rows the
# time per 1,000 entries, which stays flat when reading grows linearly.
# The last line gives the load average, as the machine may be shared.
#
# The programs come from the Release tree (QV_TREE, default build-rel,
# made when missing with cmake -S . -B build-rel -G Ninja
# -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=ON: qv-project is a tool of
# the test tree). QV_BENCH_DIR keeps the projects in that folder (default:
# a temporary one, removed at the end).
set -euo pipefail
runs=${1:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
tree=${QV_TREE:-$here/build-rel}
# shellcheck source=bench/lib.sh
. "$here/bench/lib.sh"

bench_need /usr/bin/time
bench_tree ON qv-project qv-projectbench-project qv_data

bench_workdir qv-projectbench
# The tools' settings stay in the bench folder, never the user's.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME"


# name, generator options, file entries (0: not a file row)
rows=(
    "files-1000|--files 1000|1000"
    "files-10000|--files 10000|10000"
    "files-50000|--files 50000|50000"
    "screens-1000|--screens 1000|0"
    "configs-4000|--configs 4000|0"
)

echo "runs: $runs (medians)"
echo
echo "| Project | File size | Open and save (s) | Per 1,000 files (s) | Peak memory (MiB) |"
echo "|---|---:|---:|---:|---:|"
for row in "${rows[@]}"; do
    IFS='|' read -r name options entries <<<"$row"
    project=$work/$name.qv2
    # shellcheck disable=SC2086
    "$bin/qv-projectbench-project" "$project" $options >/dev/null
    results=()
    for ((r = 1; r <= runs; r++)); do
        rm -f "$work/out.qv2"
        if ! /usr/bin/time -f '%e %M' -o "$work/time.txt" \
            "$bin/qv-project" --unattended open "$project" --save "$work/out.qv2" 2>"$work/err.txt"; then
            echo "$name: qv-project failed:" >&2
            cat "$work/err.txt" >&2
            exit 1
        fi
        results+=("$(cat "$work/time.txt")")
    done
    seconds=$(col 1 "${results[@]}")
    kib=$(col 2 "${results[@]}")
    size=$(stat -c %s "$project")
    per="-"
    if [ "$entries" -gt 0 ]; then per=$(awk "BEGIN { printf \"%.3f\", $seconds * 1000 / $entries }"); fi
    printf '| %s | %s KiB | %s | %s | %s |\n' "$name" "$((size / 1024))" "$seconds" "$per" \
        "$(awk "BEGIN { printf \"%.0f\", $kib / 1024 }")"
done
echo
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"

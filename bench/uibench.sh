#!/usr/bin/env bash
# bench/uibench.sh [RUNS]
# The windows' lists at a large size: the design environment (qv-uibench)
# opens generated projects of 1,000, 10,000 and 50,000 file entries (spread
# over the project's three versions) and one of 1,000 screens through File >
# Open, and times each step through the main window's own commands until
# its effect shows: opening until the file list shows its rows, switching
# every version tab right and back (summed), clicking the Filename header
# twice (one order, then the other), Select All, the filter on and off,
# Refresh, removing all the selected files and Undo; for the screens, the
# Screens sheet until its list is filled, and closing it. The table shows
# the median of RUNS runs (default 3) and the time per 1,000 entries, which
# stays flat while a step grows linearly. The last line gives the load
# average, as the machine may be shared.
#
# The programs come from the Release tree (QV_TREE, default build-rel, made
# when missing with cmake -S . -B build-rel -G Ninja
# -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=ON). The windows run under
# xvfb-run -a with settings in the bench folder. QV_BENCH_DIR keeps the
# projects in that folder (default: a temporary one, removed at the end).
set -euo pipefail
runs=${1:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
tree=${QV_TREE:-$here/build-rel}
# shellcheck source=bench/lib.sh
. "$here/bench/lib.sh"

bench_need xvfb-run
bench_tree ON qv-uibench qv-projectbench-project qv_data

bench_workdir qv-uibench
# The program's settings and the toolkit's stay in the bench folder.
for sub in config data cache home; do mkdir -p "$work/$sub"; done
mkdir -p -m 700 "$work/runtime"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
export GDK_BACKEND=x11 GTK_THEME=Adwaita LANG=C.UTF-8 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory

# name, generator options, program mode, entries
rows=(
    "files-1000|--files 1000|files|1000"
    "files-10000|--files 10000|files|10000"
    "files-50000|--files 50000|files|50000"
    "screens-1000|--screens 1000|screens|1000"
)

echo "runs: $runs (medians)"
echo
echo "| Project | Step | N | Median (s) | Per 1,000 rows (s) |"
echo "|---|---|---:|---:|---:|"
for row in "${rows[@]}"; do
    IFS='|' read -r name options mode entries <<<"$row"
    project=$work/$name.qv2
    # shellcheck disable=SC2086
    "$bin/qv-projectbench-project" "$project" $options >/dev/null
    : >"$work/times.txt"
    for ((r = 1; r <= runs; r++)); do
        if ! xvfb-run -a -s "-screen 0 1280x1024x24" "$bin/qv-uibench" "$mode" "$project" \
            >"$work/out.txt" 2>"$work/err.txt"; then
            echo "$name: qv-uibench failed:" >&2
            cat "$work/out.txt" "$work/err.txt" >&2
            exit 1
        fi
        # A step that runs several times in a run (the tabs) is summed.
        awk '{t[$1] += $2; if (!($1 in o)) o[$1] = NR} END {for (s in t) print o[s], s, t[s]}' "$work/out.txt" \
            >>"$work/times.txt"
    done
    for step in $(sort -n "$work/times.txt" | awk '!seen[$2]++ {print $2}'); do
        seconds=$(awk -v s="$step" '$2 == s {print $3}' "$work/times.txt" | median)
        per=$(awk "BEGIN { printf \"%.4f\", $seconds * 1000 / $entries }")
        printf '| %s | %s | %s | %.4f | %s |\n' "$name" "$step" "$entries" "$seconds" "$per"
    done
done
echo
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"

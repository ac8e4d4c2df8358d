#!/usr/bin/env bash
# bench/uibench.sh [RUNS]
# The design environment at a product's size. qv-uibench starts it as the
# program does and times each step through the main window's own commands
# until its effect is on the screen and the event loop is idle (the windows
# painted, the X server done drawing, no event or idle work left):
# - generated projects of three versions of 1,000, 10,000 and 50,000 file
#   entries each (the files are made on disk, so every row names a real
#   file) opened through File > Open, then on the first version: every version tab right and back (summed), the Filename
#   header clicked twice, Select All, the filter on and off, Refresh, Remove
#   of all and Undo, Copy and Paste of up to 10,000 rows, Remove of the
#   pasted rows and Undo, the property sheet of one entry and of all (open
#   and OK), the Columns sheet (open and OK) and Save;
# - one of 1,000 screens: the Screens sheet until its list is filled, and
#   closing it;
# - a new project: Add Files in each of its modes (every file of a folder
#   picked, all files in the folder, the folder and its subfolders) of
#   1,000, 10,000 and 50,000 files, then Refresh; Add Folder Reference of
#   a tree of 50,000 files, then Refresh;
# - the unattended build (quorvane /BUILD) of a project whose versions are
#   each one folder reference of those trees (and a key file), with the
#   builder's own times of its stages (QUORVANE_BUILD_TIMES).
# The table shows the median of RUNS runs (default 3) of each step's time and
# of the processor seconds the program took in it (which other work on a
# shared machine changes less), and the time per 1,000 entries, which stays
# flat while a step grows linearly. The last
# line gives the load average, as the machine may be shared.
#
# The programs come from the Release tree (QV_TREE, default build-rel, made
# when missing with cmake -S . -B build-rel -G Ninja
# -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF). The windows run under
# xvfb-run -a with settings in the bench folder. QV_BENCH_DIR keeps the
# projects and files in that folder (default: a temporary one, removed at
# the end). QV_SIZES overrides the sizes (default "1000 10000 50000"), and
# QV_PARTS picks the parts that run (default "files screens add build"), so
# that QV_SIZES="10000 100000" QV_PARTS=files gives the file list's steps
# at 100,000 entries without the rest.
set -euo pipefail
runs=${1:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
tree=${QV_TREE:-$here/build-rel}
sizes=${QV_SIZES:-1000 10000 50000}
parts=" ${QV_PARTS:-files screens add build} "
part() { [[ $parts == *" $1 "* ]]; }
# shellcheck source=bench/lib.sh
. "$here/bench/lib.sh"

bench_need xvfb-run python3
bench_tree OFF qv-uibench qv-projectbench-project quorvane qv_data

bench_workdir qv-uibench
# The program's settings and the toolkit's stay in the bench folder.
for sub in config data cache home; do mkdir -p "$work/$sub"; done
mkdir -p -m 700 "$work/runtime"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
export GDK_BACKEND=x11 GTK_THEME=Adwaita LANG=C.UTF-8 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory

# make_files FOLDER N FLAT: N small files; FLAT 1 puts them all in FOLDER,
# else 200 to a folder (FOLDER's own, then sub0001, sub0002, ...).
make_files() {
    python3 - "$1" "$2" "$3" <<'EOF'
import os, sys
top, n, flat = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "1"
for i in range(n):
    folder = top if flat or i < 200 else os.path.join(top, "sub%04d" % (i // 200))
    if i % 200 == 0 or flat and i == 0:
        os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "file%06d.dll" % i), "wb") as f:
        f.write(b"%d\n" % i)
EOF
}

# run_ui NAME ENTRIES ARGS...: RUNS runs of qv-uibench ARGS, each step's
# median into the table; with pristine set, each run first copies that
# project to $pristine.run.qv2.
run_ui() {
    local name=$1 entries=$2
    shift 2
    : >"$work/times.txt"
    for ((r = 1; r <= runs; r++)); do
        rm -f "$work/saved.qv2"
        # Each run starts from the project as generated (the steps save it).
        if [ -n "$pristine" ]; then cp "$pristine" "$pristine.run.qv2"; fi
        if ! xvfb-run -a -s "-screen 0 1280x1024x24" "$bin/qv-uibench" "$@" \
            >"$work/out.txt" 2>"$work/err.txt"; then
            echo "$name: qv-uibench failed:" >&2
            cat "$work/out.txt" "$work/err.txt" >&2
            exit 1
        fi
        # A step that runs several times in a run (the tabs) is summed.
        awk '{t[$1] += $2; c[$1] += $4; if (!($1 in o)) o[$1] = NR} END {for (s in t) print o[s], s, t[s], c[s]}' \
            "$work/out.txt" >>"$work/times.txt"
    done
    for step in $(sort -n "$work/times.txt" | awk '!seen[$2]++ {print $2}'); do
        row "$name" "$step" "$entries" "$(awk -v s="$step" '$2 == s {print $3}' "$work/times.txt" | median)" \
            "$(awk -v s="$step" '$2 == s {print $4}' "$work/times.txt" | median)"
    done
}

# row PROJECT STEP N SECONDS [CPU]: CPU the median processor seconds ("-"
# when not measured).
row() {
    local per cpu=-
    per=$(awk "BEGIN { printf \"%.4f\", $4 * 1000 / $3 }")
    if [ -n "${5:-}" ]; then cpu=$(awk "BEGIN { printf \"%.4f\", $5 }"); fi
    printf '| %s | %s | %s | %.4f | %s | %s |\n' "$1" "$2" "$3" "$4" "$cpu" "$per"
}

echo "runs: $runs (medians)"
echo
echo "| Project | Step | N | Median (s) | Processor (s) | Per 1,000 entries (s) |"
echo "|---|---|---:|---:|---:|---:|"
for n in $sizes; do
    part files || break
    # Three versions of N entries each: the steps work on the first.
    mkdir -p "$work/files-$n"
    "$bin/qv-projectbench-project" "$work/files-$n/files-$n.qv2" --files $((3 * n)) >/dev/null
    pristine=$work/files-$n/files-$n.qv2
    run_ui "files-$n" "$n" files "$pristine.run.qv2"
    pristine=
done
part screens && "$bin/qv-projectbench-project" "$work/screens-1000.qv2" --screens 1000 >/dev/null
part screens && run_ui screens-1000 1000 screens "$work/screens-1000.qv2"

pristine=
for n in $sizes; do
    part add || part build || break
    make_files "$work/flat-$n" "$n" 1
    make_files "$work/tree-$n" "$n" 0
    part add || continue
    for mode in 0 1; do run_ui "add-$mode-$n" "$n" add "$mode" "$work/flat-$n"; done
    run_ui "add-2-$n" "$n" add 2 "$work/tree-$n"
    run_ui "reference-$n" "$n" reference "$work/tree-$n" "$work/saved.qv2"
done

# Each tree as the folder reference of every version, built unattended;
# the build's stages as the builder times them.
for n in $sizes; do
    part build || break
    xvfb-run -a -s "-screen 0 1280x1024x24" "$bin/qv-uibench" reference "$work/tree-$n" "$work/reference-$n.qv2" \
        >/dev/null 2>"$work/err.txt" || { cat "$work/err.txt" >&2; exit 1; }
    : >"$work/stages-all.txt"
    for ((r = 1; r <= runs; r++)); do
        rm -f "$work/stages.txt"
        if ! QUORVANE_BUILD_TIMES=$work/stages.txt /usr/bin/time -f '%e' -o "$work/time.txt" \
            "$bin/quorvane" /BUILD "$work/reference-$n.qv2" /LOG:"$work/build.log" >"$work/build-out.txt" 2>&1; then
            echo "the build of reference-$n.qv2 failed:" >&2
            tail -n 20 "$work/build-out.txt" "$work/build.log" >&2 || true
            exit 1
        fi
        echo "/BUILD $(tail -1 "$work/time.txt")" >>"$work/stages-all.txt"
        awk '$1 == "stage" {print "stage-" $2, $3}' "$work/stages.txt" >>"$work/stages-all.txt"
    done
    for step in $(awk '!seen[$1]++ {print $1}' "$work/stages-all.txt"); do
        row "build-reference-$n" "$step" "$n" "$(awk -v s="$step" '$1 == s {print $2}' "$work/stages-all.txt" | median)"
    done
done
echo
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"

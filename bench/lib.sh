# What the benchmark scripts share; sourced, after they set `here` (the
# source tree) and `tree` (the build tree).

# Each tool on the PATH (or an executable path), else a hint and exit 1.
bench_need() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "$tool not found: run tools/install-deps.sh" >&2
            exit 1
        fi
    done
}

# bench_tree TESTS TARGET...: the Release tree, configured when missing
# (QV_BUILD_TESTS=TESTS), with the benchmark programs and the targets
# built; sets bin.
bench_tree() {
    local tests=$1
    shift
    if [ ! -f "$tree/build.ninja" ]; then
        cmake -S "$here" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS="$tests" >/dev/null
    fi
    # A tree with tests leaves the benchmark programs out unless asked.
    cmake -S "$here" -B "$tree" -DQV_BUILD_BENCH=ON >/dev/null
    ninja -C "$tree" -j3 "$@" >/dev/null
    bin=$tree/bin
}

# bench_workdir NAME: sets work to QV_BENCH_DIR, emptied, or to a
# temporary folder removed at the end.
bench_workdir() {
    if [ -n "${QV_BENCH_DIR:-}" ]; then
        work=$QV_BENCH_DIR
        rm -rf "$work"
        mkdir -p "$work"
    else
        work=$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX")
        trap 'rm -rf "$work"' EXIT
    fi
    work=$(cd "$work" && pwd)
}

# The median of the numbers on standard input.
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# col I VALUE...: the median of field I of the values.
col() {
    local i=$1
    shift
    printf '%s\n' "$@" | awk -v i="$i" '{print $i}' | median
}

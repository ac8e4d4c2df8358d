#!/usr/bin/env bash
# A fuzzing campaign over the libFuzzer programs of a build tree: every
# qv-fuzz-<reader> for the same time, a few at a time. Each works on a copy
# of its corpus (the seeds in the source tree stay as they are); what it
# finds goes to OUT/<reader>/crashes, its log to OUT/<reader>.log, and the
# summary line of each reader (runs, rate, coverage, findings) to
# OUT/summary.txt.
#
#   tests/fuzz/campaign.sh [-t seconds] [-j parallel] [-o out] [build-fuzz] [reader...]
set -uo pipefail

seconds=600 parallel=3 out=fuzz-campaign
while getopts "t:j:o:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    o) out=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build=${1:-build-fuzz}
[ $# -gt 0 ] && shift
here=$(cd "$(dirname "$0")" && pwd)

readers=("$@")
if [ ${#readers[@]} -eq 0 ]; then
  for p in "$build"/bin/qv-fuzz-*; do
    case $p in *-replay-*) continue ;; esac
    [ -x "$p" ] && readers+=("${p##*/qv-fuzz-}")
  done
fi
if [ ${#readers[@]} -eq 0 ]; then
  echo "no qv-fuzz-* programs in $build/bin (make fuzz builds them)" >&2
  exit 2
fi

mkdir -p "$out"
# Settings that a reader writes go to a folder of the campaign's own.
export XDG_CONFIG_HOME
XDG_CONFIG_HOME=$(cd "$out" && pwd)/settings
mkdir -p "$XDG_CONFIG_HOME"
run_one() {
  local r=$1 dir="$out/$1"
  mkdir -p "$dir/corpus" "$dir/crashes"
  cp -n "$here/corpus/$r/"* "$dir/corpus/" 2>/dev/null
  # A program that stops on a finding leaves its scratch folder behind:
  # each gets a parent of its own, removed here.
  local scratch
  scratch=$(mktemp -d /dev/shm/qvfuzz-campaign-XXXXXX 2>/dev/null || mktemp -d)
  QVFUZZ_SCRATCH=$scratch ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1:strict_string_checks=1" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    "$build/bin/qv-fuzz-$r" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$dir/crashes/" "$dir/corpus" >"$out/$r.log" 2>&1
  local rc=$? runs rate cov found
  rm -rf "$scratch"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$r.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out/$r.log")
  cov=$(grep -o 'cov: [0-9]*' "$out/$r.log" | tail -1)
  found=$(find "$dir/crashes" -type f | wc -l)
  printf '%-20s rc=%-3s runs=%-9s exec/s=%-6s %-10s findings=%s\n' "$r" "$rc" "${runs:-?}" "${rate:-?}" "${cov:-}" "$found" \
    | tee -a "$out/summary.txt"
}

running=0
for r in "${readers[@]}"; do
  run_one "$r" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

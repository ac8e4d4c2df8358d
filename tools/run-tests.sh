#!/usr/bin/env bash
# Runs the tests of a build tree: the model tests with no display, a share
# of a program's tests per process (tests/RunShare.sh), then the window
# tests (label gui), each on a display of its own. Any sanitizer report
# fails the run. A test that fails is run once more, alone; one that passes
# then is named "flaky: NAME" in the summary, and one that fails again
# fails the run.
set -euo pipefail
dir=${1:-build-asan}
jobs=$(nproc)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
unset DISPLAY || true
cd "$dir"
# The program saves its settings; the tests never touch the user's own.
export XDG_CONFIG_HOME="$PWD/test-settings"
# One cache folder for the run's window tests, made afresh: what the
# libraries cache there is paid once, not by every test.
rm -rf test-cache && mkdir test-cache
export QV_TEST_CACHE_HOME="$PWD/test-cache"
# The parts' start times, for the run's log.
stamp() { echo "== $(date -u +%H:%M:%S) $dir: $*"; }
status=0
stamp "model tests"
ctest --output-on-failure --no-tests=error -j "$jobs" -LE gui || status=$?
# The shares' own reruns.
model_summary=$(grep -E '^(flaky|failed twice|failed): ' Testing/Temporary/LastTest.log || true)

failed_log=Testing/Temporary/LastTestsFailed.log
names() { [ -f "$failed_log" ] && sed 's/^[0-9]*://' "$failed_log" | sort; true; }
if ctest -N -L gui 2>/dev/null | grep -q "Total Tests: [1-9]"; then
  rm -f "$failed_log"
  stamp "window tests"
  if ! ctest --output-on-failure -j "$jobs" -L gui; then
    first=$(names)
    echo "Running the failed window tests once more:"
    again=""
    ctest --output-on-failure -L gui --rerun-failed || again=$(names)
    [ -z "$again" ] || status=1
    echo
    for t in $(comm -23 <(echo "$first") <(echo "$again")); do echo "flaky: $t"; done
    for t in $again; do echo "failed twice: $t"; done
  fi
fi
[ -z "$model_summary" ] || { echo; echo "$model_summary"; }
stamp "done"
exit $status

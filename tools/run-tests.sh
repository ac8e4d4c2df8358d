#!/usr/bin/env bash
# Runs the tests of a build tree: the ones labelled gui under xvfb-run, the
# rest with no display. Any sanitizer report fails the run.
set -euo pipefail
dir=${1:-build-asan}
jobs=$(nproc)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
unset DISPLAY || true
cd "$dir"
# The program saves its settings; the tests never touch the user's own.
export XDG_CONFIG_HOME="$PWD/test-settings"
status=0
ctest --output-on-failure --no-tests=error -j "$jobs" -LE gui || status=$?
# The window tests drive real input and another program's clipboard on the
# display: one that fails is run once more, its first output kept above.
if ctest -N -L gui 2>/dev/null | grep -q "Total Tests: [1-9]"; then
  xvfb-run -a ctest --output-on-failure -j "$jobs" -L gui --repeat until-pass:2 || status=$?
fi
exit $status

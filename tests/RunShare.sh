#!/usr/bin/env bash
# Runs one share of a test program's tests in one process: under the
# sanitizers a process's start costs more than most model tests do. The
# tests, in the order the program lists them, are dealt out over COUNT
# shares; this runs share INDEX (from 0). A test that fails, or that a
# crash left unfinished, runs once more alone: one that passes then is
# printed as "flaky: NAME", one that fails again fails the share.
#   RunShare.sh PROGRAM COUNT INDEX
set -u
program=$1 count=$2 index=$3
if ! listing=$("$program" --gtest_list_tests); then
  echo "RunShare.sh: $program cannot list its tests" >&2
  exit 1
fi
mine=()
n=0
while read -r name; do
  [ $((n % count)) -eq "$index" ] && mine+=("$name")
  n=$((n + 1))
done < <(awk '
  /^[^ ]/ { suite = $1; next }
  /^  / {
    if (suite ~ /(^|\/)DISABLED_/ || $1 ~ /^DISABLED_/) next
    print suite $1
  }' <<<"$listing")
if [ ${#mine[@]} -eq 0 ]; then
  echo "no tests in share $index of $count"
  exit 0
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# Runs the named tests in one process. A test that failed, or was running
# when the process ended, runs once more alone; the tests a crash kept
# from starting run again together.
run_together() {
  local filter rc started ended t
  local -a left=()
  filter=$(IFS=:; echo "$*")
  "$program" --gtest_filter="$filter" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  [ "$rc" -eq 0 ] && return
  started=$(sed -n 's/^\[ RUN      \] \([^ ]*\)$/\1/p' "$log" | sort -u)
  ended=$(sed -n 's/^\[ *\(OK\|SKIPPED\) *\] \([^ ]*\) (.*/\2/p' "$log" | sort -u)
  if [ -z "$(comm -23 <(printf '%s\n' "$@" | sort -u) <(echo "$ended"))" ]; then
    # Every test passed and the process failed after them (a leak at exit).
    echo "failed: share $index of $count of $program, exit status $rc after every test passed"
    status=1
    return
  fi
  for t in "$@"; do
    if grep -qxF -- "$t" <<<"$ended"; then
      continue
    elif grep -qxF -- "$t" <<<"$started"; then
      echo "Running $t once more, alone:"
      if "$program" --gtest_filter="$t"; then
        echo "flaky: $t"
      else
        echo "failed twice: $t"
        status=1
      fi
    else
      left+=("$t")
    fi
  done
  [ ${#left[@]} -eq 0 ] || run_together "${left[@]}"
}
run_together "${mine[@]}"
exit $status

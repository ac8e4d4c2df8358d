#!/usr/bin/env bash
# Builds a patch of the bundled sample project in the build tree's demo
# folder (the build makes its three versions and the project there), proves
# it with the inspector (applied to a copy of each older version, it must
# give the newest version's folder), and prints where the patch and its log
# are. A patch newer than everything it is made from is not built again.
set -euo pipefail
tree=${1:-build-rel}
demo="$tree/demo"
bin="$tree/bin"
patch="$demo/Output/SamplePatch.exe"
log="$demo/build.log"

if [ ! -f "$demo/Sample.qv2" ]; then
  echo "demo: $demo/Sample.qv2 is missing; build the tree first" >&2
  exit 1
fi

# Anything newer than the patch: the project, a file of a version or of the
# screens, the program or its data.
stale() {
  [ -f "$patch" ] && [ -f "$log" ] || return 0
  [ -n "$(find "$demo/Sample.qv2" "$demo/1.0" "$demo/1.1" "$demo/2.0" "$demo/Media" \
               "$bin/quorvane" "$bin/Data" "$bin/Languages" "$bin/Screens" "$bin/Themes" "$bin/Includes" \
               -newer "$patch" -print -quit)" ]
}

if stale; then
  rm -rf "$demo/Output"
  "$bin/quorvane" /BUILD "$demo/Sample.qv2" /STDOUT "/LOG:$log"
else
  echo "The patch is up to date."
fi

# The inspector of the same tree: it compares with that tree's runtimes.
if "$bin/qv-inspect" "$patch" --apply >"$demo/inspect.txt"; then
  echo "qv-inspect --apply: passed"
else
  echo "qv-inspect --apply: FAILED (see $demo/inspect.txt)" >&2
  exit 1
fi
echo "Patch: $(realpath "$patch")"
echo "Log:   $(realpath "$log")"

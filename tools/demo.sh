#!/usr/bin/env bash
# Builds a patch of the bundled sample project in the build tree's demo
# folder (its three versions are made by the build), checks it with the
# inspector when the test tools are built, and prints where things are.
set -euo pipefail
tree=${1:-build-rel}
demo="$tree/demo"
bin="$tree/bin"
rm -rf "$demo/Output"
(cd "$demo" && "../bin/quorvane" /BUILD Sample.qv2 /STDOUT /LOG:build.log)
patch="$demo/Output/SamplePatch.exe"
# The inspector of the same tree: it compares with that tree's runtimes.
if [ -x "$bin/qv-inspect" ]; then
  if "$bin/qv-inspect" "$patch" --apply >"$demo/inspect.txt"; then
    echo "qv-inspect --apply: passed"
  else
    echo "qv-inspect --apply: FAILED (see $demo/inspect.txt)" >&2
    exit 1
  fi
fi
echo "Patch: $(realpath "$patch")"
echo "Log:   $(realpath "$demo/build.log")"

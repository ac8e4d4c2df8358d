#!/usr/bin/env bash
# Runs one window test on a display of its own: a fresh Xvfb that picks a
# free display number itself (-displayfd), ended when the test ends. So
# window tests run side by side, and a test never sees another's windows,
# input or clipboard. It also sets what every window test runs with: the
# toolkit's fixed look, and the sanitizers' options with the suppressions
# of the system libraries' leaks. Strict string checks stay with the model
# tests: in the toolkit's start-up they cost a second and a half of every
# window test.
#
# The server has no GLX: nothing here draws with OpenGL, and the extension
# loads the software renderer into every server.
set -u
here=$(cd "$(dirname "$0")" && pwd)
export GDK_BACKEND=x11 GTK_THEME=Adwaita LANG=C.UTF-8 NO_AT_BRIDGE=1
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
numfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -extension GLX 3>"$numfile" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 600); do
  [ -s "$numfile" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
number=$(head -n 1 "$numfile")
rm -f "$numfile"
if [ -z "$number" ]; then
  echo "OnOwnDisplay.sh: Xvfb did not start" >&2
  kill "$xvfb" 2>/dev/null
  exit 1
fi
export DISPLAY=":$number"
"$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status

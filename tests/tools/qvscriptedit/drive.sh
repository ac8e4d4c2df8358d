#!/bin/bash
# Drives qv-script-edit from outside, under a display, with xdotool: OK on
# an unchanged script keeps the file's bytes, typed text lands in the file
# with CR LF, Cancel exits 1, and a broken script keeps the window open
# behind the "Syntax Error" box (the syntax check is on by default).
set -u
tool="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$HOME"
passed=0 failed=0
check() {  # name, condition result
    if [ "$2" = 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; fi
}

# Starts the tool on the file and waits for its report of where things are.
start() {
    rm -f "$work/pos"
    QV_SCRIPT_EDIT_BUTTONS="$work/pos" "$tool" "$@" >"$work/out" 2>"$work/err" &
    pid=$!
    for _ in $(seq 1 300); do
        [ -s "$work/pos" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$work/pos" ] || { echo "the window did not come up"; cat "$work/err"; return 1; }
    window=$(xdotool search --sync --limit 1 --name "^Script: ")
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 0.3
}
at() { grep "^$1 " "$work/pos" | cut -d' ' -f2-; }
click() {
    # shellcheck disable=SC2046
    xdotool mousemove --sync $(at "$1") click 1
    sleep 0.3
}
finish() {  # waits for the tool; its exit code in $code (255: killed)
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid" 2>/dev/null; code=255; return; fi
    wait "$pid"
    code=$?
}

# 1. OK on an unchanged script: the same bytes (a lone LF and no final
#    line end included).
printf 'a = 1\r\nb = 2\nc = "\xc3\xa9"' >"$work/one.lua"
cp "$work/one.lua" "$work/one.orig"
start "$work/one.lua" --event "On Startup" || exit 1
click ok
finish
check "OK exits 0 (got $code)" $([ "$code" = 0 ]; echo $?)
check "an unchanged script keeps its bytes" $(cmp -s "$work/one.lua" "$work/one.orig"; echo $?)

# 2. Typed text lands in the file with CR LF.
printf 'a = 1\r\n' >"$work/two.lua"
start "$work/two.lua" --event "On Shutdown" --args "" || exit 1
# The editor has the focus, the caret at the start.
xdotool type --delay 30 "x = 9"
xdotool key Return
sleep 0.3
click ok
finish
check "OK after typing exits 0 (got $code)" $([ "$code" = 0 ]; echo $?)
check "typed text with CR LF" $([ "$(od -An -c "$work/two.lua" | tr -s ' ')" = "$(printf 'x = 9\r\na = 1\r\n' | od -An -c | tr -s ' ')" ]; echo $?)

# 3. Cancel on an unchanged script exits 1 without a question.
printf 'a = 1\r\n' >"$work/three.lua"
start "$work/three.lua" || exit 1
click cancel
finish
check "Cancel exits 1 (got $code)" $([ "$code" = 1 ]; echo $?)
check "Cancel leaves the file" $([ "$(cat "$work/three.lua")" = "$(printf 'a = 1\r\n')" ]; echo $?)

# 4. A broken script: OK shows "Syntax Error" and the sheet stays.
printf 'if x then\r\n' >"$work/four.lua"
start "$work/four.lua" || exit 1
click ok
box=$(timeout 10 xdotool search --sync --limit 1 --name "^Syntax Error$")
check "the Syntax Error box came up" $([ -n "$box" ]; echo $?)
check "the sheet stays open behind it" $(kill -0 "$pid" 2>/dev/null; echo $?)
xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key Return
sleep 0.5
check "still open after the box" $(kill -0 "$pid" 2>/dev/null; echo $?)
click cancel
finish
check "Cancel of the broken script exits 1 (got $code)" $([ "$code" = 1 ]; echo $?)
check "the broken file is unchanged" $([ "$(cat "$work/four.lua")" = "$(printf 'if x then\r\n')" ]; echo $?)

# 5. Bad usage and an unreadable file.
"$tool" >/dev/null 2>&1; code=$?
check "no file is bad usage (got $code)" $([ "$code" = 64 ]; echo $?)
"$tool" a b >/dev/null 2>&1; code=$?
check "two files are bad usage (got $code)" $([ "$code" = 64 ]; echo $?)
"$tool" "$work/missing.lua" >/dev/null 2>&1; code=$?
check "a missing file fails (got $code)" $([ "$code" = 1 ]; echo $?)
env -u DISPLAY "$tool" "$work/three.lua" >/dev/null 2>"$work/err"; code=$?
check "no display fails with a message (got $code)" $([ "$code" = 1 ] && grep -q "no display" "$work/err"; echo $?)

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]

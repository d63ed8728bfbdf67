#!/usr/bin/env bash
# Runs a command with a real X display: a private Xvfb with a small window manager (dialog windows
# need the atoms a window manager provides), torn down afterwards. Exit 77 (skipped) where Xvfb or
# evilwm is not installed. The command sees TARN_REAL_DISPLAY=1.
set -u
. "$(dirname "$0")/../support/waits.sh"
command -v Xvfb >/dev/null && command -v xdpyinfo >/dev/null && command -v evilwm >/dev/null || exit 77

display=":$((200 + RANDOM % 500))"
Xvfb "$display" -screen 0 1600x900x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill ${wm_pid:-} "$xvfb_pid" 2>/dev/null; wait 2>/dev/null' EXIT

export DISPLAY="$display" TARN_REAL_DISPLAY=1
wait_for "$wait_seconds" display_up
evilwm -fn fixed >/dev/null 2>&1 &
wm_pid=$!
sleep 0.3
"$@"

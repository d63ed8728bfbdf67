#!/usr/bin/env bash
# Starts the application in a real window under Xvfb, with a file argument and an option it does not
# know (as a desktop launcher might pass them), and checks its title, its client size, that the
# front-panel background is drawn, and that the two arguments were named on one line of stderr.
# Exit 77 (skipped) where Xvfb is not installed. $TARN_LAUNCHER, where set, starts the program
# (scripts/under-wine --display for the Windows build, in a Wine prefix of the test's own).
set -u
. "$(dirname "$0")/../support/waits.sh"
app="$1"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xwininfo >/dev/null || exit 77

work="$(mktemp -d)"
display=":$((200 + RANDOM % 500))"
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1600x900x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display" HOME="$work" WINEPREFIX="$work/wine"

wait_for "$wait_seconds" display_up

${TARN_LAUNCHER:-} "$app" /tmp/show.bin --sweep 127.0.0.1 --frobnicate >"$work/app.log" 2>"$work/app.err" &
app_pid=$!

window="$(wait_for_window '^Tarn 2260 ZAR$')" || { echo "no window titled 'Tarn 2260 ZAR'"; cat "$work/app.log" "$work/app.err"; exit 1; }

ignored="$(grep -c 'ignoring' "$work/app.err")"
grep -q '"/tmp/show.bin" "--frobnicate"' "$work/app.err" && [ "$ignored" = 1 ] \
  || { echo "stderr should name the ignored arguments on one line:"; cat "$work/app.err"; exit 1; }

info="$(xwininfo -id "$window")"
width="$(awk '/Width:/ {print $2}' <<<"$info")"
height="$(awk '/Height:/ {print $2}' <<<"$info")"
[ "$width" = 1185 ] && [ "$height" = 338 ] || { echo "window is ${width}x${height}, expected 1185x338"; exit 1; }

# The background: dark anodised panel, not the window's plain fill colour, once it is painted.
background_drawn() {
  pixel="$(import -silent -window "$window" -crop 1x1+600+150 -depth 8 txt:- 2>/dev/null | tail -1)"
  case "$pixel" in *"#313235"*|"") return 1 ;; esac
}
wait_for "$wait_seconds" background_drawn
case "$pixel" in
  *"#313235"*|"") echo "background not drawn: $pixel"; exit 1 ;;
esac
echo "window ${width}x${height}, background pixel: $pixel; $(cat "$work/app.err")"

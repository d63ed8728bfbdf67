#!/usr/bin/env bash
# Starts the application in a real window (run it under on_xvfb.sh) with each of two damaged settings
# files that the framework's XML reader cannot take: one it never returns from, one it crashes on (it
# writes a null line end while copying a value's nested elements back to text). Each
# time the window opens, the file is kept aside as .damaged and one line on stderr says so.
# Exit 77 (skipped) where xdotool is not installed.
set -u
. "$(dirname "$0")/../support/waits.sh"
app="$1"
command -v xdotool >/dev/null || exit 77

work="$(mktemp -d)"
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work"
folder="$HOME/.config/Tarn/Tarn2260ZARapp"
settings="$folder/Tarn2260ZARapp.settings"
mkdir -p "$folder"
failed=0

opens_with() {
  local what="$1" content="$2" window
  printf '%s' "$content" >"$settings"
  rm -f "$settings.damaged"

  "$app" --sweep 127.0.0.1 >"$work/app.log" 2>&1 &
  app_pid=$!

  window="$(wait_for_window '^Tarn 2260 ZAR$' "$app_pid")"

  if [ -z "$window" ]; then
    echo "$what: no window"; cat "$work/app.log"; failed=1
  elif [ "$(cat "$settings.damaged" 2>/dev/null)" != "$content" ]; then
    echo "$what: the file was not kept aside as it was"; failed=1
  elif [ "$(grep -c 'settings file .* could not be read; it is kept as Tarn2260ZARapp.settings.damaged' "$work/app.log")" != 1 ]; then
    echo "$what: no single line on stderr"; cat "$work/app.log"; failed=1
  else
    echo "$what: window opened, file kept aside"
  fi

  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
}

opens_with "processing instruction (the framework's reader never returns)" '<PROPERTIES><?a?>x</PROPERTIES>'
opens_with "element after text inside a value (the framework's reader crashes)" '<PROPERTIES><VALUE name="a"><X>t<Y><Z/></Y></X></VALUE></PROPERTIES>'
exit "$failed"

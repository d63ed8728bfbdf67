#!/usr/bin/env bash
# Installs the Debian package, starts the installed application as its desktop entry does (plus the
# loopback sweep) in a network namespace of its own under Xvfb, checks that its window opens and that
# SIGTERM ends it with code 0, and removes the package again.
#   tests/package/installed_app.sh PACKAGE.deb
# Installing needs root: meant for CI's throwaway machines. Exit 77 (skipped) when not root, when a
# tool or network namespaces are missing, or when the package is installed already (it is left alone).
set -u
. "$(dirname "$0")/../support/waits.sh"
deb="$(realpath "$1")"
name=tarn2260zar

if [ -z "${TARN_IN_OWN_NETWORK:-}" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "skipped: installing a package needs root"; exit 77; }
  for tool in dpkg Xvfb xdotool xdpyinfo unshare ip; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
  done
  unshare -n true 2>/dev/null || { echo "skipped: no network namespaces"; exit 77; }
  if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed"; then
    echo "skipped: $name is installed already"
    exit 77
  fi
  TARN_IN_OWN_NETWORK=1 exec unshare -n "$0" "$deb"
fi

ip link set lo up
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  dpkg -r "$name" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; [ -f "$work/app.log" ] && cat "$work/app.log"; exit 1; }

# One install at a time on this machine.
exec 8>"${TMPDIR:-/tmp}/tarn-package-install.lock"
flock 8

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
desktop=/usr/share/applications/com.tarn.tarn2260zar.desktop
[ -f "$desktop" ] || fail "no desktop entry at $desktop"
launcher="$(sed -n 's/^Exec=//p' "$desktop")"
command -v "$launcher" >/dev/null || fail "the desktop entry's command '$launcher' is not on PATH"
[ -f "/usr/share/icons/hicolor/48x48/apps/$(sed -n 's/^Icon=//p' "$desktop").png" ] || fail "no 48x48 icon"

display=":$((600 + RANDOM % 300))"
Xvfb "$display" -screen 0 1600x900x24 -noreset -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display" HOME="$work"
wait_for "$wait_seconds" display_up

"$launcher" --sweep 127.0.0.1 >"$work/app.log" 2>&1 &
app=$!
pids+=("$app")
wait_for_window '^Tarn 2260 ZAR$' >/dev/null || fail "the installed application opened no window"

kill -TERM "$app"
code=0
wait_for "$wait_seconds" process_ended "$app"
wait "$app" || code=$?
[ "$code" -eq 0 ] || fail "SIGTERM ended it with code $code"

dpkg -r "$name" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r"; }
[ ! -e "/usr/bin/$launcher" ] || fail "/usr/bin/$launcher left behind after removal"
echo "installed, window opened from the desktop entry's command ($launcher), closed with code 0, removed"

#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix of the test's own and on the display on_xvfb.sh gives:
#   installs_under_wine.sh SETUP_EXE
# installs silently (/S); the program files sit in Program Files\Tarn\Tarn2260ZAR, the Start-menu
# shortcut and the Add/Remove Programs entry exist; the shortcut's program opens its window (titled
# "Tarn 2260 ZAR", 1185 x 338) and ends when closed; with a settings and a label file in
# the user's data folder, a silent uninstall removes the program files, the shortcut and the entry, and
# keeps the user's files as they were. Exit 77 (skipped) without Wine or the display tools.
set -u
setup="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] && [ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null && command -v xwininfo >/dev/null || exit 77

work="$(mktemp -d)"
export WINEPREFIX="$work/wine"
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }
. "$root/tests/support/waits.sh"
run() { "$root/scripts/under-wine" --display "$@"; }

user_folder="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}"
install_dir="$WINEPREFIX/drive_c/Program Files/Tarn/Tarn2260ZAR"
shortcut='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Tarn\Tarn 2260 ZAR.lnk'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarn2260ZAR'
data_folder="$user_folder/AppData/Roaming/Tarn/Tarn2260ZARapp"

run "$(realpath "$setup")" /S || fail "the installer ended with code $?"
for file in Tarn2260ZAR.exe tarn-ctl.exe Uninstall.exe; do
  [ -f "$install_dir/$file" ] || fail "not installed: $install_dir/$file"
done
[ -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tarn/Tarn 2260 ZAR.lnk" ] \
  || fail "no Start-menu shortcut"
run reg query "$uninstall_key" /v UninstallString | grep -q 'Uninstall.exe' || fail "no Add/Remove Programs entry"
echo "installed: program files, Start-menu shortcut, Add/Remove Programs entry"

# The shortcut's program, through the shell as the Start menu opens it.
run start /wait "$shortcut" --sweep 127.0.0.1 >"$work/app.log" 2>&1 &
started=$!
window="$(wait_for_window '^Tarn 2260 ZAR$')" || fail "the shortcut's program showed no window"
size="$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')"
[ "$size" = 1185x338 ] || fail "window is $size"
echo "the shortcut's program shows its window ($size)"
# Closed as its close button would be: the window manager's close request (evilwm: Control+Alt+Escape
# on the window under the pointer).
# The shell's start returns before the program ends; Wine's server ends with the prefix's last program.
xdotool mousemove --window "$window" 600 150 key ctrl+alt+Escape
wait "$started"
timeout 60 /usr/lib/wine/wineserver -w || fail "the program still ran 60 s after its window was closed"
# The user's files as earlier runs leave them.
mkdir -p "$data_folder"
settings="$data_folder/Tarn2260ZARapp.settings"
label="$data_folder/Tarn2260ZARapp_02_5a_7f_00_00_0b.last"
printf '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="Mac0" val="02:5a:7f:00:00:0b"/>\n</PROPERTIES>\n' >"$settings"
printf 'L0=Kick In\r\n' >"$label"
cp "$settings" "$label" "$work/"

# The uninstaller copies itself elsewhere and returns at once; its work is waited for.
run 'C:\Program Files\Tarn\Tarn2260ZAR\Uninstall.exe' /S || fail "the uninstaller ended with code $?"
removed() { [ ! -e "$install_dir" ]; }
wait_for "$wait_seconds" removed
/usr/lib/wine/wineserver -w
[ ! -e "$install_dir" ] || fail "program files left: $(ls "$install_dir")"
[ ! -e "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tarn" ] || fail "the shortcut is left"
! run reg query "$uninstall_key" >/dev/null 2>&1 || fail "the Add/Remove Programs entry is left"
cmp -s "$settings" "$work/$(basename "$settings")" && cmp -s "$label" "$work/$(basename "$label")" \
  || fail "the user's settings or label file went with the uninstall"
echo "uninstalled: program files, shortcut and entry gone; settings and label file kept"

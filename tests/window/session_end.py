#!/usr/bin/env python3
"""The end of a Windows session keeps the settings, as the window's close button does.

    session_end.py APP RACK_EMULATOR WIDGET_SNAPSHOT

The Windows build under Wine (TARN_LAUNCHER, see end_to_end.py), in a real window: a rack is ticked in
the Setup dialog and a channel name typed, then the session ends as at log-off or shut-down (Wine's
`wineboot --end-session`: WM_QUERYENDSESSION, then WM_ENDSESSION, after which Wine ends the process as
Windows may); the settings file then remembers the ticked rack and its label file holds the name.

Exit status: 0 passed, 1 failed, 77 skipped (not the Windows build, or no Xvfb, xdotool, evilwm or
ImageMagick).
"""

import subprocess
import sys

import end_to_end as e2e
import stop_signals


def run(s):
    rack_macs = {e2e.mac_of(rack) for rack, _ in e2e.RACKS}

    print("the session ends after a rack was ticked and a channel named")
    s.start_app()
    stop_signals.tick_first_rack(s)
    s.select_rack(0)
    s.click(tuple(a + b // 2 for a, b in zip(e2e.name_field(0), e2e.NAME_FIELD_SIZE)))
    s.type_text("Lead Vox")
    s.wait_for_shown("the typed channel name", "label", e2e.name_field(0), "Lead Vox", ["Channel 1"])

    ended = s.run([*e2e.LAUNCHER, "wineboot", "--end-session"])
    if ended.returncode != 0:
        raise e2e.Failure(f"wineboot --end-session: code {ended.returncode} {ended.stderr}")
    try:
        code = s.app_process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        raise e2e.Failure("still running 30 s after the session's end")
    print(f"  ended (code {code})")

    macs = s.settings_macs()
    if macs[0] not in rack_macs or any(m != "not present" for m in macs[1:]):
        raise e2e.Failure(f"settings file after the session's end: {macs}")
    s.wait_for_label_file(macs[0], 0, "Lead Vox")
    print(f"  the settings remember {macs[0]} in slot 0; its label file holds the typed name")


def main(argv):
    if not e2e.LAUNCHER:
        print("skipped: the end of a Windows session, for the Windows build under Wine")
        return e2e.SKIPPED
    return e2e.window_test_main(argv, __doc__, run, loopback_network="127.0.154")


if __name__ == "__main__":
    sys.exit(main(sys.argv))

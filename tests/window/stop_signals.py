#!/usr/bin/env python3
"""Signals that ask the application to end stop it as a window close does.

    stop_signals.py APP RACK_EMULATOR WIDGET_SNAPSHOT

In a real window (Xvfb and evilwm, as end_to_end.py runs it, in a network namespace of its own when it
can make one): a rack is ticked in the Setup dialog, then SIGTERM is sent; the process ends with code 0
and the settings file remembers the ticked rack in slot 0. SIGINT and SIGHUP each end a fresh start
with code 0 as well. A window close while a channel name is still being typed (no Return yet) keeps
the name, in the rack's label file, as leaving the field would.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool, evilwm or ImageMagick).
"""

import signal
import subprocess
import sys
import time

import end_to_end as e2e


def stop_with(s, signal_number):
    """Sends the signal and waits for the orderly stop: exit code 0 within a generous deadline."""
    started = time.monotonic()
    s.app_process.send_signal(signal_number)
    try:
        code = s.app_process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        raise e2e.Failure(f"still running 30 s after {signal.Signals(signal_number).name}")
    if code != 0:
        raise e2e.Failure(f"{signal.Signals(signal_number).name} ended it with code {code}")
    print(f"  {signal.Signals(signal_number).name}: exit 0 after {time.monotonic() - started:.2f} s")


def tick_first_rack(s):
    _, dialog, panel = s.open_setup()
    picture = e2e.wait_until("the sweep to end with the rack rows", lambda: s.sweep_ended_with_two_rows(panel),
                             interval=0.3)
    unticked = s.tick_box_area(picture, panel, 0)
    x, y, w, h = e2e.tick_box(0)
    s.click_at(panel[0] + x + w // 2, panel[1] + y + h // 2)
    s.move(dialog[0] + 100, dialog[1] + dialog[3] + 40)
    e2e.wait_until("the first tick box ticked",
                   lambda: e2e.area_distance(s.tick_box_area(s.capture(), panel, 0), unticked) > 20)
    s.exit_setup()


def run(s):
    # The rack list shows the racks in the order their answers arrived, so the first row may be either.
    rack_macs = {e2e.mac_of(rack) for rack, _ in e2e.RACKS}

    print("SIGTERM after ticking a rack")
    s.start_app()
    tick_first_rack(s)
    stop_with(s, signal.SIGTERM)
    macs = s.settings_macs()
    if macs[0] not in rack_macs or any(m != "not present" for m in macs[1:]):
        raise e2e.Failure(f"settings file after SIGTERM: {macs}")
    print(f"  the settings remember {macs[0]} in slot 0")

    print("window closed while a channel name is being typed")
    s.start_app()
    name = dict((e2e.mac_of(rack), n) for rack, n in e2e.RACKS)[macs[0]]
    s.wait_for_shown(f"rack button 1 to read '{name}'", "button", e2e.rack_button(0), name,
                     [n for _, n in e2e.RACKS if n != name])
    s.select_rack(0)
    s.click(tuple(a + b // 2 for a, b in zip(e2e.name_field(0), e2e.NAME_FIELD_SIZE)))
    s.xdotool("key", "ctrl+a")
    s.xdotool("type", "--delay", "40", "Half Typed")
    # The keys and then the window manager's close request reach the application in this order.
    s.close_app_through_window_manager()
    s.wait_for_label_file(macs[0], 0, "Half Typed")
    print("  the name typed without Return is in the label file")

    for signal_number in (signal.SIGINT, signal.SIGHUP):
        s.start_app()
        stop_with(s, signal_number)


def main(argv):
    return e2e.window_test_main(argv, __doc__, run, loopback_network="127.0.152")


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""The window at 200 %, in a real window.

    scaled_window.py APP RACK_EMULATOR WIDGET_SNAPSHOT

As end_to_end.py runs it (Xvfb and evilwm, a network namespace of its own when it can make one), with
one emulated rack that a previous run remembered, and the scale that run chose in the Setup dialog
(200 %) in the settings file. The window measures 2370 x 676; a click on a phantom button sends exactly
that channel's command with phantom power on, and a long press of an input button turns its phase
over. Started again with --scale 100, the option wins over the remembered scale: 1185 x 338.

Under Wine (the Windows build, see end_to_end.py) the 200 % is the desktop's instead: Wine's LogPixels
at 192, and no scale remembered.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool, evilwm or ImageMagick).
"""

import sys
import time

import end_to_end as e2e


def remember(s, mac, scale):
    """A settings file as a run that controlled the rack and chose the scale (None: none) leaves it."""
    s.data_folder.mkdir(parents=True, exist_ok=True)
    chosen = f'  <VALUE name="Scale" val="{scale}"/>\n' if scale else ""
    (s.data_folder / "Tarn2260ZARapp.settings").write_text(
        '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n'
        f'  <VALUE name="Mac0" val="{mac}"/>\n{chosen}</PROPERTIES>\n')


def long_press(s, point, seconds=1.0):
    x, y = s.on_screen(point)
    s.xdotool("mousemove", "--sync", str(x), str(y), "mousedown", "1")
    time.sleep(seconds)
    s.xdotool("mouseup", "1")


def run(s):
    (rack, _), = e2e.RACKS
    if e2e.LAUNCHER:
        s.env["TARN_WINE_DPI"] = "192"
        remember(s, e2e.mac_of(rack), None)
        print("the desktop's scale: Wine's LogPixels at 192 (200 %)")
    else:
        remember(s, e2e.mac_of(rack), 200)
        print("the scale chosen in the Setup dialog: 200 %")
    since = len(s.log.refresh())
    s.start_app(scale=2, size=(2370, 676))
    print("  window 2370 x 676")
    s.wait_for_links(since)
    s.select_rack(0)

    # Phantom power is refused on the line and DI inputs: a channel on the mic input.
    c = next(c for c in range(8) if s.rack_state(rack, c)["input_"] == 0)
    state = s.rack_state(rack, c)
    s.act(rack, c, f"phantom of channel {c + 1} clicked at 200 %", lambda: s.click(e2e.lit_button_centre(c, 0)),
          phantom=1 - state["phantom"])
    s.act(rack, c, f"input button of channel {c + 1} held at 200 % (phase)",
          lambda: long_press(s, e2e.lit_button_centre(c, 3)), phase=1 - state["phase"])
    s.close_app_through_window_manager()

    print("--scale 100 over the 200 % of the settings or the desktop")
    s.start_app(options=["--scale", "100"])
    print("  window 1185 x 338")
    s.close_app_through_window_manager()


def main(argv):
    return e2e.window_test_main(argv, __doc__, run, loopback_network="127.0.153", screen="2600x1000",
                                rack_count=1)


if __name__ == "__main__":
    sys.exit(main(sys.argv))

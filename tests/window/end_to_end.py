#!/usr/bin/env python3
"""The application driven as a user would, in a real window.

    end_to_end.py APP RACK_EMULATOR WIDGET_SNAPSHOT

A private Xvfb display with the evilwm window manager, two emulated racks on 127.0.0.151 and
127.0.0.152 and the application (with --sweep 127.0.0.1, so only loopback is swept), in a home folder of
its own. When the process may open a network namespace of its own (unshare), everything runs inside
one, so the sweep meets no other emulated racks; otherwise the racks sit on 127.0.151.x. Mouse and keys
go in through xdotool; what the window shows is read from screenshots; what the racks received from
the emulator's log.

First run: Setup, wait for the sweep, tick both racks, Exit; the rack buttons show the names; on the
first rack a gain knob is dragged, phantom and pad clicked and the line input chosen in the input row;
on the second rack the filter of channel 4; a channel name is typed; a store is saved through the file
chooser, changed, and loaded again; the window is closed through the window manager. Second run: the
racks come back by themselves and the typed name is shown. Every command each rack received is
checked byte for byte.

The Windows build runs the same way under Wine when TARN_LAUNCHER names the command that starts a
Windows program in a real window (scripts/under-wine --display): APP and WIDGET_SNAPSHOT are then the
.exe files, RACK_EMULATOR the Linux one; the application's files live in a Wine prefix of the run's own,
and the file choosers are Wine's common dialogs.

With TARN_E2E_KEEP set to a folder, the saved store and the first rack's label file as the first run
leaves them are copied there, so that the two builds' files can be compared byte for byte.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool, evilwm or ImageMagick; or, on Linux,
zenity or kdialog installed, which would replace the framework's own file chooser that the test fills
in).
"""

import ctypes
import getpass
import json
import os
import random
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree
from pathlib import Path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from waits import GENEROUS, Failure, wait_until  # noqa: E402

SKIPPED = 77
TOOLS = ("Xvfb", "xdotool", "xwininfo", "xdpyinfo", "xprop", "evilwm", "import")

APP_TITLE = "Tarn 2260 ZAR"
# The command that starts the Windows programs (APP, WIDGET_SNAPSHOT) under Wine; empty on Linux.
LAUNCHER = shlex.split(os.environ.get("TARN_LAUNCHER", ""))
RACK_NAMES = ("Stage 1 Left", "Stage 2 Right")   # the rack buttons are ordered by the number in the name


def racks_on(network):
    return tuple((f"{network}.{151 + i}", name) for i, name in enumerate(RACK_NAMES))


# In a network namespace of its own the test has 127.0.0.0/24 to itself. On the host's loopback it
# keeps to a network that other emulated racks (demo runs, other tests) do not use.
RACKS, SWEEP_FROM = racks_on("127.0.0"), "127.0.0.1"
HOST_LOOPBACK_RACKS, HOST_LOOPBACK_SWEEP_FROM = racks_on("127.0.151"), "127.0.151.1"
CONTROL_PORT = 51001
SETTINGS_COMMAND, START_COMMAND, POLL_COMMAND = 0x63, 0x64, 0x65
STORE_NAME = "Show A.bin"
TYPED_NAME, OTHER_NAME = "Kick In", "Snare"

# Places inside the main window, from the panels' layouts: the setup layer covers the window, the
# channel strip panel sits at (0, 30).
STRIP_TOP = 30
SAVE_BUTTON, LOAD_BUTTON, SETUP_BUTTON = (1019, 15), (1063, 15), (1116, 15)
RACK_BUTTON_SIZE = (105, 26)
RACK_NAME_LEFT = 18   # a rack button's name is drawn right of its link lamp, which is not compared
NAME_FIELD_SIZE, NAME_FIELD_FONT = (115, 27), 17


def rack_button(n):
    return (79 + 116 * n, 2)


def compared_area(kind):
    """The part of a rack button ("button") or name field whose text pixels are compared."""
    if kind == "button":
        return (RACK_NAME_LEFT, 0, RACK_BUTTON_SIZE[0] - RACK_NAME_LEFT, RACK_BUTTON_SIZE[1])
    return (0, 0, *NAME_FIELD_SIZE)


def name_field(c):
    return (74 + 116 * c, 253)


def mic_knob_centre(c):
    return (116 * c + 107 + 38, STRIP_TOP + 14 + 38)


def lit_button_centre(c, row):
    """row 0..2: phantom, pad, low Z (left column); 3..5: input select, front, filter."""
    x = 116 * c + (69 if row < 3 else 146)
    y = (6, 33, 60, 118, 145, 172)[row]
    return (x + 16, STRIP_TOP + y + 16)


def input_row_point(c, column):
    """A point in the input indicator row of channel c: column 0 mic, 1 line, 2 DI (18 px each)."""
    return (116 * c + 138 + 18 * column + 9, STRIP_TOP + 102 + 7)


# The network control panel inside the Setup dialog (900 x 390: the browser remote below its first 220).
OPTIONS_SIZE = (900, 390)
EXIT_BUTTON, RESCAN_BUTTON_EDGE = (65, 191), (200, 191)


def tick_box(k):
    """The tick square of rack row k: 16 x 16 px."""
    return (594, 24 + 20 * k, 16, 16)


def stop_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)   # PR_SET_PDEATHSIG


# ---------------------------------------------------------------------------------------------
# Pictures: binary PPM from ImageMagick, pixels as bytes.

class Picture:
    def __init__(self, data):
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise Failure("unexpected picture format")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[at + 1:]

    @staticmethod
    def load(path):
        return Picture(Path(path).read_bytes())

    def rgb(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.pixels[at:at + 3])

    def area(self, x, y, w, h):
        return [self.rgb(x + i, y + j) for j in range(h) for i in range(w)]

    def text_mask(self, x, y, w, h, inset=2):
        """The bright (text) pixels of an area, without its outermost pixels (outlines)."""
        mask = set()
        for j in range(inset, h - inset):
            for i in range(inset, w - inset):
                r, g, b = self.rgb(x + i, y + j)
                if r * 299 + g * 587 + b * 114 > 140 * 1000:
                    mask.add((i, j))
        return mask


def mask_distance(a, b):
    """Share of pixels in which two text masks differ (0 same .. 1 nothing in common)."""
    return len(a ^ b) / max(1, len(a) + len(b))


def area_distance(a, b):
    return sum(abs(p - q) for pa, pb in zip(a, b) for p, q in zip(pa, pb)) / max(1, len(a))


# ---------------------------------------------------------------------------------------------
# The emulator's log: one JSON object per line.

class RackLog:
    def __init__(self, path):
        self.path = Path(path)
        self.entries = []
        self.read_bytes = 0

    def refresh(self):
        if not self.path.exists():
            return self.entries
        with self.path.open("rb") as f:
            f.seek(self.read_bytes)
            chunk = f.read()
        complete = chunk[:chunk.rfind(b"\n") + 1]
        self.read_bytes += len(complete)
        for line in complete.splitlines():
            self.entries.append(json.loads(line))
        return self.entries

    def frames(self, rack, direction, since=0):
        """(index, connection, payload bytes) of the control frames a rack received ("in") or sent."""
        return [(i, e["connection"], bytes.fromhex(e["payload"]))
                for i, e in enumerate(self.refresh()[since:], start=since)
                if e["rack"] == rack and e["port"] == CONTROL_PORT and e["direction"] == direction]

    def control_in(self, rack, since=0):
        return self.frames(rack, "in", since)

    def commands(self, rack, code, since=0):
        return [(i, conn, p) for i, conn, p in self.control_in(rack, since) if len(p) == 20 and p[0] == code]

    def state_reports(self, rack, since=0):
        """(index, payload) of the state reports (channels 0..7, rack-wide 8) a rack sent."""
        return [(i, p) for i, _, p in self.frames(rack, "out", since) if len(p) == 14 and p[1] <= 8]

    def last_reports(self, rack, before):
        """The last state report per channel (0..8) a rack sent before entry index `before`."""
        return {p[1]: p for i, p in self.state_reports(rack) if i < before}


def settings_command(channel, filter_=0, front=0, input_=0, low_z=0, pad=0, phantom=0, phase=0,
                     mic=0, line=0, di=0):
    command = bytearray(20)
    command[0], command[1] = SETTINGS_COMMAND, channel
    command[4:13] = bytes((filter_, front, input_, low_z, pad, phantom, phase, mic, line))
    command[13] = (di + 60) & 0xFF
    return bytes(command)


def channel_state(report):
    """The fields of a channel state report, named as settings_command takes them."""
    r = report
    return dict(filter_=r[4], front=r[5], input_=r[6], low_z=r[7], pad=r[8], phantom=r[9], phase=r[10],
                mic=r[11], line=r[12], di=r[13])


def command_from_report(report):
    """The channel command that sets a rack to the state one of its channel reports gives."""
    return settings_command(report[1], **channel_state(report))


def rack_wide_push(report):
    """The rack-wide command sent after connecting: the lock from the settings (0 in a fresh home), mono
    and headphone routing as the rack reported them, the headphone source step as the model starts."""
    push = bytearray(20)
    push[0], push[1], push[7], push[11], push[12] = SETTINGS_COMMAND, 8, report[7], report[11], report[12]
    return bytes(push)


def describe(command):
    if len(command) != 20 or command[0] != SETTINGS_COMMAND:
        return command.hex()
    if command[1] == 8:
        return f"rack-wide {command.hex()}"
    names = ("filter", "front", "input", "lowZ", "pad", "phantom", "phase", "mic", "line")
    fields = " ".join(f"{n}={command[4 + i]}" for i, n in enumerate(names))
    return f"channel {command[1]}: {fields} di+60={command[13]} ({command.hex()})"


# ---------------------------------------------------------------------------------------------

class Session:
    """Everything one test run starts, and the steps a user takes."""

    def __init__(self, app, emulator, snapshot_tool):
        self.app, self.emulator_path, self.snapshot_tool = app, emulator, snapshot_tool
        self.work = Path(tempfile.mkdtemp(prefix="tarn-e2e-"))
        self.home = self.work / "home"
        self.home.mkdir()
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        self.env["HOME"] = str(self.home)
        if LAUNCHER:
            # %USERPROFILE% inside a Wine prefix of this run's own (and so a Wine server of its own,
            # in this run's network namespace).
            self.env["WINEPREFIX"] = str(self.work / "wine")
            user_folder = self.work / "wine" / "drive_c" / "users" / getpass.getuser()
            self.documents = user_folder / "Documents"
            self.data_folder = user_folder / "AppData" / "Roaming" / "Tarn" / "Tarn2260ZARapp"
        else:
            self.documents = self.home / "Documents"
            self.documents.mkdir()
            self.data_folder = self.home / ".config" / "Tarn" / "Tarn2260ZARapp"
        self.processes = []
        self.app_process = None
        self.log = RackLog(self.work / "racks.jsonl")
        self.origin = (0, 0)
        self.scale = 1          # the window's scale: points inside it are given at 100 %
        self.references = {}

    # --- processes ----------------------------------------------------------------------------

    def start(self, args, **kwargs):
        # Each process gets SIGTERM should this script die without cleaning up (a killed test run).
        process = subprocess.Popen(args, env=self.env, preexec_fn=stop_with_parent, **kwargs)
        self.processes.append(process)
        return process

    def stop_all(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def run(self, args):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=30)

    def start_display(self, screen="1600x900"):
        for _ in range(20):
            display = f":{random.randint(600, 999)}"
            if Path(f"/tmp/.X{display[1:]}-lock").exists():
                continue
            xvfb = self.start(["Xvfb", display, "-screen", "0", f"{screen}x24", "-noreset", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.env["DISPLAY"] = display
            try:
                wait_until("the X display", lambda: xvfb.poll() is not None
                           or self.run(["xdpyinfo"]).returncode == 0)
            except Failure:
                raise Failure(f"Xvfb on {display} did not come up")
            if xvfb.poll() is None:
                break
        else:
            raise Failure("no free X display number")

        self.start(["evilwm", "-fn", "fixed"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until("the window manager",
                   lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).stdout)

    def start_racks(self):
        args = []
        for address, name in RACKS:
            args += ["--rack", f"{address},{name}"]
        self.start_emulator(args)

    def start_emulator(self, rack_args):
        """The rack emulator with these racks, logging into self.log; returns once it is ready."""
        args = [self.emulator_path, *rack_args, "--log", str(self.log.path)]
        emulator = self.start(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        ready, _, _ = select.select([emulator.stdout], [], [], 15)
        line = emulator.stdout.readline().decode(errors="replace").strip() if ready else ""
        if line != "ready":
            raise Failure(f"rack emulator did not start: {line!r}")

    def start_app(self, sweep_from=None, options=(), scale=1, size=(1185, 338)):
        """Starts the application and waits for its window, which must measure `size` at `scale`."""
        with open(self.work / "app.log", "ab") as log:
            self.app_process = self.start([*LAUNCHER, self.app, "--sweep", sweep_from or SWEEP_FROM, *options],
                                          stdout=log, stderr=log)
        window = wait_until("the main window", lambda: self.find_window(f"^{APP_TITLE}$"))
        # Clicks are aimed from this origin: Wine may place a window again after showing it.
        x, y, w, h = self.settled_geometry(f"^{APP_TITLE}$")
        scaled_desktop = LAUNCHER and self.env.get("TARN_WINE_DPI", "96") != "96"
        if (w, h) != size and not (scaled_desktop and 0 <= w - size[0] <= 2 and 0 <= h - size[1] <= 1):
            raise Failure(f"main window is {w} x {h}, expected {size[0]} x {size[1]}")
        if (w, h) != size:
            # The framework (7.0.5) keeps the window frame's width in its own units, rounded: where
            # Wine's frame is an odd number of pixels at the desktop's scale, the client area gains one
            # pixel per such side.
            print(f"  main window {w} x {h}: the frame's rounding under Wine ({size[0]} x {size[1]} asked)")
        self.origin, self.scale = (x, y), scale

    def close_app_through_window_manager(self, within=GENEROUS):
        """The window manager's close request (evilwm: Control+Alt+Escape on the current window). The
        application must end with exit code 0 within the given seconds of the request (how long it
        took is printed; the close's speed is measured by bench-load)."""
        self.move(*self.on_screen((600, 150)))
        if self.app_process.poll() is not None:
            raise Failure(f"the application ended on its own (code {self.app_process.returncode})")
        self.xdotool("key", "ctrl+alt+Escape")
        # Timed from xdotool's return, when the key has reached the display: the start of xdotool
        # itself is slow on a busy machine and is no part of the close.
        started = time.monotonic()
        try:
            code = self.app_process.wait(timeout=within)
        except subprocess.TimeoutExpired:
            raise Failure(f"the application was still running {within:g} s after the close request")
        took = time.monotonic() - started
        if code != 0:
            raise Failure(f"the application exited with code {code} after the close request")
        print(f"  closed by the window manager: exit 0 after {took:.2f} s")

    # --- the display ----------------------------------------------------------------------------

    def xdotool(self, *args):
        result = self.run(["xdotool", *args])
        if result.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def find_window(self, title_pattern):
        ids = self.run(["xdotool", "search", "--name", title_pattern]).stdout.split()
        return ids[0] if ids else None

    def stays_closed(self, title_pattern):
        """True when no window has that title in three looks over 1 s (the framework may replace a
        window with another, leaving a moment with none)."""
        for look in range(3):
            if look:
                time.sleep(0.5)
            if self.find_window(title_pattern):
                return False
        return True

    def geometry(self, window):
        """The window's place and size, or None once it is gone."""
        info = self.run(["xwininfo", "-id", window]).stdout
        found = [re.search(rf"{key}:\s+(-?\d+)", info)
                 for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
        return None if None in found else tuple(int(m.group(1)) for m in found)

    def settled_geometry(self, title_pattern):
        """The geometry of the window with that title once three readings over 0.6 s find the same
        window at the same place. Wine places a new window again after showing it, later on a busy
        machine, and the framework may replace a dialog's first window with another."""
        def reading():
            window = self.find_window(title_pattern)
            return window and (window, self.geometry(window))
        def settled():
            first = reading()
            if not first or first[1] is None:
                return False
            for _ in range(2):
                time.sleep(0.3)
                if reading() != first:
                    return False
            return first[1]
        return wait_until(f"the window {title_pattern!r} to settle", settled)

    def capture(self):
        shot = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                              capture_output=True, timeout=30)
        if shot.returncode != 0:
            raise Failure("screenshot failed")
        return Picture(shot.stdout)

    def move(self, x, y):
        self.xdotool("mousemove", "--sync", str(x), str(y))

    def click_at(self, x, y):
        self.xdotool("mousemove", "--sync", str(x), str(y), "click", "1")

    def on_screen(self, point):
        """Where a point of the main window (given at 100 %) lies on the screen."""
        return (self.origin[0] + round(point[0] * self.scale), self.origin[1] + round(point[1] * self.scale))

    def click(self, point):
        """A click at a point of the main window."""
        self.click_at(*self.on_screen(point))

    def drag_up(self, point, pixels):
        x, y = self.on_screen(point)
        self.xdotool("mousemove", "--sync", str(x), str(y), "mousedown", "1",
                     "mousemove", "--sync", str(x), str(y - pixels), "mouseup", "1")

    def type_text(self, text):
        self.xdotool("key", "ctrl+a")
        self.xdotool("type", "--delay", "40", text)
        self.xdotool("key", "Return")

    # --- what the window shows ------------------------------------------------------------------

    def reference_mask(self, kind, text):
        """The text pixels of a rack button or name field that shows `text`, drawn off-screen."""
        key = (kind, text)
        if key not in self.references:
            out = self.work / f"reference-{len(self.references)}.ppm"
            if kind == "button":
                args = ["rack-button", *map(str, RACK_BUTTON_SIZE), text, program_path(out)]
            else:
                args = ["label", *map(str, NAME_FIELD_SIZE), str(NAME_FIELD_FONT), text, program_path(out)]
            # Drawn twice at most: under Wine the tool, started beside the running application, has
            # once ended without a word; a second failure is reported with its code.
            for attempt in range(2):
                result = self.run([*LAUNCHER, self.snapshot_tool, *args])
                if result.returncode == 0:
                    break
                print(f"  widget-snapshot ended with code {result.returncode}: {result.stderr.strip()}")
            if result.returncode != 0:
                raise Failure(f"widget-snapshot failed with code {result.returncode}: {result.stderr}")
            picture = Picture.load(out)
            x, y, w, h = compared_area(kind)
            self.references[key] = picture.text_mask(x, y, w, h)
        return self.references[key]

    def shown_text_matches(self, picture, kind, place, text, others):
        """True when the widget at `place` shows `text` rather than any of `others`."""
        x, y, w, h = compared_area(kind)
        shown = picture.text_mask(self.origin[0] + place[0] + x, self.origin[1] + place[1] + y, w, h)
        distance = mask_distance(shown, self.reference_mask(kind, text))
        return distance < 0.12 and all(distance * 3 < mask_distance(shown, self.reference_mask(kind, o))
                                       for o in others)

    def wait_for_shown(self, what, kind, place, text, others):
        wait_until(what, lambda: self.shown_text_matches(self.capture(), kind, place, text, others), interval=0.2)

    def wait_for_rack_buttons(self):
        names = [name for _, name in RACKS]
        for n, name in enumerate(names):
            self.wait_for_shown(f"rack button {n + 1} to read '{name}'", "button", rack_button(n), name,
                                [o for o in names if o != name])

    def select_rack(self, n):
        """Clicks rack button n and waits until it shows as the selected one (blue)."""
        x, y = rack_button(n)
        self.click((x + 52, y + 13))

        def selected():
            # Above the link lamp, left of the name.
            r, g, b = self.capture().rgb(*self.on_screen((x + 10, y + 4)))
            return b > 0x60 and b > r + 0x30

        # The front panels take the rack in the same announcement of the session that colours the
        # button, so they show it once the button does.
        wait_until(f"rack button {n + 1} selected", selected)

    # --- the emulated racks' side ---------------------------------------------------------------

    def wait_for_command(self, rack, expected, since, what):
        """Waits for the next settings command after log index `since` and compares it byte for byte."""
        found = wait_until(f"{what}: a command to {rack}",
                           lambda: self.log.commands(rack, SETTINGS_COMMAND, since))
        index, _, payload = found[0]
        if payload != expected:
            raise Failure(f"{what}: {rack} received\n    {describe(payload)}\n  expected\n    {describe(expected)}")
        print(f"  {what}: {rack} <- {describe(payload)}")
        # The rack answers with the channel's new state; later steps start from it.
        wait_until(f"{what}: the report of {rack}",
                   lambda: any(p[1] == expected[1] for _, p in self.log.state_reports(rack, index)))

    def rack_state(self, rack, channel):
        """A channel of a rack as the rack last reported it."""
        return channel_state(self.log.last_reports(rack, len(self.log.refresh()))[channel])

    def act(self, rack, channel, what, action, **changes):
        """Runs a user action and checks the one command it sends: the channel as the rack has it, with
        the changes. Returns that command."""
        state = self.rack_state(rack, channel)
        state.update(changes)
        expected = settings_command(channel, **state)
        since = len(self.log.refresh())
        action()
        self.wait_for_command(rack, expected, since, what)
        return expected

    def wait_for_links(self, since):
        """Each rack gets a new control connection, the start command and then the rack-wide push."""
        def pushed(rack):
            frames = self.log.control_in(rack, since)
            if not frames:
                return False
            latest = max(conn for _, conn, _ in frames)
            payloads = [p for _, conn, p in frames if conn == latest]
            return (len(payloads) >= 3 and len(payloads[0]) == 40 and payloads[1][0] == START_COMMAND
                    and any(p[0] == SETTINGS_COMMAND and p[1] == 8 for p in payloads[2:]))

        for rack, _ in RACKS:
            wait_until(f"{rack} connected and given the rack-wide settings", lambda: pushed(rack))

    def check_commands(self, since, until, expected_channel_commands, run):
        """The complete list of settings commands each rack received between two log entries: pushes of
        the rack-wide settings after connecting, and exactly the expected channel commands, in order."""
        for rack, _ in RACKS:
            received = [p for i, _, p in self.log.commands(rack, SETTINGS_COMMAND, since) if i < until]
            pushes = [p for p in received if p[1] == 8]
            channel = [p for p in received if p[1] != 8]
            push = rack_wide_push(self.log.last_reports(rack, until)[8])
            if not pushes or any(p != push for p in pushes):
                raise Failure(f"{run}: rack-wide commands to {rack}: {[describe(p) for p in pushes]}")
            expected = expected_channel_commands[rack]
            if channel != expected:
                raise Failure(f"{run}: {rack} received channel commands\n    "
                              + "\n    ".join(map(describe, channel)) + "\n  expected\n    "
                              + "\n    ".join(map(describe, expected)))
            if any(p[0] not in (SETTINGS_COMMAND, START_COMMAND, POLL_COMMAND)
                   for i, _, p in self.log.control_in(rack, since) if i < until and len(p) == 20):
                raise Failure(f"{run}: {rack} received other commands")
            print(f"  {run}: {rack} received {len(pushes)} rack-wide push(es) and the "
                  f"{len(channel)} expected channel commands, nothing else")

    def check_loaded_commands(self, since, until, expected_channel_commands):
        """After a store load every channel of each rack is sent as stored, in channel order. A worker
        tick that falls in the middle of the load may send a channel early and then again; the last
        command per channel counts."""
        for rack, _ in RACKS:
            received = [p for i, _, p in self.log.commands(rack, SETTINGS_COMMAND, since) if i < until]
            last = {}
            for p in received:
                last.pop(p[1], None)
                last[p[1]] = p
            if list(last.values()) != expected_channel_commands[rack]:
                raise Failure(f"store load: {rack} received\n    " + "\n    ".join(map(describe, received))
                              + "\n  expected\n    " + "\n    ".join(map(describe, expected_channel_commands[rack])))
            print(f"  store load: {rack} received every channel as stored ({len(received)} commands)")

    # --- dialogs --------------------------------------------------------------------------------

    def open_setup(self):
        # Under Wine the first click may only activate the window: click again until the dialog is
        # there. The dialog leaves the Setup button uncovered, and while it is open the main window
        # takes no clicks, so a click after it opened does nothing.
        for attempt in range(4):
            self.click(SETUP_BUTTON)
            try:
                window = wait_until("the Setup dialog", lambda: self.find_window("^Setup$"), timeout=10)
                break
            except Failure:
                if attempt == 3:
                    raise
        dialog, panel = self.setup_geometry()
        x, y, w, h = dialog
        self.move(x + 100, y + h + 40)   # away from every tick box and button
        return window, dialog, panel

    def setup_geometry(self):
        """The Setup dialog's settled place and size, and where its network panel starts."""
        x, y, w, h = wait_until("the Setup dialog's size", lambda: (g := self.settled_geometry("^Setup$"))[2] > OPTIONS_SIZE[0] and g)
        border = (w - OPTIONS_SIZE[0]) // 2
        return (x, y, w, h), (x + border, y + h - OPTIONS_SIZE[1] - border)

    def sweep_ended_with_two_rows(self, panel):
        picture = self.capture()
        r, g, b = picture.rgb(panel[0] + RESCAN_BUTTON_EDGE[0], panel[1] + RESCAN_BUTTON_EDGE[1])
        if not (g > r + 0x40 and g > b + 0x40):
            return False   # "Discovering..." (red) while a sweep runs
        background = (0x55, 0x55, 0x55)
        for k in range(len(RACKS)):
            x, y, w, h = tick_box(k)
            if sum(1 for p in picture.area(panel[0] + x, panel[1] + y, w, h) if p != background) < 30:
                return False
        return picture

    def tick_box_area(self, picture, panel, k):
        x, y, w, h = tick_box(k)
        return picture.area(panel[0] + x, panel[1] + y, w, h)

    def exit_setup(self):
        # Exit is aimed from where the dialog stands now, and clicked again while the dialog stays
        # (under Wine a click may be taken as the window's activation only).
        for attempt in range(4):
            if self.stays_closed("^Setup$"):
                return   # closed by the last click, later than the wait
            _, panel = self.setup_geometry()
            self.click_at(panel[0] + EXIT_BUTTON[0], panel[1] + EXIT_BUTTON[1])
            try:
                wait_until("the Setup dialog to close", lambda: not self.find_window("^Setup$"), timeout=10)
                return
            except Failure:
                if attempt == 3:
                    raise

    def choose_file(self, title, name):
        """Types a file name into the file chooser and confirms it with Return: the framework's own on
        Linux, Wine's common dialog (which opens with the focus in its file name box) on Windows."""
        window = wait_until(f"the file chooser '{title}'", lambda: self.find_window(f"^{title}$"))
        x, y, w, h = wait_until("the file chooser's size", lambda: (g := self.geometry(window)) and g[3] > 300 and g)
        if not LAUNCHER:
            # The file name box: above the button row, right of its "file:" label.
            self.click_at(x + w // 2 + 10, y + h - 62)
        self.type_text(name)
        wait_until(f"the file chooser '{title}' to close", lambda: not self.find_window(f"^{title}$"))

    def accept_store_preview(self):
        """Clicks Load in the preview a store load shows first (620 x 440 at 100 %, a one-pixel
        border and the framework's 26-pixel title bar; Load's centre at 462, 441 of the window)."""
        title = "Load Store: what changes"
        window = wait_until(f"the window '{title}'", lambda: self.find_window(f"^{title}$"))
        # Under Wine the first click may only activate the new window: click again until it closes.
        # Load's place lies below the main window, so a click after the close meets nothing. The place
        # is read again for each click, from where the window has settled.
        for attempt in range(5):
            if self.stays_closed(f"^{title}$"):
                return   # closed by the last click, later than the wait
            x, y, w, h = wait_until("the preview's size", lambda: (g := self.settled_geometry(f"^{title}$"))[3] > 300 and g)
            self.click_at(x + round(w * 462 / 622), y + round(h * 441 / 468))
            try:
                wait_until(f"the window '{title}' to close", lambda: not self.find_window(f"^{title}$"), timeout=10)
                return
            except Failure:
                if attempt == 4:
                    raise

    # --- files ----------------------------------------------------------------------------------

    def label_file(self, mac):
        return self.data_folder / f"Tarn2260ZARapp_{mac.replace(':', '_')}.last"

    def wait_for_label_file(self, mac, channel, text):
        line = f"L{channel}={text}\r\n"
        wait_until(f"label file of {mac} holding {line.strip()!r}",
                   lambda: self.label_file(mac).exists() and line.encode() in self.label_file(mac).read_bytes())

    def settings_macs(self):
        path = self.data_folder / "Tarn2260ZARapp.settings"
        if not path.exists():
            raise Failure(f"no settings file at {path}")
        values = {v.get("name"): v.get("val") for v in ElementTree.parse(path).getroot().iter("VALUE")}
        return [values.get(f"Mac{n}") for n in range(8)]


def keep(path):
    """Copies a file the application wrote to $TARN_E2E_KEEP, where set."""
    folder = os.environ.get("TARN_E2E_KEEP")
    if folder:
        Path(folder).mkdir(parents=True, exist_ok=True)
        shutil.copyfile(path, Path(folder) / path.name)


def program_path(path):
    """A file path as the program under test takes it: Wine shows the Linux root as drive Z:."""
    return "Z:" + str(path).replace("/", "\\") if LAUNCHER else str(path)


def mac_of(address):
    """The emulator's MAC for a rack address: 02:5a and the four address bytes."""
    return ":".join(["02", "5a"] + [f"{int(part):02x}" for part in address.split(".")])


def store_section(text, mac):
    """The slot number and data values of a rack's section in a store file."""
    found = re.search(r"Rack (\d) Mac Address " + re.escape(mac), text)
    if not found:
        raise Failure(f"store file has no section for {mac}")
    slot = found.group(1)
    data = re.search(rf"Rack {slot} Data ((?:\d\d ){{80}})\r\n", text)
    if not data:
        raise Failure(f"store file has no data line for slot {slot}")
    return slot, [int(v) for v in data.group(1).split()]


# ---------------------------------------------------------------------------------------------

def first_run(s):
    (first, _), (second, _) = RACKS
    print("first run")
    if os.environ.get("TARN_E2E_KEEP"):
        shutil.rmtree(os.environ["TARN_E2E_KEEP"], ignore_errors=True)
    s.start_app()

    # Setup: wait for the sweep, tick both racks, Exit.
    _, dialog, panel = s.open_setup()
    picture = wait_until("the sweep to end with two rack rows", lambda: s.sweep_ended_with_two_rows(panel),
                         interval=0.3)
    unticked = s.tick_box_area(picture, panel, 0)
    since = len(s.log.refresh())
    for k in range(len(RACKS)):
        x, y, w, h = tick_box(k)
        s.click_at(panel[0] + x + w // 2, panel[1] + y + h // 2)
        time.sleep(0.2)
    s.move(dialog[0] + 100, dialog[1] + dialog[3] + 40)

    def ticked_boxes():
        picture = s.capture()
        areas = [s.tick_box_area(picture, panel, k) for k in range(len(RACKS))]
        return all(area_distance(a, unticked) > 20 for a in areas) and areas[0]

    ticked = wait_until("both tick boxes ticked", ticked_boxes)
    s.exit_setup()

    s.wait_for_links(since)
    s.wait_for_rack_buttons()
    print("  both racks connected; the rack buttons read their names")

    # The first rack (button 1): gain knob, phantom, pad and the line input of channel 1, which starts
    # on the mic input with phantom and pad off.
    s.select_rack(0)
    start = s.rack_state(first, 0)
    if (start["input_"], start["phantom"], start["pad"]) != (0, 0, 0) or start["mic"] > 30:
        raise Failure(f"{first} channel 1 starts as {start}")
    expected = {first: [], second: []}

    def change(rack, channel, what, action, **changes):
        expected[rack].append(s.act(rack, channel, what, action, **changes))

    # 350 px of drag turn the knob over its whole range of 50 steps.
    change(first, 0, "mic gain knob dragged up 140 px", lambda: s.drag_up(mic_knob_centre(0), 140),
           mic=start["mic"] + 20)
    change(first, 0, "phantom clicked", lambda: s.click(lit_button_centre(0, 0)), phantom=1)
    change(first, 0, "pad clicked", lambda: s.click(lit_button_centre(0, 1)), pad=1)
    change(first, 0, "line chosen in the input row (phantom goes off)", lambda: s.click(input_row_point(0, 1)),
           input_=1, phantom=0)

    # A channel name on the first rack; the label file follows within a second or so.
    s.click(tuple(a + b // 2 for a, b in zip(name_field(0), NAME_FIELD_SIZE)))
    s.type_text(TYPED_NAME)
    s.wait_for_shown("the typed channel name", "label", name_field(0), TYPED_NAME, ["Channel 1"])
    s.wait_for_label_file(mac_of(first), 0, TYPED_NAME)
    print(f"  channel name '{TYPED_NAME}' shown and in the label file")

    # The second rack: the filter of channel 4, which starts off.
    s.select_rack(1)
    if s.rack_state(second, 3)["filter_"] != 0:
        raise Failure(f"{second} channel 4 starts with its filter on")
    change(second, 3, "filter of channel 4 clicked", lambda: s.click(lit_button_centre(3, 5)), filter_=1)

    # Save a store through the file chooser.
    s.click(SAVE_BUTTON)
    s.choose_file("Select or create a store file", STORE_NAME)
    store = s.documents / STORE_NAME
    wait_until("the store file", store.exists)
    saved_at = len(s.log.refresh())
    text = store.read_bytes().decode("ascii")
    if not text.startswith("ZAR store format 1.1 \r\n"):
        raise Failure("store file header")
    slot, values = store_section(text, mac_of(first))
    if f"Rack {slot} <#Label 0 Begin#> {TYPED_NAME}<#Rack {slot} Label 0 End#>" not in text:
        raise Failure("store file lacks the typed channel name")
    if (values[0], values[24], values[32], values[56]) != (start["mic"] + 20, 0, 1, 1):
        raise Failure(f"store file: first rack channel 1 mic/phantom/pad/input {values[0]}/{values[24]}/{values[32]}/{values[56]}")
    if store_section(text, mac_of(second))[1][72 + 3] != 1:
        raise Failure("store file: second rack channel 4 filter is not on")
    print(f"  store saved through the file chooser: {store.name}")
    keep(store)

    # Change what the store holds: the filter off again, another name on the first rack.
    change(second, 3, "filter of channel 4 clicked again", lambda: s.click(lit_button_centre(3, 5)), filter_=0)
    s.select_rack(0)
    s.click(tuple(a + b // 2 for a, b in zip(name_field(0), NAME_FIELD_SIZE)))
    s.type_text(OTHER_NAME)
    s.wait_for_label_file(mac_of(first), 0, OTHER_NAME)

    # Load the store again: every channel of both racks is sent as it was saved.
    load_from = len(s.log.refresh())
    loaded = {}
    for rack, _ in RACKS:
        reports = s.log.last_reports(rack, saved_at)
        loaded[rack] = [command_from_report(reports[c]) for c in range(8)]
    s.click(LOAD_BUTTON)
    s.choose_file("Select a store to load", STORE_NAME)
    s.accept_store_preview()
    for rack, _ in RACKS:
        wait_until(f"{rack} given the loaded store",
                   lambda: any(p[1] == 7 for _, _, p in s.log.commands(rack, SETTINGS_COMMAND, load_from)))
    s.wait_for_shown("the loaded channel name", "label", name_field(0), TYPED_NAME, [OTHER_NAME])
    s.wait_for_label_file(mac_of(first), 0, TYPED_NAME)
    print("  store loaded through the file chooser; the saved name is back")

    s.close_app_through_window_manager()
    end = len(s.log.refresh())
    s.check_commands(0, load_from, expected, "first run")
    s.check_loaded_commands(load_from, end, loaded)

    macs = s.settings_macs()
    for rack, _ in RACKS:
        if mac_of(rack) not in macs:
            raise Failure(f"settings file lacks {mac_of(rack)}: {macs}")
    if sorted(m for m in macs if m != "not present") != sorted(mac_of(r) for r, _ in RACKS):
        raise Failure(f"settings file: {macs}")
    print("  settings file holds both MACs")
    keep(s.label_file(mac_of(first)))
    return ticked, unticked


def second_run(s, ticked, unticked):
    print("second run")
    since = len(s.log.refresh())
    s.start_app()
    s.wait_for_links(since)
    print("  both racks connected again by themselves and given the rack-wide settings")
    s.wait_for_rack_buttons()
    s.select_rack(0)
    s.wait_for_shown("the saved channel name", "label", name_field(0), TYPED_NAME, [OTHER_NAME, "Channel 1"])
    print(f"  the first rack shows '{TYPED_NAME}' again")

    _, _, panel = s.open_setup()
    picture = wait_until("the sweep to end with two rack rows", lambda: s.sweep_ended_with_two_rows(panel),
                         interval=0.3)
    for k in range(len(RACKS)):
        area = s.tick_box_area(picture, panel, k)
        if not area_distance(area, ticked) < area_distance(area, unticked):
            raise Failure(f"rack row {k + 1} is not ticked after the restart")
    print("  both rack rows ticked in the Setup dialog")
    s.exit_setup()

    s.close_app_through_window_manager()
    s.check_commands(since, len(s.log.refresh()), {rack: [] for rack, _ in RACKS}, "second run")


def enter_private_network():
    """Re-runs this script in a network namespace of its own when the system allows it, so the sweep
    of 127.0.0.0/24 meets only this test's racks. Returns whether it runs in one."""
    if os.environ.get("TARN_E2E_PRIVATE_NETWORK") == "1":
        return subprocess.run(["ip", "link", "set", "lo", "up"], capture_output=True).returncode == 0
    if shutil.which("unshare") and shutil.which("ip"):
        for unshare in (["unshare", "-n"], ["unshare", "-r", "-n"]):
            probe = subprocess.run([*unshare, "ip", "link", "set", "lo", "up"], capture_output=True)
            if probe.returncode == 0:
                os.environ["TARN_E2E_PRIVATE_NETWORK"] = "1"
                os.execvp(unshare[0], [*unshare, sys.executable, os.path.abspath(sys.argv[0]), *sys.argv[1:]])
    return False


def run_session(session, body, screen="1600x900"):
    """Starts the display and the racks, runs body(session) and stops everything; a failure is printed,
    with a screenshot, and the work folder is kept. Whether body passed."""
    passed = False
    try:
        session.start_display(screen=screen)
        session.start_racks()
        body(session)
        passed = True
    except Failure as failure:
        print(f"FAILED: {failure}")
        try:
            shot = session.work / "failure.png"
            session.run(["import", "-silent", "-window", "root", str(shot)])
            print(f"  screenshot at failure: {shot}")
        except Exception:
            pass
    finally:
        session.stop_all()
        if passed:
            shutil.rmtree(session.work, ignore_errors=True)
        else:
            print(f"  kept for inspection: {session.work}")
    return passed


def missing_tools():
    """Says which of the tools a real-window test needs are not installed; whether any is missing."""
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print("skipped: missing " + ", ".join(missing))
    return bool(missing)


def window_test_main(argv, doc, body, loopback_network, screen="1600x900", rack_count=None):
    """The frame of a real-window test script run as SCRIPT APP RACK_EMULATOR WIDGET_SNAPSHOT: skips
    without the tools, moves into a network namespace of its own (else onto a loopback network of the
    script's own), keeps the first rack_count racks, and runs body as run_session does. The exit
    status: 0 passed, 1 failed, 2 bad arguments, SKIPPED."""
    global RACKS, SWEEP_FROM
    if len(argv) != 4:
        print(doc)
        return 2
    if missing_tools():
        return SKIPPED

    if enter_private_network():
        print("network: a namespace of its own")
    else:
        RACKS, SWEEP_FROM = racks_on(loopback_network), f"{loopback_network}.1"
        print("network: the host's loopback (no network namespace available)")
    RACKS = RACKS[:rack_count]
    return 0 if run_session(Session(*argv[1:]), body, screen) else 1


def main(argv):
    args = argv[1:]
    if len(args) != 3:
        print(__doc__)
        return 2
    if missing_tools():
        return SKIPPED
    native = [tool for tool in ("zenity", "kdialog") if shutil.which(tool)]
    if native and not LAUNCHER:
        # The framework then opens its file choosers through these programs, whose windows this test
        # does not know how to fill in.
        print(f"skipped: {native[0]} is installed, so the file choosers are not the framework's own")
        return SKIPPED

    global RACKS, SWEEP_FROM
    if enter_private_network():
        print("network: a namespace of its own")
    else:
        RACKS, SWEEP_FROM = HOST_LOOPBACK_RACKS, HOST_LOOPBACK_SWEEP_FROM
        print("network: the host's loopback (no network namespace available)")

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    started = time.monotonic()
    passed = run_session(Session(*args), lambda s: second_run(s, *first_run(s)))
    print(f"{'passed' if passed else 'failed'} in {time.monotonic() - started:.1f} s")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))

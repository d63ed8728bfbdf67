#!/usr/bin/env python3
"""The Windows build's figures under Wine, in real windows on a private Xvfb.

    bench/windows/wine_figures.py [CLICKS] [STARTS] [SECONDS] [ROUNDS]
        (from the source folder, after scripts/build and scripts/build-windows)

Wine 8 with its X11 driver (scripts/under-wine --display, a prefix of each session's own), evilwm, the
Linux build's rack emulator with eight quiet racks (polls answered, no indicator reports), in a network
namespace of its own when the system allows one (else on a loopback network of its own); the
application is started with --sweep on loopback only and finds the racks in its settings file.

- Click to command: CLICKS (default 50) clicks on channel 1's phantom button of the rack shown, each a
  press and a release sent at once through XTEST, 600 ms after the previous click's command (so no
  double click, and the rack quiet but for its polls); the time from sending the press to the
  emulator logging the command (its log's clock is the same system clock).
- Start to window: STARTS (default 5) starts of the program, from starting it to its window being
  mapped, in a prefix made by a first start that is not counted.
- Idle CPU: the application with the eight racks connected, the application with no rack, and
  build-windows/bin/bench-empty-window (the framework's empty window, of the main window's size), each
  for SECONDS (default 30), in turn ROUNDS times (default 2) so that all three meet the same load; CPU
  time (user and system, from /proc) of the program's process and of all the processes of its Wine
  prefix (the program, wineserver and Wine's own services), as shares of one core, with the program's
  busiest threads.

The machine's load average is printed before and after.
"""

import ctypes
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
os.environ["TARN_LAUNCHER"] = f"{SOURCE}/scripts/under-wine --display"
sys.path.insert(0, str(SOURCE / "tests" / "window"))
sys.path.insert(0, str(SOURCE / "bench" / "window-idle"))

import end_to_end as e2e   # noqa: E402  (the real-window test frame: display, racks, application)
import window_idle         # noqa: E402  (CPU time from /proc, the settings that remember eight racks)

WINDOWS_BIN = SOURCE / "build-windows" / "bin"
APP, EMPTY_WINDOW = WINDOWS_BIN / "Tarn2260ZAR.exe", WINDOWS_BIN / "bench-empty-window.exe"
EMULATOR = SOURCE / "build" / "bin" / "rack-emulator"


class Pointer:
    """Button presses through XTEST on the session's display, sent at once (no xdotool start in the
    timing)."""

    def __init__(self, display):
        self.x11, self.xtest = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XFlush.argtypes = self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise e2e.Failure(f"cannot open display {display}")

    def click(self):
        """Sends a press and a release of button 1; returns the wall-clock time just before."""
        sent = time.time()
        self.xtest.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.xtest.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x11.XFlush(self.display)
        return sent

    def close(self):
        self.x11.XCloseDisplay(self.display)


def start_with_racks(s):
    """The emulator's eight quiet racks, the settings that name them, the application; returns once every
    rack is connected and has had its rack-wide settings."""
    args = []
    for address, name in e2e.RACKS:
        args += ["--rack", f"{address},{name}"]
    s.start_emulator(args + ["--indicator-rate", "0"])
    window_idle.remember_racks(s)
    s.start_app()
    s.wait_for_links(0)
    return s.app_process


def click_to_command(s, clicks):
    """Milliseconds from each click on channel 1's phantom button to the command at the shown rack
    (whichever rack's button the window lists first)."""
    s.select_rack(0)
    s.move(*s.on_screen(e2e.lit_button_centre(0, 0)))
    pointer = Pointer(s.env["DISPLAY"])
    took = []
    try:
        for n in range(clicks):
            time.sleep(0.6)   # a quiet rack (its last command long gone), and no double click
            since = len(s.log.refresh())
            sent = pointer.click()
            found = e2e.wait_until(f"click {n + 1}: a command to a rack", lambda: sorted(
                command for rack, _ in e2e.RACKS for command in s.log.commands(rack, e2e.SETTINGS_COMMAND, since)),
                timeout=10)
            index, _, payload = found[0]
            if payload[1] != 0:
                raise e2e.Failure(f"click {n + 1}: {e2e.describe(payload)}")
            took.append(1000.0 * (s.log.entries[index]["time"] - sent))
    finally:
        pointer.close()
    return took


def start_to_window(s, starts):
    """Seconds from starting the program to its window being mapped, after a first start that makes the
    prefix."""
    def once():
        before = time.monotonic()
        with open(s.work / "app.log", "ab") as log:
            s.app_process = s.start([*e2e.LAUNCHER, str(APP), "--sweep", e2e.SWEEP_FROM], stdout=log, stderr=log)
        window = e2e.wait_until("the main window", lambda: s.run(
            ["xdotool", "search", "--onlyvisible", "--name", f"^{e2e.APP_TITLE}$"]).stdout.split(),
            timeout=30, interval=0.02)
        took = time.monotonic() - before
        s.origin = s.settled_geometry(f"^{e2e.APP_TITLE}$")[:2]
        s.close_app_through_window_manager(within=10)
        return took

    once()
    return [once() for _ in range(starts)]


def prefix_processes(prefix):
    """The processes whose environment names this Wine prefix: the program, its wineserver and Wine's
    services."""
    marker = f"WINEPREFIX={prefix}\0".encode()
    found = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if marker in (entry / "environ").read_bytes():
                    found.append(entry.name)
            except OSError:
                pass   # ended, or not ours
    return found


def cpu_of(pids):
    total = 0.0
    for pid in pids:
        try:
            total += window_idle.cpu_seconds(f"/proc/{pid}/stat")
        except OSError:
            pass
    return total


def idle_cpu(s, start, seconds):
    """The program's and its whole prefix's CPU over `seconds`, as percentages of one core."""
    process = start(s)
    time.sleep(3)   # past the rack-wide push and the first label-file pass
    pids = prefix_processes(s.env["WINEPREFIX"])
    threads_before = window_idle.threads(process.pid)
    before_program, before_all, started = cpu_of([process.pid]), cpu_of(pids), time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - started
    if process.poll() is not None:
        raise e2e.Failure("the program ended during the measurement")
    return (100.0 * (cpu_of([process.pid]) - before_program) / elapsed,
            100.0 * (cpu_of(pids) - before_all) / elapsed,
            window_idle.busiest_threads(threads_before, window_idle.threads(process.pid), elapsed))


def without_racks(s):
    s.start_app()
    return s.app_process


def empty_window(s):
    process = s.start([*e2e.LAUNCHER, str(EMPTY_WINDOW)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    e2e.wait_until("the empty window", lambda: s.find_window("^Empty Window$"), timeout=30)
    return process


def in_session(body):
    """Runs body(session) with a display of its own; stops everything afterwards."""
    s = e2e.Session(str(APP), str(EMULATOR), None)
    try:
        s.start_display()
        return body(s)
    except e2e.Failure as failure:
        raise e2e.Failure(f"{failure}; kept for inspection: {s.work}")
    finally:
        s.stop_all()
        subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=s.env, capture_output=True)


def load():
    return "load average " + ", ".join(f"{v:.2f}" for v in os.getloadavg())


def spread(values, unit, digits):
    ordered = sorted(values)
    at = lambda share: ordered[min(len(ordered) - 1, int(share * len(ordered)))]
    return (f"median {statistics.median(ordered):.{digits}f} {unit}, p90 {at(0.9):.{digits}f}, "
            f"range {ordered[0]:.{digits}f}-{ordered[-1]:.{digits}f} ({len(ordered)} samples)")


def main(argv):
    clicks, starts = (int(argv[i]) if len(argv) > i else d for i, d in ((1, 50), (2, 5)))
    seconds = float(argv[3]) if len(argv) > 3 else 30.0
    rounds = int(argv[4]) if len(argv) > 4 else 2
    if e2e.missing_tools():
        return 2
    for needed in (APP, EMPTY_WINDOW, EMULATOR):
        if not needed.exists():
            print(f"cannot run: no {needed} (scripts/build and scripts/build-windows make it)")
            return 2

    network = "127.0.0" if e2e.enter_private_network() else "127.0.155"
    e2e.RACKS = tuple((f"{network}.{161 + i}", name) for i, name in enumerate(window_idle.RACK_NAMES))
    e2e.SWEEP_FROM = f"{network}.1"
    print(f"before: {load()}")
    try:
        latencies = in_session(lambda s: (start_with_racks(s), click_to_command(s, clicks))[1])
        print(f"click to command at the rack (ms): {spread(latencies, 'ms', 2)}", flush=True)
        startup = in_session(lambda s: start_to_window(s, starts))
        print(f"start to window shown (s): {spread(startup, 's', 2)}", flush=True)
        programs = (("application, eight quiet racks", start_with_racks), ("application, no rack", without_racks),
                    ("empty framework window", empty_window))
        idle = {title: [] for title, _ in programs}
        for _ in range(rounds):
            for title, start in programs:
                idle[title].append(in_session(lambda s: idle_cpu(s, start, seconds)))
    except e2e.Failure as failure:
        print(f"FAILED: {failure}")
        return 1

    print(f"idle CPU, {rounds} alternated rounds of {seconds:.0f} s (% of one core: the program / its whole Wine prefix):")
    for title, results in idle.items():
        shares = "; ".join(f"{program:.2f} / {everything:.2f}" for program, everything, _ in results)
        print(f"  {title:32} {shares}")
        print(f"  {'':32} busiest threads of the program, last round: {results[-1][2]}")
    print(f"after: {load()}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

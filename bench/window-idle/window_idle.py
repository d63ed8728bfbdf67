#!/usr/bin/env python3
"""Idle CPU of the whole application, its window on screen and eight racks connected.

    bench/window-idle/window_idle.py [SECONDS]      (from the source folder, after scripts/build)

A private Xvfb display with a window manager, eight emulated racks and build/bin/Tarn2260ZAR, whose
settings file remembers the eight racks, in a network namespace of its own when the system allows one
(else on a loopback network of its own). Two rounds: racks that stay quiet (replies to the polls only)
and racks that send 15 indicator reports a second. Once every rack is connected and has had its
rack-wide settings, the process's CPU time (user and system, all threads, from /proc/PID/stat) is read
over SECONDS (default 60) and printed as a share of one core, with the threads that used most.
A third round measures build/bin/bench-empty-window, an empty window of the framework, on the same
display: what any window costs before the application does anything.
"""

import os
import sys
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "tests" / "window"))

import end_to_end as e2e   # noqa: E402  (the real-window test frame: display, racks, application)

RACK_NAMES = tuple(f"Idle Rack {n}" for n in range(1, 9))


def cpu_seconds(stat_file):
    """User plus system time so far of a process (all its threads) or of one thread."""
    fields = Path(stat_file).read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def threads(pid):
    """Each thread's name and CPU time so far, by thread id."""
    found = {}
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            found[task.name] = ((task / "comm").read_text().strip(), cpu_seconds(task / "stat"))
        except OSError:
            pass   # the thread ended
    return found


def busiest_threads(before, after, elapsed, count=4):
    """The threads that used the most CPU between two readings, by name, as shares of one core."""
    by_name = {}
    for tid, (name, seconds) in after.items():
        by_name[name] = by_name.get(name, 0.0) + seconds - before.get(tid, (name, 0.0))[1]
    ranked = sorted(by_name.items(), key=lambda item: -item[1])[:count]
    return ", ".join(f"{name} {100.0 * seconds / elapsed:.2f} %" for name, seconds in ranked if seconds > 0)


def remember_racks(s):
    """A settings file that names the eight racks, as the application writes it after they are ticked."""
    s.data_folder.mkdir(parents=True, exist_ok=True)
    values = "".join(f'  <VALUE name="Mac{n}" val="{e2e.mac_of(address)}"/>\n' for n, (address, _) in enumerate(e2e.RACKS))
    (s.data_folder / "Tarn2260ZARapp.settings").write_text(
        f'<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n{values}</PROPERTIES>\n')


def application_with_racks(rack_options):
    def start(s):
        args = []
        for address, name in e2e.RACKS:
            args += ["--rack", f"{address},{name}"]
        s.start_emulator(args + rack_options)
        remember_racks(s)
        s.start_app()
        s.wait_for_links(0)
        time.sleep(3)   # past the rack-wide push and the first label-file pass
        return s.app_process
    return start


def empty_window(s):
    process = s.start([str(SOURCE / "build/bin/bench-empty-window")])
    e2e.wait_until("the empty window", lambda: s.find_window("^Empty Window$"), timeout=20)
    time.sleep(3)
    return process


def measure(s, start, seconds):
    process = start(s)
    pid = process.pid
    before, threads_before, started = cpu_seconds(f"/proc/{pid}/stat"), threads(pid), time.monotonic()
    time.sleep(seconds)
    used, elapsed = cpu_seconds(f"/proc/{pid}/stat") - before, time.monotonic() - started
    busiest = busiest_threads(threads_before, threads(pid), elapsed)
    if process.poll() is not None:
        raise e2e.Failure("the program ended during the measurement")
    return 100.0 * used / elapsed, used, elapsed, busiest


def main(argv):
    seconds = float(argv[1]) if len(argv) > 1 else 60.0
    app, emulator = SOURCE / "build/bin/Tarn2260ZAR", SOURCE / "build/bin/rack-emulator"
    if e2e.missing_tools():
        return 2
    if not app.exists():
        print(f"cannot run: no {app} (scripts/build makes it)")
        return 2

    network = "127.0.0" if e2e.enter_private_network() else "127.0.154"
    e2e.RACKS = tuple((f"{network}.{161 + i}", name) for i, name in enumerate(RACK_NAMES))
    e2e.SWEEP_FROM = f"{network}.1"

    rounds = (("quiet racks", application_with_racks(["--indicator-rate", "0"])),
              ("racks sending indicators", application_with_racks(["--indicator-rate", "15"])),
              ("empty framework window", empty_window))
    results = []
    for title, start in rounds:
        s = e2e.Session(str(app), str(emulator), None)
        try:
            s.start_display()
            results.append((title, *measure(s, start, seconds)))
        except e2e.Failure as failure:
            print(f"FAILED ({title}): {failure}; kept for inspection: {s.work}")
            return 1
        finally:
            s.stop_all()

    print(f"Idle CPU, window on screen (Xvfb), the application with eight racks connected, over {seconds:.0f} s:")
    for title, percent, used, elapsed, busiest in results:
        print(f"  {title:26} {percent:5.2f} % of one core ({used:.2f} s CPU in {elapsed:.1f} s)")
        print(f"  {'':26} busiest threads: {busiest}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

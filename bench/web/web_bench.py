#!/usr/bin/env python3
"""Browser remote figures, on loopback in a network namespace of its own, against the rack emulator:

  tap to wire      a click on a channel's pad in headless Chromium, timed in the page, until the rack
                   emulator logs the SettingsCommand (100 samples);
  report to page   a second program changes the rack over its own link; from the rack's report of the
                   change on the remote's link until the page has shown the value (50 samples);
  page weight      the bytes of the page and its assets as served; first paint from the browser;
  50 clients       50 WebSocket clients (wsproto) while eight racks send signal indicators: the
                   server's CPU and memory over the run, and whether every client received every change
                   (the same sequence of messages).

    in_own_network.sh /usr/bin/python3 web_bench.py TARN_CTL RACK_EMULATOR [SECONDS]
"""

import os
import socket
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "web"))
import browser as b  # noqa: E402
from browser import h  # noqa: E402

RACKS = [f"127.0.98.{11 + k}" for k in range(8)]
SWEEP = "127.0.98.1"


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(p * len(values)))]


def log_lines(emulator, rack):
    import json
    lines = []
    with open(emulator.log_path) as log:
        for row in log:
            try:
                line = json.loads(row)
            except ValueError:
                continue
            if line.get("rack") == rack and line.get("port") == 51001:
                lines.append(line)
    return lines


def log_times(emulator, rack, payload):
    """The emulator's log times of the frames with this payload the rack received."""
    return [line["time"] for line in log_lines(emulator, rack) if line.get("direction") == "in" and line.get("payload") == payload]


def report_time(emulator, rack, payload, nth):
    """When the rack first reported channel 1 on another connection after it received the nth frame
    with this payload: the report that carries the change to the remote's session."""
    lines = log_lines(emulator, rack)
    commands = [line for line in lines if line.get("direction") == "in" and line.get("payload") == payload]
    if len(commands) <= nth:
        return None
    command = commands[nth]
    for line in lines:
        if (line["time"] >= command["time"] and line.get("direction") == "out" and line.get("connection") != command["connection"]
                and line.get("payload", "").startswith("0e00")):
            return line["time"]
    return None


def tap_to_wire(serve, emulator):
    driver = b.browser()
    try:
        driver.get(serve.control_link)
        b.wait_for_page(driver)
        samples = []
        import random
        for i in range(100):
            # At a random moment of a quiet rack, as a tap comes.
            time.sleep(random.uniform(0.15, 0.4))
            pad = b.value(driver, "1/ch3.pad")
            wanted = h.settings_command(2, pad=1 - pad)
            before = len(log_times(emulator, RACKS[0], wanted))
            clicked = driver.execute_script("const t = Date.now() / 1000; document.querySelector('#ch3 [data-key=pad]').click(); return t;")
            times = h.wait_until("the pad command", lambda: (lambda t: t if len(t) > before else None)(log_times(emulator, RACKS[0], wanted)))
            samples.append((times[-1] - clicked) * 1000)
            b.wait_for_value(driver, "the pad shown", "1/ch3.pad", 1 - pad)
        driver.execute_script("window.scrollTo(0, 0)")
        paint = driver.execute_script(
            "return performance.getEntriesByType('paint').map(e => [e.name, e.startTime])")
        return samples, paint
    finally:
        b.quit_browser(driver)


def report_to_page(serve, emulator, tarn_ctl):
    """A second tarn-ctl serve (OSC only) changes rack 1's channel 1 gain; the page learns it from the
    rack's report through the first one's link."""
    other_port = h.free_udp_port()
    other = h.Program([tarn_ctl, "serve", "--osc", str(other_port), "--sweep", SWEEP, RACKS[0]])
    driver = b.browser()
    try:
        other.wait_for_line("the second program to listen", "OSC: UDP port")
        driver.get(serve.control_link)
        b.wait_for_page(driver)
        samples = []
        import struct
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            for i in range(50):
                gain = 30 + (i % 2) * 10 + i % 7
                if gain == b.value(driver, "1/ch1.gain"):
                    gain += 1
                payload = h.settings_command(0, mic=gain - 20)
                before = len(log_times(emulator, RACKS[0], payload))
                # The page notes when it has shown the value.
                driver.execute_script("""
                    const wanted = arguments[0];
                    window.arrived = null;
                    const look = () => {
                      if (window.tarnState.get('1/ch1.gain') !== wanted) return;
                      window.arrived = Date.now() / 1000;
                      document.removeEventListener('tarn-values', look);
                    };
                    document.addEventListener('tarn-values', look);""", gain)
                message = h._osc_string("/tarn/rack/1/ch/1/gain") + h._osc_string(",i") + struct.pack(">i", gain)
                s.sendto(message, ("127.0.0.1", other_port))
                arrived = h.wait_until("the gain in the page", lambda: driver.execute_script("return window.arrived"))
                sent = h.wait_until("the report to the remote's session",
                                    lambda: report_time(emulator, RACKS[0], payload, before))
                samples.append((arrived - sent) * 1000)
        return samples
    finally:
        b.quit_browser(driver)
        other.stop()


def page_weight(serve):
    status, headers, _ = b.request(serve.port, f"/pair?key={serve.secret}")
    cookie = headers["Set-Cookie"].split(";", 1)[0]
    total = 0
    for path in ["/", "/style.css", "/app.js"]:
        status, headers, body = b.request(serve.port, path, {"Cookie": cookie})
        total += len(body) + sum(len(k) + len(v) + 4 for k, v in headers.items())
    return total, cookie


class Client:
    """One WebSocket client (wsproto) that records every message it receives."""

    def __init__(self, port, cookie):
        import wsproto
        from wsproto.events import Request
        self.connection = wsproto.WSConnection(wsproto.ConnectionType.CLIENT)
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=30)
        self.socket.setblocking(False)
        self.messages = []
        self.partial = ""
        self.closed = False
        self.socket.sendall(self.connection.send(Request(host=f"127.0.0.1:{port}", target="/ws", extra_headers=[
            (b"Origin", f"http://127.0.0.1:{port}".encode()), (b"Cookie", cookie.encode())])))

    def read(self):
        from wsproto.events import CloseConnection, Ping, TextMessage
        try:
            data = self.socket.recv(1 << 16)
        except BlockingIOError:
            return
        if not data:
            self.closed = True
            return
        self.connection.receive_data(data)
        for event in self.connection.events():
            if isinstance(event, TextMessage):
                self.partial += event.data
                if event.message_finished:
                    self.messages.append(self.partial)
                    self.partial = ""
            elif isinstance(event, Ping):
                self.socket.sendall(self.connection.send(event.response()))
            elif isinstance(event, CloseConnection):
                self.closed = True


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def fifty_clients(tarn_ctl, emulator_program, seconds):
    import select
    emulator = h.Emulator(emulator_program, [(r, f"Rack {k + 1:02d}") for k, r in enumerate(RACKS)])
    emulator.process.terminate()
    emulator.process.wait()
    # Again with indicators on: each rack reports its signal lamps 20 times a second.
    arguments = [emulator_program, "--log", "", "--indicator-rate", "20"]
    for k, r in enumerate(RACKS):
        arguments += ["--rack", f"{r},Rack {k + 1:02d}"]
    indicators = subprocess.Popen(arguments, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    indicators.stdout.readline()
    serve = b.Serve(tarn_ctl, RACKS[0], SWEEP, extra=RACKS[1:])
    clients = []
    try:
        _, cookie = page_weight(serve)
        pid = serve.program.process.pid
        idle_cpu = cpu_seconds(pid)
        time.sleep(2)
        idle_cpu = (cpu_seconds(pid) - idle_cpu) / 2
        clients = [Client(serve.port, cookie) for _ in range(50)]
        start_cpu, start = cpu_seconds(pid), time.monotonic()
        peak_rss = 0
        while time.monotonic() - start < seconds:
            ready, _, _ = select.select([c.socket for c in clients], [], [], 0.2)
            for c in clients:
                if c.socket in ready:
                    c.read()
            peak_rss = max(peak_rss, resident_kb(pid))
        cpu = (cpu_seconds(pid) - start_cpu) / (time.monotonic() - start)
        serve.stop()
        end = time.monotonic() + 10
        while time.monotonic() < end and not all(c.closed for c in clients):
            ready, _, _ = select.select([c.socket for c in clients if not c.closed], [], [], 0.2)
            for c in clients:
                if c.socket in ready:
                    c.read()
        # Every client got every change: from the first message all of them have, the same sequence.
        values = [[m for m in c.messages if '"type":"values"' in m] for c in clients]
        common = values[-1][1] if len(values[-1]) > 1 else None
        tails = [v[v.index(common):] if common in v else None for v in values]
        same = common is not None and all(t == tails[0] for t in tails)
        return dict(idle_cpu=idle_cpu, cpu=cpu, peak_rss=peak_rss, messages=len(tails[0] or []), same=same,
                    clients=len(clients))
    finally:
        serve.stop()
        indicators.terminate()
        indicators.wait()


def main():
    tarn_ctl, emulator_program = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 30
    b.selenium_or_skip()
    emulator = h.Emulator(emulator_program, [(RACKS[0], "Stage Left 01")])
    serve = b.Serve(tarn_ctl, RACKS[0], SWEEP)
    try:
        weight, _ = page_weight(serve)
        taps, paint = tap_to_wire(serve, emulator)
        reports = report_to_page(serve, emulator, tarn_ctl)
    finally:
        serve.stop()
        emulator.stop()
    print(f"tap to wire (ms, {len(taps)}): p50 {statistics.median(taps):.1f}  p99 {percentile(taps, 0.99):.1f}  max {max(taps):.1f}")
    print(f"report to page (ms, {len(reports)}): p50 {statistics.median(reports):.1f}  p99 {percentile(reports, 0.99):.1f}  max {max(reports):.1f}")
    print(f"page weight: {weight} bytes; paint: " + ", ".join(f"{n} {t:.0f} ms" for n, t in paint))
    load = fifty_clients(tarn_ctl, emulator_program, seconds)
    print(f"50 clients, 8 racks with indicators, {seconds:.0f} s: server CPU {100 * load['cpu']:.1f} % of a core "
          f"(idle, no client: {100 * load['idle_cpu']:.1f} %), peak resident {load['peak_rss'] / 1024:.1f} MiB; "
          f"{load['messages']} change messages, every client the same sequence: {load['same']}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

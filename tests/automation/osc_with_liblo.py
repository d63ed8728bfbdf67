#!/usr/bin/env python3
"""The OSC service against an emulated rack, driven by an OSC client we did not write (liblo's oscsend,
oscdump and its Python binding).

    osc_with_liblo.py TARN_CTL RACK_EMULATOR

On loopback (in a network namespace of its own when the test runs under in_own_network.sh): tarn-ctl
serve bridges OSC to one emulated rack, the same service the application starts with --osc.
  - a set goes out as the exact SettingsCommand;
  - a query is answered to the sender's address and port;
  - a subscriber sees a change that reached the service only through the rack's own report (another
    program changed the rack);
  - phantom on a line input is refused with /tarn/error, and nothing of it reaches the rack;
  - so is a gain of NaN.

Exit status: 0 passed, 1 failed, 77 skipped (liblo's tools or binding missing).
"""

import os
import shutil
import subprocess
import sys

import harness as h

RACK = "127.0.96.11"
SWEEP = "127.0.96.1"


def oscsend(port, address, types="", *values):
    subprocess.run(["oscsend", "127.0.0.1", str(port), address, types, *[str(v) for v in values]] if types
                   else ["oscsend", "127.0.0.1", str(port), address], check=True, timeout=30)


class Client:
    """A liblo server of our own port, which sends from that port, so answers come back to it."""

    def __init__(self, liblo, service_port):
        self.liblo = liblo
        self.server = liblo.Server()
        self.service = liblo.Address("127.0.0.1", service_port)
        self.received = []
        self.server.add_method(None, None, lambda path, args: self.received.append((path, args)))

    def send(self, path, *args):
        self.server.send(self.service, path, *args)

    def wait_for(self, what, path, args):
        def arrived():
            self.server.recv(50)
            return (path, list(args)) in self.received
        return h.wait_until(what, arrived)


def run(tarn_ctl, emulator_program, liblo):
    emulator = h.Emulator(emulator_program, [(RACK, "Stage Left 01")])
    port = h.free_udp_port()
    serve = h.Program([tarn_ctl, "serve", "--osc", str(port), "--sweep", SWEEP, RACK])
    dump = None
    try:
        serve.wait_for_line("the service to listen", f"OSC: UDP port {port}")

        print("a set goes out as the exact command")
        oscsend(port, "/tarn/rack/1/ch/1/gain", "i", 40)
        h.wait_until("the gain command on the wire",
                     lambda: h.settings_command(0, mic=20) in emulator.frames_in(RACK))

        print("a query is answered")
        client = Client(liblo, port)
        client.send("/tarn/rack/1/ch/1/gain")
        client.wait_for("the answer to the query", "/tarn/rack/1/ch/1/gain", [40])
        client.send("/tarn/rack/1/device")
        client.wait_for("the device name", "/tarn/rack/1/device", ["Stage Left 01"])

        print("a subscriber sees a change the rack reported")
        dump_port = h.free_udp_port()
        dump = h.Program(["stdbuf", "-oL", "oscdump", str(dump_port)])
        oscsend(port, "/tarn/subscribe", "i", dump_port)
        # Another program sets mono on the rack; the service hears of it only from the rack's report.
        subprocess.run([tarn_ctl, "set", "--sweep", SWEEP, RACK, "mono=1"], check=True, timeout=120)
        dump.wait_for_line("mono in the feedback", "/tarn/rack/1/mono i 1")

        print("phantom on a line input is refused")
        client.send("/tarn/rack/1/ch/5/input", "line")
        h.wait_until("the line input on the wire",
                     lambda: h.settings_command(4, input_select=1) in emulator.frames_in(RACK))
        client.send("/tarn/rack/1/ch/5/phantom", 1)
        client.wait_for("the refusal", "/tarn/error", ["/tarn/rack/1/ch/5/phantom: phantom needs the mic input"])
        client.send("/tarn/rack/1/ch/5/pad", 1)
        h.wait_until("the pad command after it",
                     lambda: h.settings_command(4, input_select=1, pad=1) in emulator.frames_in(RACK))
        if any(command[9] == 1 for command in h.channel_commands(emulator.frames_in(RACK), 4)):
            raise h.Failure("phantom reached the rack")

        print("a gain of NaN is refused, and nothing out of range reaches the rack")
        client.send("/tarn/rack/1/ch/1/gain", float("nan"))
        client.wait_for("the refusal of NaN", "/tarn/error", ["/tarn/rack/1/ch/1/gain: a gain must be a finite number of dB"])
        client.send("/tarn/rack/1/ch/1/pad", 1)
        h.wait_until("the pad command after it",
                     lambda: h.settings_command(0, mic=20, pad=1) in emulator.frames_in(RACK))
        if any(command[11] > 50 for command in h.channel_commands(emulator.frames_in(RACK), 0)):
            raise h.Failure("a mic gain beyond 50 reached the rack")
    finally:
        code = serve.stop()
        if dump:
            dump.stop()
        emulator.stop()
    if code != 0:
        raise h.Failure(f"tarn-ctl serve ended with {code}: " + "\n".join(serve.lines))


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    try:
        import liblo
    except ImportError:
        # Debian's binding is built for Debian's Python; another python3 may come first on PATH.
        system_python = "/usr/bin/python3"
        if os.path.realpath(sys.executable) != os.path.realpath(system_python) and os.path.exists(system_python):
            os.execv(system_python, [system_python, *argv])
        liblo = None
    if liblo is None or not shutil.which("oscsend") or not shutil.which("oscdump"):
        print("skipped: liblo-tools or python3-liblo missing (scripts/setup installs them)")
        return 77
    try:
        run(argv[1], argv[2], liblo)
    except h.Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

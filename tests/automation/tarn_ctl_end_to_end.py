#!/usr/bin/env python3
"""tarn-ctl against two emulated racks on loopback: scan, show --json, set and its exit codes (an
argument that is not UTF-8 among them), a store whose file name is not ASCII, and serve stopped by
Ctrl+C, which must end in order and keep a label set over OSC just before.

    tarn_ctl_end_to_end.py TARN_CTL RACK_EMULATOR [RUNNER...]

RUNNER... is the command that runs TARN_CTL when it is built for another system: scripts/under-wine
for the Windows build, tested against the Linux build's rack emulator. Runs in a network namespace of its
own when started under in_own_network.sh. Every tarn-ctl run has a HOME and a working folder of its
own, so that the per-rack label files and stores it writes stay in the test's folder (under Wine the
label files go to the prefix's application data folder instead).

Exit status: 0 passed, 1 failed, 77 skipped (no rack emulator at the path given).
"""

import json
import os
import shlex
import signal
import subprocess
import sys
import tempfile

import harness as h

RACKS = [("127.0.98.11", "Stage Left 01"), ("127.0.98.12", "Stage Right 02")]
SWEEP = "127.0.98.1"


def environment(home):
    """File names are UTF-8 (Wine reads the command line and file names by the locale)."""
    return dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), LC_ALL="C.UTF-8")


def tarn_ctl(program, home, *arguments):
    """program: the command that starts tarn-ctl, as a list."""
    return subprocess.run([*program, *arguments], capture_output=True, text=True, timeout=180,
                          env=environment(home), cwd=home)


def expect(result, code, what):
    if result.returncode != code:
        raise h.Failure(f"{what}: exit {result.returncode}, expected {code}\n{result.stdout}{result.stderr}")


def run(program, emulator_program, home, native):
    emulator = h.Emulator(emulator_program, RACKS)
    try:
        print("scan lists both racks")
        result = tarn_ctl(program, home, "scan", "--sweep", SWEEP, "--json")
        expect(result, 0, "scan --json")
        found = {device["ip"]: device for device in json.loads(result.stdout)}
        for address, name in RACKS:
            device = found.get(address)
            if not device or device["name"] != name or device["type"] != "2260 ZAR" or device["firmware"] != 7:
                raise h.Failure(f"scan: {address} listed as {device}")
        text = tarn_ctl(program, home, "scan", "--sweep", SWEEP)
        expect(text, 0, "scan")
        if not all(name in text.stdout for _, name in RACKS):
            raise h.Failure(f"scan's lines: {text.stdout}")

        print("set sends exactly the commands, by the panel's rules")
        expect(tarn_ctl(program, home, "set", "--sweep", SWEEP, "Stage Left 01",
                        "ch3.input=line", "ch3.gain=5", "ch3.name=Kick In", "mono=1"), 0, "set")
        frames = emulator.frames_in(RACKS[0][0])
        # Channel 3 starts on DI: line needs no interlock, and the gain is the line input's (-20..20 dB).
        if h.settings_command(2, input_select=1, line=25) not in frames:
            raise h.Failure(f"set: the channel 3 command not received; got {frames}")

        print("show --json prints what the rack reports, as the panel shows it")
        result = tarn_ctl(program, home, "show", "--sweep", SWEEP, RACKS[0][0], "--json")
        expect(result, 0, "show --json")
        shown = json.loads(result.stdout)
        channel = shown["channels"][2]
        if (channel["input"], channel["gain"], channel["name"], shown["mono"], shown["device"], shown["connected"]) \
                != ("line", 5, "Kick In", 1, "Stage Left 01", 1):
            raise h.Failure(f"show: {shown}")

        print("bad input sends nothing (exit 2)")
        # A number too large for a double is an infinity, no gain; one beyond the int range is no int.
        for arguments in (["ch9.gain=40"], ["ch1.volume=3"], ["ch1.pad=2"], ["ch1.input=di", "ch1.front=0"],
                          ["ch1.gain"], ["signal=1"], ["ch1.gain=" + "9" * 400 + ".0"],
                          ["ch1.phantom=18446744073709551617"]):
            expect(tarn_ctl(program, home, "set", "--sweep", SWEEP, RACKS[1][0], *arguments), 2, f"set {arguments}")
        if native:  # Wine turns the bytes into UTF-16 by the locale before the program sees them.
            overlong_a = b"\xc1\x81" * 20
            result = tarn_ctl(program, home, "set", "--sweep", SWEEP, RACKS[1][0], b"ch1.name=" + overlong_a)
            expect(result, 2, "a label of overlong forms")
            if "argument 5 is not UTF-8 text" not in result.stderr:
                raise h.Failure(f"the overlong argument's refusal: {result.stderr}")
        # A refusal that only the rack's state shows: ch3 of the first rack is on line.
        expect(tarn_ctl(program, home, "set", "--sweep", SWEEP, RACKS[0][0], "ch1.pad=1", "ch3.phantom=1"), 2,
               "phantom on line")
        if h.channel_commands(emulator.frames_in(RACKS[0][0]), 0):
            raise h.Failure("a refused set sent its first value")
        if any(frame.startswith("63") for frame in emulator.frames_in(RACKS[1][0])):
            raise h.Failure("a bad set reached the rack")

        print("a rack that is not there: exit 1")
        expect(tarn_ctl(program, home, "set", "--sweep", SWEEP, "127.0.98.99", "mono=1"), 1, "absent rack")
        expect(tarn_ctl(program, home, "bogus"), 2, "unknown command")
        help_text = tarn_ctl(program, home, "set", "--help")
        expect(help_text, 0, "set --help")
        if "KEY=VALUE" not in help_text.stdout:
            raise h.Failure("set --help says nothing of KEY=VALUE")

        print("a store's file name arrives as typed, beyond ASCII (Windows gives programs such names in UTF-16)")
        store = "Bühne Łódź.xml"
        expect(tarn_ctl(program, home, "store", "save", store, "--sweep", SWEEP, RACKS[0][0]), 0, "store save")
        if not os.path.isfile(os.path.join(home, store)):
            raise h.Failure(f"store save: no {store} among {os.listdir(home)}")
        expect(tarn_ctl(program, home, "store", "load", store, "--yes", "--sweep", SWEEP, RACKS[0][0]), 0, "store load")

        print("serve stops in order on Ctrl+C and keeps a label set just before (Wine turns SIGINT into the"
              " console's Ctrl+C event)")
        # New in every run: Wine keeps its label files in the prefix, from one run to the next.
        label = f"Snare {os.getpid()}"
        port = h.free_udp_port()
        serve = h.Program([*program, "serve", "--sweep", SWEEP, "--osc", f"127.0.0.1:{port}", RACKS[0][0]],
                          env=environment(home))
        client = h.OscClient(port)
        try:
            serve.wait_for_line("the service to listen", "OSC: UDP port", timeout=120)
            client.set_and_wait("/tarn/rack/1/ch/2/name", label)
            serve.process.send_signal(signal.SIGINT)
            try:
                code = serve.process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                raise h.Failure("serve still running 60 s after Ctrl+C\n" + "\n".join(serve.lines)) from None
        finally:
            client.close()
            serve.stop()
        if code != 0:
            raise h.Failure(f"serve after Ctrl+C: exit {code}\n" + "\n".join(serve.lines))
        result = tarn_ctl(program, home, "show", "--sweep", SWEEP, RACKS[0][0], "--json")
        expect(result, 0, "show after serve")
        if json.loads(result.stdout)["channels"][1]["name"] != label:
            raise h.Failure(f"the label set over OSC before Ctrl+C was lost: {result.stdout}")
    finally:
        emulator.stop()


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    program, emulator_program, runner = argv[1], argv[2], argv[3:]
    if not os.access(emulator_program, os.X_OK):
        print(f"skipped: no rack emulator at {emulator_program} (build it with scripts/build)")
        return 77
    print("tarn-ctl:", shlex.join([*runner, program]))
    with tempfile.TemporaryDirectory() as home:
        try:
            run([*runner, program], emulator_program, home, native=not runner)
        except h.Failure as failure:
            print(f"FAILED: {failure}")
            return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

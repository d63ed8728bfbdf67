#!/usr/bin/env python3
"""OSC senders outside --osc-allow are ignored and counted in the log.

    osc_allow_list.py TARN_CTL RACK_EMULATOR

Three network namespaces made for the test, joined by veth pairs with no route out (198.18.0.0/15):
the service (tarn-ctl serve, with an emulated rack on its own loopback) listens on 0.0.0.0 with
--osc-allow 198.18.7.0/24; a sender at 198.18.7.11 is served, one at 198.18.8.11 is ignored.

Exit status: 0 passed, 1 failed, 77 skipped (not root, or no network namespaces, or no oscsend).
"""

import os
import shutil
import subprocess
import sys

import harness as h

RACK = "127.0.97.11"
SWEEP = "127.0.97.1"


def ip(*arguments):
    subprocess.run(["ip", *arguments], check=True, timeout=30, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


class Namespaces:
    def __init__(self):
        tag = str(os.getpid())
        self.service, self.allowed, self.other = f"tarnS{tag}", f"tarnA{tag}", f"tarnO{tag}"
        self.made = []
        for name in (self.service, self.allowed, self.other):
            ip("netns", "add", name)
            self.made.append(name)
            ip("-n", name, "link", "set", "lo", "up")
        for peer, local, remote, net in ((self.allowed, "s1", "a1", "198.18.7"), (self.other, "s2", "o1", "198.18.8")):
            ip("link", "add", local, "netns", self.service, "type", "veth", "peer", "name", remote, "netns", peer)
            ip("-n", self.service, "addr", "add", f"{net}.1/24", "dev", local)
            ip("-n", peer, "addr", "add", f"{net}.11/24", "dev", remote)
            ip("-n", self.service, "link", "set", local, "up")
            ip("-n", peer, "link", "set", remote, "up")

    def run_in(self, name):
        return ["ip", "netns", "exec", name]

    def remove(self):
        for name in self.made:
            subprocess.run(["ip", "netns", "del", name], timeout=30)


def run(tarn_ctl, emulator_program, spaces):
    inside = spaces.run_in(spaces.service)
    emulator = h.Emulator(emulator_program, [(RACK, "Allow Test 01")], prefix=inside)
    serve = h.Program(inside + [tarn_ctl, "serve", "--osc", "0.0.0.0:9000", "--osc-allow", "198.18.7.0/24",
                                "--sweep", SWEEP, RACK])
    try:
        serve.wait_for_line("the service to listen", "OSC: UDP port 9000")

        subprocess.run(spaces.run_in(spaces.other) + ["oscsend", "198.18.8.1", "9000", "/tarn/rack/1/ch/1/pad", "i", "1"],
                       check=True, timeout=30)
        subprocess.run(spaces.run_in(spaces.allowed) + ["oscsend", "198.18.7.1", "9000", "/tarn/rack/1/ch/2/pad", "i", "1"],
                       check=True, timeout=30)

        h.wait_until("the allowed sender's pad on the wire",
                     lambda: h.settings_command(1, pad=1) in emulator.frames_in(RACK))
        serve.wait_for_line("the count in the log", "1 message(s) ignored from senders outside the allowed networks "
                                                    "(last from 198.18.8.11)")
        if h.settings_command(0, pad=1) in emulator.frames_in(RACK):
            raise h.Failure("the ignored sender's pad reached the rack")
    finally:
        code = serve.stop()
        emulator.stop()
    if code != 0:
        raise h.Failure(f"tarn-ctl serve ended with {code}: " + "\n".join(serve.lines))


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    if os.geteuid() != 0 or not shutil.which("ip") or not shutil.which("oscsend"):
        print("skipped: needs root, iproute2 and oscsend")
        return 77
    try:
        spaces = Namespaces()
    except (subprocess.CalledProcessError, OSError) as problem:
        print(f"skipped: no network namespaces here ({problem})")
        return 77
    try:
        run(argv[1], argv[2], spaces)
    except h.Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        spaces.remove()
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

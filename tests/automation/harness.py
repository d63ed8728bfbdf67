"""What the automation tests share: the rack emulator with its log, tarn-ctl runs, and waits."""

import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from waits import GENEROUS, Failure, wait_until  # noqa: E402,F401  (the tests use them through this module)


def start_channel(channel):
    """A channel of an emulated rack as it starts (tools/rack-emulator)."""
    return dict(mic=10 + channel, line=5 + channel, di=channel, input_select=channel % 3, phantom=channel % 2,
                pad=(channel // 2) % 2, lowz=0, phase=0, front=0, filter_=1 if channel == 7 else 0)


def settings_command(channel, **changes):
    """The 20-byte channel SettingsCommand as hex, as the rack link sends it (DI gain plus 60): the
    channel's start state with the changes."""
    s = dict(start_channel(channel), **changes)
    body = [99, channel, 0, 0, s["filter_"], s["front"], s["input_select"], s["lowz"], s["pad"], s["phantom"],
            s["phase"], s["mic"], s["line"], s["di"] + 60]
    return bytes(body + [0] * 6).hex()


def channel_commands(frames, channel):
    """The SettingsCommands for one channel among a rack's frames, as bytes."""
    return [bytes.fromhex(f) for f in frames if f.startswith(f"63{channel:02x}") and len(f) == 40]


class Emulator:
    """build/bin/rack-emulator with racks on the given addresses, and its JSON-lines log. A prefix runs it
    inside something (ip netns exec NAME)."""

    def __init__(self, program, racks, prefix=()):
        self.log_path = tempfile.mktemp(prefix="rack-emulator-", suffix=".log")
        arguments = [*prefix, program, "--log", self.log_path, "--indicator-rate", "0"]
        for address, name in racks:
            arguments += ["--rack", f"{address},{name}"]
        self.process = subprocess.Popen(arguments, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        line = self.process.stdout.readline()
        if line.strip() != "ready":
            raise Failure(f"rack-emulator did not get ready: {line}{self.process.stdout.read()}")

    def frames_in(self, address):
        """Payloads (hex) the rack at the address received on its control port, in order."""
        frames = []
        try:
            with open(self.log_path) as log:
                for row in log:
                    try:
                        line = json.loads(row)
                    except ValueError:
                        continue   # a line being written
                    if line.get("rack") == address and line.get("port") == 51001 and line.get("direction") == "in":
                        frames.append(line.get("payload", ""))
        except FileNotFoundError:
            pass
        return frames

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)
        if os.path.exists(self.log_path):
            os.remove(self.log_path)


class Program:
    """A program whose output lines are collected; for tarn-ctl serve and oscdump."""

    def __init__(self, arguments, env=None):
        self.lines = []
        self.process = subprocess.Popen(arguments, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                        bufsize=1, env=env)
        import threading
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line.rstrip("\n"))

    def has_line(self, text):
        return any(text in line for line in self.lines)

    def wait_for_line(self, what, text, timeout=GENEROUS):
        def found():
            if self.process.poll() is not None and not self.has_line(text):
                raise Failure(f"{what}: the program ended ({self.process.returncode}): " + "\n".join(self.lines))
            return self.has_line(text)
        return wait_until(what, found, timeout)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        try:
            return self.process.wait(timeout=30)
        finally:
            self.reader.join(timeout=5)


def free_udp_port():
    import socket
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _osc_string(text):
    data = text.encode() + b"\0"
    return data + b"\0" * (-len(data) % 4)


class OscClient:
    """A bare OSC client on loopback for string values: sets, and queries with their answers."""

    def __init__(self, port):
        import socket
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 0))
        self.socket.settimeout(0.2)
        self.service = ("127.0.0.1", port)

    def send(self, address, *strings):
        message = _osc_string(address) + _osc_string("," + "s" * len(strings))
        self.socket.sendto(message + b"".join(_osc_string(s) for s in strings), self.service)

    def set_and_wait(self, address, value, timeout=GENEROUS):
        """Sets address to the string value and asks for it, until the service answers with the value;
        the set is sent again each round (a set is idempotent), so a lost datagram does not matter."""
        last = []

        def answered():
            self.send(address, value)
            self.send(address)
            try:
                last[:] = [self.socket.recv(2048)]
            except TimeoutError:
                return False
            return last[0] == _osc_string(address) + _osc_string(",s") + _osc_string(value)
        try:
            return wait_until(f"{address} to answer {value!r}", answered, timeout)
        except Failure as failure:
            raise Failure(f"{failure}; the last datagram received: {last}") from None

    def close(self):
        self.socket.close()

#!/usr/bin/env python3
"""Closing the application while its sweep waits on hosts that never answer.

    close_during_sweep.py APP RACK_EMULATOR

A private Xvfb display with the evilwm window manager, as in end_to_end.py, and the rack emulator
playing two hosts of the swept network that accept the discovery connection and never send a whole
record: one stays silent, one sends 100 bytes of the record and stops. The application starts in a
home folder of its own (its first sweep begins at once); as soon as both hosts have the sweep's query,
the window is closed through the window manager. The process must end, with exit code 0, within 1 s
of the close request.

The sweep gives up on such a host 2.5 s after its query. When the machine was so busy that the probes
had given up by then, the run did not close during a sweep: it is repeated, three times at most, and
then skipped.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool, evilwm or ImageMagick).
"""

import shutil
import signal
import sys

import end_to_end as e2e
from end_to_end import Failure, wait_until

DISCOVERY_PORT = 51000
REPLY_WAIT = 2.5
ATTEMPTS = 3
CLOSE_WITHIN = 1.0


def silent_hosts(network):
    """The two hosts and the emulator's arguments that make them accept and never answer."""
    silent, short = f"{network}.161", f"{network}.162"
    return (silent, short), ["--rack", silent, "--discovery-silent", "--rack", short, "--short-record"]


def discovery_entries(session, hosts, since):
    return [e for e in session.log.refresh()[since:] if e["port"] == DISCOVERY_PORT and e["rack"] in hosts]


def close_during_sweep(session, hosts, sweep_from):
    """Starts the application, closes it once the sweep has reached both hosts, and returns whether the
    close ended the probes, that is, before their reply wait ran out."""
    since = len(session.log.refresh())
    session.start_app(sweep_from)

    def times_of(direction, event=None):
        """The time of each host's first log entry of this kind."""
        times = {}
        for e in discovery_entries(session, hosts, since):
            if e["direction"] == direction and e.get("event") == event:
                times.setdefault(e["rack"], e["time"])
        return times if len(times) == len(hosts) else None

    queried = wait_until("the sweep's query at both hosts", lambda: times_of("in"))
    session.close_app_through_window_manager(within=CLOSE_WITHIN)
    closed = wait_until("the probes' connections to close", lambda: times_of("event", "closed"))
    return all(closed[h] < queried[h] + REPLY_WAIT for h in hosts)


def main(argv):
    args = argv[1:]
    if len(args) != 2:
        print(__doc__)
        return 2
    if e2e.missing_tools():
        return e2e.SKIPPED

    if e2e.enter_private_network():
        print("network: a namespace of its own")
        network, sweep_from = "127.0.0", "127.0.0.1"
    else:
        network, sweep_from = "127.0.152", "127.0.152.1"
        print("network: the host's loopback (no network namespace available)")
    hosts, emulator_args = silent_hosts(network)

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    session = e2e.Session(args[0], args[1], None)
    result = 1
    try:
        session.start_display()
        session.start_emulator(emulator_args)
        for attempt in range(1, ATTEMPTS + 1):
            if close_during_sweep(session, hosts, sweep_from):
                print(f"passed: closed during the sweep within {CLOSE_WITHIN:g} s (attempt {attempt})")
                result = 0
                break
            print(f"  attempt {attempt}: the probes had given up before the close; again")
        else:
            print(f"skipped: in {ATTEMPTS} attempts the sweep had always ended before the close")
            result = e2e.SKIPPED
    except Failure as failure:
        print(f"FAILED: {failure}")
    finally:
        session.stop_all()
        if result == 1:
            print(f"  kept for inspection: {session.work}")
        else:
            shutil.rmtree(session.work, ignore_errors=True)
    return result


if __name__ == "__main__":
    sys.exit(main(sys.argv))

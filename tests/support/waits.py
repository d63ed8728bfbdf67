"""The one wait of the Python tests: for a state, never for a time."""

import time

# The default deadline, in seconds. Generous, as the machine may be busy with other work: a wait ends as
# soon as its state holds, so a long deadline costs nothing when all is well.
GENEROUS = 60.0


class Failure(Exception):
    """What a test found wrong; the test scripts end with it."""


def wait_until(what, condition, timeout=GENEROUS, interval=0.05):
    """Polls condition() until it returns something true, and returns that; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)

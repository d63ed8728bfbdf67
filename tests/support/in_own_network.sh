#!/usr/bin/env bash
# Runs a command in a network namespace of its own with only loopback, where the system allows it, so
# that its emulated racks cannot clash with anything else on 127.0.0.x; otherwise runs it as it is.
if unshare -n true 2>/dev/null; then
  exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
exec "$@"

#!/usr/bin/env bash
# Runs a command against a JACK server of its own (dummy driver, no sound card
# needed) and stops that server by its PID afterwards.
#   scripts/with-jack.sh COMMAND [ARGS...]
# JACK_PERIOD sets the period in frames (default 256).
set -u
name="zt3test-$$-$RANDOM"
period="${JACK_PERIOD:-256}"
log=$(mktemp -t jackd.XXXXXX.log)

# Synchronous mode (-S): the server waits for every client to finish its
# cycle. Without it, a client that is late on a busy machine misses the
# cycle and the MIDI events of that cycle are lost. The client time-out (-t)
# is raised from half a second for the same reason: on a loaded machine a
# client that opens, or answers a cycle, late must not be refused or thrown out.
jackd --no-realtime -S -t 5000 -n "$name" -d dummy -r 44100 -p "$period" >"$log" 2>&1 &
jack_pid=$!
cleanup() {
  kill "$jack_pid" 2>/dev/null
  wait "$jack_pid" 2>/dev/null
  rm -f "$log"
}
trap cleanup EXIT INT TERM

if ! JACK_NO_START_SERVER=1 jack_wait -s "$name" -w -t 10 >/dev/null 2>&1; then
  echo "with-jack: the JACK server '$name' did not start:" >&2
  cat "$log" >&2
  exit 1
fi

export JACK_DEFAULT_SERVER="$name"
# Clients must never start a server of their own behind the test's back.
export JACK_NO_START_SERVER=1
"$@"
status=$?
# A failing test may owe its failure to the server (a stalled cycle, a client
# it threw out): show what the server said.
if [ "$status" -ne 0 ] && [ -s "$log" ]; then
  echo "with-jack: the command failed ($status); the JACK server said:" >&2
  tail -n 40 "$log" >&2
fi
exit "$status"

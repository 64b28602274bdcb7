#!/usr/bin/env bash
# Runs a command against a JACK server of its own (dummy driver, no sound card
# needed) and stops that server by its PID afterwards.
#   scripts/with-jack.sh COMMAND [ARGS...]
# JACK_PERIOD sets the period in frames (default 256).
set -u
period="${JACK_PERIOD:-256}"
log=$(mktemp -t jackd.XXXXXX.log)
lockdir="${TMPDIR:-/tmp}"

# JACK keeps at most 8 servers in a registry in shared memory and frees the
# entry of a server that died without stopping only when a server of the same
# name starts. Unique names would fill it after a few killed test runs, so the
# servers take their names from a small pool, one lock file per name.
exec 8>"$lockdir/zt3-jack-start.lock"
flock 8
# Nothing of JACK runs: whatever the registry holds is stale.
if ! pgrep -x jackd >/dev/null && ! pgrep -x jackdbus >/dev/null; then
  rm -f /dev/shm/jack-shm-registry 2>/dev/null
fi
name=""
for n in 0 1 2 3 4 5; do
  exec 9>"$lockdir/zt3-jack-$n.lock"
  if flock -n 9; then
    name="zt3test-$n"
    break
  fi
  exec 9>&-
done
if [ -z "$name" ]; then
  echo "with-jack: all test server names are in use" >&2
  exit 1
fi

# Real-time scheduling where the machine allows it: the server's cycle and the
# clients' process threads then run ahead of whatever else keeps the machine
# busy (other tests, builds), so MIDI replies are not held up behind them.
if chrt -f 1 true 2>/dev/null; then
  realtime="--realtime -P 70"
else
  realtime="--no-realtime"
fi
# Synchronous mode (-S): the server waits for every client to finish its
# cycle. Without it, a client that is late on a busy machine misses the
# cycle and the MIDI events of that cycle are lost. The client time-out (-t)
# is raised from half a second for the same reason: on a loaded machine a
# client that opens, or answers a cycle, late must not be refused or thrown out.
jackd $realtime -S -t 5000 -n "$name" -d dummy -r 44100 -p "$period" >"$log" 2>&1 8>&- 9>&- &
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
exec 8>&-

export JACK_DEFAULT_SERVER="$name"
# Clients must never start a server of their own behind the test's back.
export JACK_NO_START_SERVER=1
"$@" 9>&-
status=$?
# A failing test may owe its failure to the server (a stalled cycle, a client
# it threw out): show what the server said.
if [ "$status" -ne 0 ] && [ -s "$log" ]; then
  echo "with-jack: the command failed ($status); the JACK server said:" >&2
  tail -n 40 "$log" >&2
fi
exit "$status"

#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb with GLX) and stops it afterwards.
#   scripts/with-xvfb.sh COMMAND [ARGS...]
set -u
fifo=$(mktemp -u -t xvfb.XXXXXX)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 +extension GLX -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  rm -f "$fifo"
}
trap cleanup EXIT INT TERM

read -r -t 20 display <"$fifo" || { echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
"$@"

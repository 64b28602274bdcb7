#!/usr/bin/env bash
# Fails when a file includes from a layer above its own: core/ may include
# only the standard library and core/, ports/ adds RtMidi and RtAudio, and
# only app/ may use wxWidgets.
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
check() {
  local folder=$1 pattern=$2 what=$3
  local hits
  hits=$(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$folder")
  if [ -n "$hits" ]; then
    echo "$folder/ must not include $what:"
    echo "$hits"
    status=1
  fi
}

check core 'wx/|rtmidi/|RtMidi|rtaudio/|RtAudio|ports/|app/|tools/' 'wxWidgets, RtMidi, RtAudio, ports/, app/ or tools/'
check ports 'wx/|app/|tools/' 'wxWidgets, app/ or tools/'
check tools 'wx/|app/' 'wxWidgets or app/'
[ $status -eq 0 ] && echo "layers: every include points downwards"
exit $status

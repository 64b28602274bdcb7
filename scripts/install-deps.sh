#!/usr/bin/env bash
# Installs the Debian packages the editor needs to build, run and test.
# Only missing packages are installed; as a normal user this goes through sudo.
# Nothing the user has is ever removed: apt refuses instead.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config make
  libwxgtk3.2-dev
  librtmidi-dev librtaudio-dev
  # JACK 2 by name: left to itself, apt may meet the RtMidi headers' need
  # with JACK 1 and remove a JACK 2 the user has.
  jackd2 libjack-jackd2-dev
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libfftw3-dev
  clang libclang-rt-dev
  xvfb x11-utils xdotool imagemagick
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks about realtime priority during installation; answer it up front.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections
$SUDO apt-get update -q
if ! $SUDO apt-get install -y -q --no-install-recommends --no-remove "${missing[@]}"; then
  echo "install-deps: apt could not install ${missing[*]} without removing packages you have;" >&2
  echo "  apt's list above names them, and nothing was removed. Where that is JACK 1 (jackd1, libjack0," >&2
  echo "  libjack-dev): the editor's MIDI and audio tests need JACK 2 (jackd2, libjack-jackd2-dev)," >&2
  echo "  which you may install in its place yourself." >&2
  exit 1
fi

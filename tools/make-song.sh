#!/usr/bin/env bash
# Renders the demo's song and the song test fixtures from their scores with songsynth and encodes
# them with lame: 192 kbit/s CBR, 44.1 kHz, joint stereo, LAME/Xing header kept (gapless length),
# no ReplayGain and no ID3 tags, so every run writes the same bytes.
#
#   tools/make-song.sh           build songsynth in build-song/ and write data/kelmo_10.mp3,
#                                tests/fixtures/song/short.mp3 and tests/fixtures/song/garbage.mp3
#   tools/make-song.sh --verify  render everything again into a temporary folder and compare it
#                                byte for byte (cmp) with the files in the tree
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-song"
scores="$root/tools/songsynth"
mode="${1:-write}"
if [[ "$mode" != "write" && "$mode" != "--verify" ]]; then
  echo "usage: tools/make-song.sh [--verify]" >&2
  exit 2
fi

if ! command -v lame >/dev/null; then
  echo "error: lame is not installed; run scripts/install-deps.sh --content" >&2
  exit 1
fi

cmake -S "$scores" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target songsynth -j2 >/dev/null

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# encode WAV MP3: the header lame writes first is a Xing/LAME frame that tells decoders the exact
# encoder delay and padding; never pass -t, which drops it. lame adds ID3 tags only when given
# tag fields, which it never is here; the check below keeps it that way.
encode() {
  lame --quiet --noreplaygain --cbr -b 192 -m j --resample 44.1 "$1" "$2"
  if [[ "$(head -c 3 "$2")" == "ID3" || "$(tail -c 128 "$2" | head -c 3)" == "TAG" ]]; then
    echo "error: $2 carries an ID3 tag" >&2
    exit 1
  fi
}

render() { # SCORE MP3
  "$build/songsynth" "$1" "$tmp/render.wav"
  encode "$tmp/render.wav" "$2"
  rm -f "$tmp/render.wav"
}

# Plain text named .mp3: no byte is 0xFF, so a decoder finds no frame sync anywhere in it.
write_garbage() {
  local line="MOKVART test fixture: this is plain text in a file named .mp3, so no decoder can find an MPEG audio frame in it."
  { echo "$line"; echo "$line"; echo "It exists to test how the demo reacts to a song it cannot decode."; } >"$1"
}

if [[ "$mode" == "--verify" ]]; then
  out="$tmp/out"
  mkdir -p "$out"
else
  out=""
  mkdir -p "$root/data" "$root/tests/fixtures/song"
fi
song="${out:-$root/data}/kelmo_10.mp3"
short="${out:-$root/tests/fixtures/song}/short.mp3"
garbage="${out:-$root/tests/fixtures/song}/garbage.mp3"

render "$scores/kelmo_10.score" "$song"
render "$scores/short_test.score" "$short"
write_garbage "$garbage"

if [[ "$mode" == "--verify" ]]; then
  status=0
  for pair in "$song:data/kelmo_10.mp3" "$short:tests/fixtures/song/short.mp3" \
              "$garbage:tests/fixtures/song/garbage.mp3"; do
    if cmp "${pair%%:*}" "$root/${pair#*:}"; then
      echo "same: ${pair#*:}"
    else
      status=1
    fi
  done
  exit $status
fi
echo "wrote data/kelmo_10.mp3, tests/fixtures/song/short.mp3, tests/fixtures/song/garbage.mp3"

#!/usr/bin/env bash
# Regenerates assets/Sound from our synthesizer: render.sh [BUILD_DIR]
# The effects stay 16-bit 44.1 kHz mono WAV; the music loop becomes OGG Vorbis when oggenc is present,
# else a 22.05 kHz mono WAV to stay small.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/sfx-synth}"
"$root/scripts/build.sh" "$build" Release sfx-synth >/dev/null
synth="$build/tools/sfx-synth/sfx-synth"
out="$root/assets/Sound"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

mkdir -p "$out"
effects=(Tap Move2 Mistake Complete LevelFail)
if command -v oggenc >/dev/null; then
  "$synth" --out "$tmp"
  # Fixed serial number: the same input gives the same file.
  oggenc --quiet --quality 3 --serial 20250101 --discard-comments -o "$tmp/BGM.ogg" "$tmp/BGM.wav"
  rm -f "$out/BGM.wav"
  cp "$tmp/BGM.ogg" "$out/BGM.ogg"
  music="BGM.ogg"
else
  "$synth" --out "$tmp" --music-rate 22050
  rm -f "$out/BGM.ogg"
  cp "$tmp/BGM.wav" "$out/BGM.wav"
  music="BGM.wav"
fi
for name in "${effects[@]}"; do
  cp "$tmp/$name.wav" "$out/$name.wav"
done

{
  echo '{'
  echo '  "effects": {'
  for i in "${!effects[@]}"; do
    sep=","; [ "$i" -eq $((${#effects[@]} - 1)) ] && sep=""
    echo "    \"${effects[$i]}\": \"${effects[$i]}.wav\"$sep"
  done
  echo '  },'
  echo '  "music": {'
  echo "    \"BGM\": \"$music\""
  echo '  }'
  echo '}'
} >"$out/sounds.json"
ls -l "$out"

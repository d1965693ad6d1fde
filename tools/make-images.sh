#!/usr/bin/env bash
# Regenerates every image in data/ from the generators in tools/images/:
# title cards, screen textures, swarm sprite, background layers, colour tables
# and the launcher bitmap. Output is byte-identical from run to run.
# Set MOKVART_DATA_DIR to write somewhere other than data/ (e.g. to compare).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
python="${PYTHON:-/usr/bin/python3}"

if ! "$python" -c "import numpy, PIL" 2>/dev/null; then
  echo "error: $python lacks numpy or PIL; run scripts/install-deps.sh --content" >&2
  exit 1
fi
if [[ ! -f /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf ]]; then
  echo "error: DejaVu fonts missing; run scripts/install-deps.sh (fonts-dejavu-core)" >&2
  exit 1
fi

cd "$here/images"
for script in cards.py screen_textures.py bugs.py backgrounds.py colorlut.py launcher.py; do
  "$python" "$script"
done

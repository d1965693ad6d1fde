#!/usr/bin/env bash
# Installs what is missing, builds, and starts the demo.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
bash scripts/build.sh
# Without any sound card the demo still plays, silently, on SDL's dummy output.
if [[ -z "${SDL_AUDIODRIVER:-}" && ! -e /dev/snd/controlC0 && ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]]; then
  echo "No sound device found: playing without sound."
  export SDL_AUDIODRIVER=dummy
fi
exec ./build/mokvart

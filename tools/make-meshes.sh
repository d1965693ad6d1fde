#!/usr/bin/env bash
# Rebuilds data/meshes/ from the generators in tools/meshes/ and checks every file written.
# Extra arguments go to the generator (e.g. --preview /tmp/meshes to render PNG sheets).
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's interpreter: it is the one that has python3-numpy and python3-pil installed.
PYTHONHASHSEED=0 exec /usr/bin/python3 -B tools/meshes/make_meshes.py "$@"

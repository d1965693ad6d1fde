#!/usr/bin/env bash
# Builds the timeline compiler and regenerates data/sync/ from tools/timeline/mokvart.timeline:
# one trak_NAME.track per track, stale trak_*.track files removed. Output is byte-identical from run
# to run. Set MOKVART_SYNC_DIR to write somewhere other than data/sync/ (e.g. to compare).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${TIMELINE_BUILD_DIR:-build-timeline}
cmake -S tools/timeline -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j 2 >/dev/null
"$build_dir/synctimeline" tools/timeline/mokvart.timeline "${MOKVART_SYNC_DIR:-data/sync}"

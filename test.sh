#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, GL and end-to-end) under a virtual
# X server with the software OpenGL driver and no sound device.
#   ./test.sh --fuzz SECONDS   builds the fuzz targets (clang, build-fuzz/) and runs each for SECONDS
#   ./test.sh --sanitize       the whole suite and a minute of the show under ASan/LSan/UBSan (build-asan/)
#   ./test.sh --tsan           the capture's threads under ThreadSanitizer: writer and child-process
#                              tests, then 80 s of the show captured to MP4 twice (build-tsan/)
set -euo pipefail
cd "$(dirname "$0")"
case "${1:-}" in
--fuzz) shift; exec bash scripts/fuzz.sh "$@" ;;
--sanitize) shift; exec bash scripts/sanitize.sh "$@" ;;
--tsan) shift; exec bash scripts/tsan.sh "$@" ;;
esac
bash scripts/install-deps.sh
# The benchmarks are built (not run) so a change that breaks one is seen here.
bash scripts/build.sh -DMOKVART_BENCH=ON
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# The test programs draw with the GL driver in their own process: they get the huge pages the demo's
# programs ask for themselves (and set GLIBC_TUNABLES explicitly where they test that).
export GLIBC_TUNABLES=${GLIBC_TUNABLES:-glibc.malloc.hugetlb=1}
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --test-dir build --output-on-failure -j 2 "$@"

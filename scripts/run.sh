#!/usr/bin/env bash
# Installs what is needed, builds, writes the demo catalogue beside the program
# and starts it. Needs a display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLORVO_BUILD_TESTS=OFF -DLORVO_BUILD_BENCH=OFF
# One compiler per core; LORVO_JOBS sets another number.
cmake --build build/release -j "${LORVO_JOBS:-$(nproc)}"
exec build/release/bin/lorvo-client

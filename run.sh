#!/usr/bin/env bash
# Builds talvoren and starts it in run/, a working folder seeded with the shipped data.
set -euo pipefail
cd "$(dirname "$0")"

tools/ensure-packages.sh g++ cmake make zlib1g-dev libsdl2-dev libhamlib-dev pkg-config \
  libcairo2-dev scdoc

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release \
  -DTALVOREN_BUILD_TESTS=OFF -DTALVOREN_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target talvoren -j"$(nproc)" >/dev/null

mkdir -p run
for f in location.dat worldmap.dat; do
  if [ -f "data/$f" ] && [ ! -f "run/$f" ]; then
    cp "data/$f" "run/$f"
  fi
done
# The country file behind full-callsign searches; a newer one put in run/ is kept.
if [ ! -f run/cty.dat ]; then
  cp data/sources/cty.dat run/cty.dat
fi
cd run
exec ../build/release/src/talvoren

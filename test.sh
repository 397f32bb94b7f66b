#!/usr/bin/env bash
# Builds everything (program, replay tool, tests, benchmarks) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

tools/ensure-packages.sh g++ cmake make zlib1g-dev libsdl2-dev libgtest-dev libbenchmark-dev \
  tmux xvfb xauth xdotool imagemagick libsixel-bin xterm ncurses-bin libhamlib-dev \
  libhamlib-utils x11-utils evilwm proj-bin pkg-config libcairo2-dev fonts-dejavu-core \
  poppler-utils librsvg2-bin libxml2-utils dpkg-dev file lintian scdoc man-db \
  desktop-file-utils appstream wsjtx jtdx

werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVOREN_WERROR="$werror" >/dev/null
cmake --build build/test -j"$(nproc)"
ctest --test-dir build/test --output-on-failure -j"$(nproc)"

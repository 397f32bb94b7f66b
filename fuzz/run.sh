#!/usr/bin/env bash
# run.sh BUILD SECONDS: runs each loader's fuzz target from BUILD (a build with
# TALVOREN_FUZZ=ON) for SECONDS, starting from the committed seeds. Fails on any crash,
# sanitizer report or input that takes longer than 10 seconds.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
seconds="$2"

# The largest input each loader gives a meaning to, with room beyond it.
declare -A max_len=(
  [location_dat]=41000  # 700 records of 58 bytes
  [homeqth_dat]=128     # one record
  [map_grf]=310000      # eight strips of 38404 bytes
  [worldmap_dat]=65536  # a home station and outline points of 6 bytes
)

for target in location_dat homeqth_dat map_grf worldmap_dat; do
  work="$(mktemp -d)"
  # New inputs go to the copy; the committed seeds stay as they are.
  cp "$here/corpus/$target/"* "$work/"
  echo "fuzzing $target for ${seconds}s"
  "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="${max_len[$target]}" -artifact_prefix="$build/fuzz/${target}-" \
    -print_final_stats=1 "$work" 2>"$build/fuzz/$target.log" || {
    tail -n 60 "$build/fuzz/$target.log"
    exit 1
  }
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/fuzz/$target.log" || true
  rm -rf "$work"
done

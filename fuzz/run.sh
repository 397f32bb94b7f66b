#!/usr/bin/env bash
# run.sh BUILD SECONDS [JOBS]: runs every fuzz target of BUILD (a build with TALVOREN_FUZZ=ON)
# for SECONDS, starting from the committed seeds, JOBS targets at a time (default: one for
# each processor). Fails on any crash, sanitizer report or input that takes longer than 10
# seconds; every target runs to its end either way, so one run names every failure.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
seconds="$2"
jobs="${3:-$(nproc)}"

# The largest input each target gives a meaning to, with room beyond it.
declare -A max_len=(
  [location_dat]=41000    # 700 records of 58 bytes
  [homeqth_dat]=128       # one record
  [map_grf]=310000        # eight strips of 38404 bytes
  [worldmap_dat]=65536    # a home station and outline points of 6 bytes
  [cty_dat]=65536         # many entities; the whole file only repeats their shapes
  [qrb_targets]=1024      # a command line's targets
  [qrb_options]=1024      # a long command line
  [rotator_setting]=1024  # a long setting
  [map_options]=1024      # a long command line
  [cluster_lines]=8192    # a node's greeting and some spots, lines past their bound
  [follow_datagram]=4096  # a session of datagrams, each a few hundred bytes
)
targets=(location_dat homeqth_dat map_grf worldmap_dat cty_dat qrb_targets qrb_options
  rotator_setting map_options cluster_lines follow_datagram)

# New inputs go to copies of the seeds, removed at the end; the committed seeds stay as they
# are. An interrupted run stops the fuzzers it started.
work="$(mktemp -d)"
declare -A running=()  # pid -> target
trap 'for pid in "${!running[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work"' EXIT
failed=()

start() {
  local target="$1"
  mkdir "$work/$target"
  cp "$here/corpus/$target/"* "$work/$target/"
  echo "fuzzing $target for ${seconds}s"
  "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="${max_len[$target]}" -artifact_prefix="$build/fuzz/${target}-" \
    -print_final_stats=1 "$work/$target" >"$build/fuzz/$target.log" 2>&1 &
  running[$!]="$target"
}

# Waits for one fuzzer to end and reports it.
finish() {
  local pid status=0
  wait -n -p pid || status=$?
  local target="${running[$pid]}"
  unset "running[$pid]"
  if ((status != 0)); then
    echo "$target failed (status $status):"
    tail -n 60 "$build/fuzz/$target.log"
    failed+=("$target")
    return
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/fuzz/$target.log" |
    sed "s/^/$target /" || true
}

for target in "${targets[@]}"; do
  while ((${#running[@]} >= jobs)); do
    finish
  done
  start "$target"
done
while ((${#running[@]} > 0)); do
  finish
done
if ((${#failed[@]} > 0)); then
  echo "fuzzing failed: ${failed[*]}"
  exit 1
fi

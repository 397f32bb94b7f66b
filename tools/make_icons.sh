#!/usr/bin/env bash
# make_icons.sh [MAP_PNG]: the desktop icon, cut from the program's own map picture (default
# docs/screenshots/map.png, made by tools/make_screenshots.py): the disc of the map with its
# compass ring, transparent round it, at the sizes desktops look for, into data/icons.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
map=${1:-$root/docs/screenshots/map.png}
# The map's centre is (239, 239) and its compass ring ends at radius 210.
centre=239 radius=211
side=$((2 * radius + 1))
for size in 16 22 24 32 48 64 128 256; do
  out=$root/data/icons/hicolor/${size}x${size}/apps/talvoren.png
  mkdir -p "$(dirname "$out")"
  convert "$map" -crop "${side}x${side}+$((centre - radius))+$((centre - radius))" +repage \
    \( -size "${side}x${side}" xc:black -fill white \
       -draw "circle $radius,$radius $radius,0" \) \
    -alpha off -compose CopyOpacity -composite -filter Lanczos -resize "${size}x${size}" \
    -strip -define png:exclude-chunks=date,time "PNG32:$out"
done
echo "wrote $root/data/icons/hicolor/*/apps/talvoren.png"

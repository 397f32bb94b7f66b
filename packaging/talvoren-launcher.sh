#!/bin/sh
# talvoren: runs Talvoren in ~/TALVOREN, the folder that holds your database, home station and
# map. The first run makes the folder from the installed distribution; later runs never
# overwrite your files.
set -e
dist=/opt/talvoren
home_dir="${HOME:?HOME is not set}/TALVOREN"
if [ ! -d "$home_dir" ]; then
  mkdir -p "$home_dir"
fi
for f in location.dat worldmap.dat cty.dat; do
  if [ ! -e "$home_dir/$f" ]; then
    cp "$dist/$f" "$home_dir/$f"
  fi
done
cd "$home_dir"
exec "$dist/talvoren" "$@"

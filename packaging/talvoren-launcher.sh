#!/bin/sh
# talvoren: runs Talvoren in ~/TALVOREN, the folder that holds your database, home station and
# map. The first run makes the folder from the shipped data; later runs never overwrite your
# files. The package's folders are found from where this command lies (/usr/bin).
set -e
prefix=$(dirname "$(dirname "$(readlink -f "$0")")")
data="$prefix/share/talvoren"
home_dir="${HOME:?HOME is not set}/TALVOREN"
if [ ! -d "$home_dir" ]; then
  mkdir -p "$home_dir"
fi
for f in location.dat worldmap.dat cty.dat; do
  if [ ! -e "$home_dir/$f" ]; then
    cp "$data/$f" "$home_dir/$f"
  fi
done
cd "$home_dir"
exec "$prefix/lib/talvoren/talvoren" "$@"

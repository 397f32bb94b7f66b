#!/bin/sh
# talvoren: runs Talvoren in ~/TALVOREN, the folder that holds your database, home station and
# map. The first run makes the folder from the shipped data; later runs never overwrite your
# files, with one exception: a cty.dat there with a valid version older than the shipped one
# is replaced by the shipped one. The package's folders are found from where this command
# lies (/usr/bin).
set -e
prefix=$(dirname "$(dirname "$(readlink -f "$0")")")
data="$prefix/share/talvoren"
home_dir="${HOME:?HOME is not set}/TALVOREN"

# The release of the cty.dat in a folder as yyyymmdd, read by talvoren-qrb as it reads it;
# nothing for a file without a version or one that does not parse.
cty_release() {
  TALVOREN_HOME="$1" TALVOREN_SHIPPED_DATA=off "$prefix/bin/talvoren-qrb" --version 2>/dev/null |
    sed -n 's/^cty\.dat \([0-9]\{4\}\)-\([0-9][0-9]\)-\([0-9][0-9]\) (.*)$/\1\2\3/p'
}

if [ ! -d "$home_dir" ]; then
  mkdir -p "$home_dir"
fi
for f in location.dat worldmap.dat cty.dat; do
  if [ ! -e "$home_dir/$f" ]; then
    cp "$data/$f" "$home_dir/$f"
  fi
done
mine=$(cty_release "$home_dir")
if [ -n "$mine" ]; then
  shipped=$(cty_release "$data")
  if [ -n "$shipped" ] && [ "$mine" -lt "$shipped" ]; then
    # Whole or not at all: the copy takes the old one's name only once it is complete.
    new="$home_dir/.cty.dat.new"
    rm -f "$new"
    if ! { cp "$data/cty.dat" "$new" && mv -f "$new" "$home_dir/cty.dat"; } 2>/dev/null; then
      rm -f "$new"
    fi
  fi
fi
cd "$home_dir"
exec "$prefix/lib/talvoren/talvoren" "$@"

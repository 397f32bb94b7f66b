#!/usr/bin/env bash
# package_test.sh BUILD_DIR: builds the Debian package, unpacks it into a scratch root and
# checks its files, and that its talvoren command makes ~/TALVOREN from the distribution on
# first use without overwriting the user's files later.
set -euo pipefail
build=$(realpath "$1")
command -v dpkg-deb >/dev/null || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
deb=$(ls "$work"/out/talvoren_*.deb)
dpkg-deb -x "$deb" "$work/root"
for f in opt/talvoren/talvoren opt/talvoren/install opt/talvoren/libtalvoren-window.so \
         opt/talvoren/location.dat opt/talvoren/worldmap.dat opt/talvoren/README \
         opt/talvoren/libtalvoren-rotator.so usr/bin/talvoren usr/bin/talvoren-map; do
  [ -f "$work/root/$f" ] || { echo "missing in the package: /$f"; exit 1; }
done
for f in opt/talvoren/talvoren opt/talvoren/install usr/bin/talvoren usr/bin/talvoren-map; do
  [ -x "$work/root/$f" ] || { echo "not executable: /$f"; exit 1; }
done
# Not piped into grep -q: under pipefail its early exit can fail the test through SIGPIPE.
[ "$(dpkg-deb -f "$deb" Package)" = talvoren ] || { echo "the package is not named talvoren"; exit 1; }
[[ "$(dpkg-deb -f "$deb" Depends)" == *libcairo2* ]] || { echo "the package does not depend on cairo"; exit 1; }

# The command, pointed at the unpacked distribution; without a terminal the program itself
# ends at once, after the folder is made.
sed "s|^dist=/opt/talvoren|dist=$work/root/opt/talvoren|" "$work/root/usr/bin/talvoren" > "$work/cmd"
chmod +x "$work/cmd"
mkdir "$work/home"
HOME="$work/home" "$work/cmd" </dev/null >/dev/null 2>&1 || true
cmp "$work/home/TALVOREN/location.dat" "$work/root/opt/talvoren/location.dat"
cmp "$work/home/TALVOREN/worldmap.dat" "$work/root/opt/talvoren/worldmap.dat"
echo "mine" > "$work/home/TALVOREN/location.dat"
HOME="$work/home" "$work/cmd" </dev/null >/dev/null 2>&1 || true
[ "$(cat "$work/home/TALVOREN/location.dat")" = mine ] || { echo "the user's database was overwritten"; exit 1; }
# The country file comes along, and a newer one the user puts there is kept.
[ -f "$work/root/opt/talvoren/cty.dat" ] || { echo "missing in the package: /opt/talvoren/cty.dat"; exit 1; }
cmp "$work/home/TALVOREN/cty.dat" "$work/root/opt/talvoren/cty.dat"
echo "newer" > "$work/home/TALVOREN/cty.dat"
HOME="$work/home" "$work/cmd" </dev/null >/dev/null 2>&1 || true
[ "$(cat "$work/home/TALVOREN/cty.dat")" = newer ] || { echo "the user's cty.dat was overwritten"; exit 1; }

# The packaged program and the distribution folder's both open their window from the module
# beside them: on SDL's dummy driver the window then waits for a key until the timeout, where
# a missing module ends the program at once.
opens_window() {
  local dir status=0
  dir=$(mktemp -d "$work/run.XXXX")
  cp "$work/root/opt/talvoren/location.dat" "$work/root/opt/talvoren/worldmap.dat" "$dir/"
  (cd "$dir" && TALVOREN_DISPLAY=window SDL_VIDEODRIVER=dummy timeout 3 "$1" \
    </dev/null >"$dir/out" 2>&1) || status=$?
  [ "$status" = 124 ] || { echo "$1 opened no window (status $status)"; cat "$dir/out"; exit 1; }
}
opens_window "$work/root/opt/talvoren/talvoren"
opens_window "$build/distribution/talvoren"
echo "package holds the distribution and its command"

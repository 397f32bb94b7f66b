#!/usr/bin/env bash
# package_test.sh BUILD_DIR: builds the Debian packages as the README says and checks them as
# Debian would: their place under BUILD_DIR/package, the layout, lintian, stripped programs
# and their debug symbols, the manual pages, the desktop entry, its icons and the AppStream
# metainfo; then that the talvoren command makes ~/TALVOREN from the shipped data on first
# use without overwriting the user's files later, and that the programs find their modules.
set -euo pipefail
build=$(realpath "$1")
for tool in dpkg-deb lintian desktop-file-validate appstreamcli man readelf identify python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

# cpack from any folder leaves nothing there: packages and staging go under the build.
mkdir "$work/cwd"
rm -rf "$build/package"
(cd "$work/cwd" && cpack --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
[ -z "$(ls -A "$work/cwd")" ] || fail "cpack left files in its working folder: $(ls -A "$work/cwd")"
deb=$build/package/talvoren_1.5_amd64.deb
ddeb=$build/package/talvoren-dbgsym_1.5_amd64.ddeb
[ -f "$deb" ] && [ -f "$ddeb" ] || fail "no packages in $build/package: $(ls "$build/package")"
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -x "$ddeb" "$work/dbg"
root=$work/root

# The layout: commands on the PATH, the program and its modules private, the data shared.
for f in usr/bin/talvoren usr/bin/talvoren-qrb usr/bin/talvoren-map \
         usr/lib/talvoren/talvoren usr/lib/talvoren/libtalvoren-window.so usr/lib/talvoren/libtalvoren-rotator.so \
         usr/share/talvoren/location.dat usr/share/talvoren/worldmap.dat \
         usr/share/talvoren/cty.dat usr/share/doc/talvoren/copyright \
         usr/share/doc/talvoren/changelog.gz usr/share/doc/talvoren/user-guide.md.gz; do
  [ -f "$root/$f" ] || fail "missing in the package: /$f"
done
for f in usr/bin/talvoren usr/bin/talvoren-qrb usr/bin/talvoren-map usr/lib/talvoren/talvoren; do
  [ -x "$root/$f" ] || fail "not executable: /$f"
done
listing=$(dpkg-deb -c "$deb")
[[ "$listing" != *" ./opt/"* ]] || fail "the package puts files under /opt"
[ ! -e "$root/usr/bin/install" ] || fail "the package puts a command named install on the PATH"
cmp "$root/usr/share/talvoren/location.dat" "$build/distribution/location.dat"
cmp "$root/usr/share/talvoren/cty.dat" "$build/distribution/cty.dat"
[ "$(dpkg-deb -f "$deb" Package)" = talvoren ] || fail "the package is not named talvoren"
[ "$(dpkg-deb -f "$deb" Section)" = hamradio ] || fail "the section is not hamradio"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libhamlib4 libsdl2-2.0-0 libcairo2 fonts-dejavu-core libc6; do
  [[ "$depends, " == *"$lib "* || "$depends, " == *"$lib, "* ]] || fail "Depends lacks $lib: $depends"
done
# No maintainer scripts: installing and removing only adds and takes away the files.
control=$(dpkg-deb -I "$deb")
[[ "$control" != *postinst* && "$control" != *postrm* ]] || fail "maintainer scripts: $control"

# Lintian, the way a Debian developer runs it: no error and no warning.
lintian --pedantic "$deb" "$ddeb" >"$work/lintian" 2>/dev/null || true
if grep -E '^(E|W):' "$work/lintian"; then
  fail "lintian reports the lines above"
fi

# Every program is stripped, and the debug package holds its symbols under its build id.
elves=0
while read -r elf; do
  elves=$((elves + 1))
  sections=$(readelf -S --wide "$elf")
  [[ "$sections" != *.debug_info* && "$sections" != *" .symtab "* ]] || fail "not stripped: $elf"
  id=$(readelf -n "$elf" | sed -n 's/.*Build ID: //p')
  [ -n "$id" ] || fail "no build id: $elf"
  debug=$work/dbg/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  [ -f "$debug" ] || fail "no debug symbols for $elf ($id)"
  [[ "$(readelf -S --wide "$debug" 2>/dev/null)" == *.debug_info* ]] || fail "no debug information in $debug"
done < <(find "$root/usr" -type f -exec sh -c 'head -c4 "$1" | grep -q ELF' _ {} \; -print)
[ "$elves" = 5 ] || fail "expected 5 programs and modules, found $elves"
[ "$(dpkg-deb -f "$ddeb" Depends)" = "talvoren (= 1.5)" ] || fail "the debug package's Depends"

# A manual page for every command on the PATH and for the distribution's installer,
# compressed, each rendering without a complaint from groff.
pages=(talvoren-install)
for cmd in "$root"/usr/bin/*; do pages+=("$(basename "$cmd")"); done
for page in "${pages[@]}"; do
  file=$root/usr/share/man/man1/$page.1.gz
  [ -f "$file" ] || fail "no manual page for $page"
  gzip -t "$file" || fail "$file is not gzip-compressed"
  text=$(MANWIDTH=80 man --warnings -l "$file" 2>"$work/man.err")
  [ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "groff complains about $page"; }
  [[ "$text" == *NAME*"$page - "*SYNOPSIS* ]] || fail "$page's page lacks its NAME: $text"
done
[ "$(find "$root/usr/share/man" -type f | wc -l)" = "${#pages[@]}" ] || fail "stray manual pages"

# The desktop entry: valid, starting the talvoren command, with an icon of the same name at
# every size it is shipped in, each as large as its folder says.
entry=$(ls "$root"/usr/share/applications/*.desktop)
desktop-file-validate "$entry" >"$work/dfv" 2>&1 || { cat "$work/dfv"; fail "invalid desktop entry"; }
if grep -E 'error|warning|hint' "$work/dfv"; then fail "desktop-file-validate warns or hints"; fi
grep -qx 'Exec=talvoren' "$entry" || fail "the desktop entry does not run talvoren"
grep -qx 'Icon=talvoren' "$entry" || fail "the desktop entry's icon is not talvoren"
grep -q '^Categories=.*HamRadio;' "$entry" || fail "the desktop entry is not in HamRadio"
sizes=0
for icon in "$root"/usr/share/icons/hicolor/*/apps/talvoren.png; do
  folder=$(basename "$(dirname "$(dirname "$icon")")")
  [ "$(identify -format '%wx%h' "$icon")" = "$folder" ] || fail "$icon is not $folder"
  sizes=$((sizes + 1))
done
[ "$sizes" -ge 8 ] || fail "icons at $sizes sizes only"
for size in 16x16 32x32 48x48 256x256; do
  [ -f "$root/usr/share/icons/hicolor/$size/apps/talvoren.png" ] || fail "no $size icon"
done
# The metainfo names the entry it launches and a screenshot, and validates.
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/as" 2>&1 ||
  { cat "$work/as"; fail "appstreamcli rejects the metainfo"; }
grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $(basename "$entry")"
grep -q '<screenshot type="default">' "$metainfo" || fail "the metainfo has no screenshot"

# The command from the unpacked package; without a terminal the program itself ends at
# once, after the folder is made.
mkdir "$work/home"
run_command() { HOME="$work/home" "$root/usr/bin/talvoren" </dev/null >/dev/null 2>&1 || true; }
run_command
for f in location.dat worldmap.dat cty.dat; do
  cmp "$work/home/TALVOREN/$f" "$root/usr/share/talvoren/$f"
done
echo "mine" > "$work/home/TALVOREN/location.dat"
echo "newer" > "$work/home/TALVOREN/cty.dat"
run_command
[ "$(cat "$work/home/TALVOREN/location.dat")" = mine ] || fail "the user's database was overwritten"
[ "$(cat "$work/home/TALVOREN/cty.dat")" = newer ] || fail "the user's cty.dat was overwritten"
# The one exception: a cty.dat there with a valid version older than the shipped one
# (=VER20230502) is replaced by it; a newer or equal one, or an older one that does not parse,
# is kept.
shipped_cty=$root/usr/share/talvoren/cty.dat
for case in older:20220101:replaced newer:20240101:kept equal:20230502:kept damaged:20220101:kept; do
  IFS=: read -r what date outcome <<<"$case"
  if [ "$what" = damaged ]; then
    printf 'Testland: 05: 08: NA: 37.60: 91.87\n    =VER%s;\n' "$date" >"$work/theirs"
  else
    sed "s/=VER20230502,/=VER$date,/" "$shipped_cty" >"$work/theirs"
  fi
  cp "$work/theirs" "$work/home/TALVOREN/cty.dat"
  run_command
  if [ "$outcome" = replaced ]; then
    cmp -s "$work/home/TALVOREN/cty.dat" "$shipped_cty" || fail "an $what cty.dat was not replaced"
  else
    cmp -s "$work/home/TALVOREN/cty.dat" "$work/theirs" || fail "the user's $what cty.dat was replaced"
  fi
  [ -z "$(ls -A "$work/home/TALVOREN" | grep -v -x -e location.dat -e worldmap.dat -e cty.dat)" ] ||
    fail "files left in ~/TALVOREN: $(ls -A "$work/home/TALVOREN")"
done

# The commands from the package as a new user runs them: from ~, with the station the program
# keeps in ~/TALVOREN, and in an empty folder with the shipped data.
cp "$root/usr/share/talvoren/location.dat" "$shipped_cty" "$work/home/TALVOREN/"
python3 -c "
import struct, sys
def text(s, n): return s.encode() + b'\0' * (n - len(s))
sys.stdout.buffer.write(text('K7ABC', 7) + text('Seattle', 19) + text('WA', 3) + text('USA', 13) + struct.pack('<dd', 47.6, 122.33))" \
  >"$work/home/TALVOREN/HOMEQTH.DAT"
out=$(cd "$work/home" && HOME="$work/home" "$root/usr/bin/talvoren-qrb" --json JA1ABC) ||
  fail "talvoren-qrb from ~: $out"
[[ "$out" == *'"callsign":"K7ABC"'*'"folder":"'"$work/home/TALVOREN"'","cty_version":"2023-05-02"'* ]] ||
  fail "talvoren-qrb from ~ did not use ~/TALVOREN: $out"
(cd "$work/home" && HOME="$work/home" "$root/usr/bin/talvoren-map" shack.pdf 2>"$work/map.err") ||
  { cat "$work/map.err"; fail "talvoren-map from ~ failed"; }
[ -s "$work/home/shack.pdf" ] && [ ! -s "$work/map.err" ] || fail "talvoren-map from ~: $(cat "$work/map.err")"
mkdir "$work/empty" "$work/fresh"
out=$(cd "$work/empty" && HOME="$work/fresh" "$root/usr/bin/talvoren-qrb" --home CN87 JA1ABC 2>&1) ||
  fail "talvoren-qrb --home CN87 JA1ABC in an empty folder: $out"
[[ "$out" == "JA1ABC = JA1, Tokyo, Japan "* ]] || fail "talvoren-qrb in an empty folder said: $out"
[ "$(HOME="$work/fresh" "$root/usr/bin/talvoren-qrb" --version | sed -n 2p)" = \
  "cty.dat 2023-05-02 ($root/usr/share/talvoren)" ] || fail "talvoren-qrb --version does not name the shipped cty.dat"
left=$(find "$work/empty" "$work/fresh" -mindepth 1)
[ -z "$left" ] || fail "the commands wrote into the folders they read: $left"

# The packaged program and the distribution folder's both open their window from their
# module: on SDL's dummy driver the window then waits for a key until the timeout, where a
# missing module ends the program at once.
opens_window() {
  local dir status=0
  dir=$(mktemp -d "$work/run.XXXX")
  cp "$root/usr/share/talvoren/location.dat" "$root/usr/share/talvoren/worldmap.dat" "$dir/"
  (cd "$dir" && TALVOREN_DISPLAY=window SDL_VIDEODRIVER=dummy timeout 3 "$1" \
    </dev/null >"$dir/out" 2>&1) || status=$?
  [ "$status" = 124 ] || { cat "$dir/out"; fail "$1 opened no window (status $status)"; }
}
opens_window "$root/usr/lib/talvoren/talvoren"
opens_window "$build/distribution/talvoren"
# talvoren-qrb in /usr/bin loads the rotator module from /usr/lib/talvoren: Hamlib itself
# then refuses the made-up model, where a missing module fails to load.
status=0
(cd "$root/usr/share/talvoren" && TALVOREN_ROTATOR="-m 999999" "$root/usr/bin/talvoren-qrb" \
  --home FN42 --turn sp W1 >/dev/null 2>"$work/qrb.err") || status=$?
[ "$status" = 1 ] && grep -q 'no rotator model 999999' "$work/qrb.err" ||
  { cat "$work/qrb.err"; fail "talvoren-qrb did not load its rotator module (status $status)"; }
echo "packages hold the program in Debian's layout, lintian-clean, with pages, entry and icons"

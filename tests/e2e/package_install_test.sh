#!/usr/bin/env bash
# package_install_test.sh BUILD_DIR: installs the Debian package with dpkg into a scratch
# system root that already holds other packages' files and an empty /opt, runs talvoren there
# as an unprivileged user in a fresh home through tmux until its first form, reads its manual
# page with man, then removes and purges the package and checks that the root is exactly as
# it was: nothing the package installed is left, nothing it did not install is gone.
set -euo pipefail
build=$(realpath "$1")
for tool in dpkg dpkg-deb tmux man setpriv; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 77; }
done
[ "$(id -u)" = 0 ] || { echo "installing with dpkg --root needs root"; exit 77; }
work=$(mktemp -d)
sock=$work/tmux/sock
user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
cleanup() {
  "${user[@]}" tmux -S "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$*"; exit 1; }
chmod 755 "$work"
mkdir "$work/tmux"
chown nobody:nogroup "$work/tmux"

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$work/out/talvoren_1.5_amd64.deb

# The scratch root: dpkg's database, an empty /opt that no package owns, and a stand-in for
# the system's own packages, owning the folders the package shares with them and a file in
# each.
root=$work/sys
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers" \
  "$root/opt"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
base=$work/base
mkdir -p "$base/DEBIAN" "$base/usr/bin" "$base/usr/lib/other" "$base/usr/share/man/man1" \
  "$base/usr/share/applications" "$base/usr/share/icons/hicolor/48x48/apps" \
  "$base/usr/share/metainfo" "$base/usr/share/doc/other"
printf 'Package: other\nVersion: 1\nArchitecture: all\nMaintainer: x <x@x.invalid>\nDescription: other\n' \
  > "$base/DEBIAN/control"
for f in usr/bin/other usr/lib/other/other usr/share/man/man1/other.1.gz \
         usr/share/applications/other.desktop usr/share/icons/hicolor/48x48/apps/other.png \
         usr/share/metainfo/other.metainfo.xml usr/share/doc/other/copyright; do
  echo other > "$base/$f"
done
dpkg-deb --root-owner-group -b "$base" "$work/other.deb" >/dev/null
dpkg --root="$root" -i "$work/other.deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg could not install the stand-in package"; }
snapshot() {
  (cd "$root" && find . -path ./var/lib/dpkg -prune -o -printf '%y %m %s %p\n' | sort)
}
snapshot > "$work/before"

# The package needs nothing of the scratch root: its libraries are this machine's.
dpkg --root="$root" --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg could not install the package"; }
[ -x "$root/usr/bin/talvoren" ] || fail "no talvoren command after installing"
snapshot > "$work/installed"
! cmp -s "$work/before" "$work/installed" || fail "installing changed nothing"

# man finds and shows the page of the installed command.
page=$(MANWIDTH=80 man --manpath="$root/usr/share/man" talvoren 2>&1) || fail "man talvoren: $page"
[[ "$page" == *"talvoren - great-circle bearing and distance map"* ]] || fail "man talvoren: $page"

# An unprivileged user with a fresh home starts talvoren in a terminal: the command makes
# ~/TALVOREN and the program asks for the home station. nobody's login shell is nologin, so
# tmux is told which shell runs the command whatever the caller's environment holds.
mkdir "$work/home"
chown nobody:nogroup "$work/home"
"${user[@]}" env SHELL=/bin/sh tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 25 \
  "env -i HOME='$work/home' PATH=/usr/bin:/bin TERM=tmux-256color TALVOREN_DISPLAY=terminal \
   '$root/usr/bin/talvoren'; echo exit=\$?; sleep 60"
form=""
for _ in $(seq 100); do
  form=$("${user[@]}" tmux -S "$sock" capture-pane -p 2>&1) || fail "the terminal closed: $form"
  [[ "$form" == *"Please enter your QTH data."* ]] && break
  sleep 0.1
done
[[ "$form" == *"Please enter your QTH data."* ]] || fail "no home station form: $form"
"${user[@]}" tmux -S "$sock" send-keys Escape
for f in location.dat worldmap.dat cty.dat; do
  [ -f "$work/home/TALVOREN/$f" ] || fail "~/TALVOREN lacks $f"
  [ "$(stat -c %U "$work/home/TALVOREN/$f")" = nobody ] || fail "~/TALVOREN/$f is not the user's"
done
"${user[@]}" tmux -S "$sock" kill-server 2>/dev/null || true

# Removing leaves the root as it was, the empty /opt and the other packages' files included;
# purging too. The user's own folder is theirs and stays.
dpkg --root="$root" -r talvoren >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg could not remove the package"; }
snapshot > "$work/removed"
diff "$work/before" "$work/removed" || fail "removing the package left the root changed"
dpkg --root="$root" -P talvoren >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg could not purge the package"; }
snapshot > "$work/purged"
diff "$work/before" "$work/purged" || fail "purging the package left the root changed"
[ -z "$(find "$root/var/lib/dpkg/info" -name 'talvoren.*')" ] ||
  fail "dpkg keeps files of the purged package"
[[ "$(dpkg --root="$root" -l talvoren 2>&1)" != *"ii  talvoren"* ]] || fail "talvoren still installed"
[ -f "$work/home/TALVOREN/location.dat" ] || fail "removing the package took the user's data"
echo "installed, started as nobody, removed and purged: the root is as it was"

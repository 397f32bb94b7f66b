#!/bin/sh
# mend-packages.sh PACKAGE...: finishes the packages CPack writes, as Debian's own tools would.
# The package has no maintainer scripts of its own: CPack adds ldconfig calls for any library
# under /usr/lib, and its modules are private. The compiler's .comment notes leave the
# programs; the debug package's md5sums name its files by CPack's staging paths, and like
# Debian's debug packages it gets its documentation folder as a link to talvoren's.
set -eu
for deb in "$@"; do
  work=$(mktemp -d)
  dpkg-deb -R "$deb" "$work/pkg"
  rm -f "$work/pkg/DEBIAN/postinst" "$work/pkg/DEBIAN/postrm"
  case $deb in
    *.ddeb)
      mkdir -p "$work/pkg/usr/share/doc"
      ln -s talvoren "$work/pkg/usr/share/doc/talvoren-dbgsym"
      ;;
    *)
      find "$work/pkg/usr/bin" "$work/pkg/usr/lib" -type f | while read -r file; do
        if [ "$(head -c 4 "$file")" = "$(printf '\177ELF')" ]; then
          objcopy --remove-section=.comment "$file"
        fi
      done
      ;;
  esac
  (cd "$work/pkg" && find usr -type f -print0 | sort -z | xargs -0 md5sum > DEBIAN/md5sums)
  dpkg-deb --root-owner-group -b "$work/pkg" "$deb" >/dev/null
  rm -rf "$work"
done

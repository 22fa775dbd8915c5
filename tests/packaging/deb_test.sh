#!/usr/bin/env bash
# Builds the Debian package with CPack and checks what it holds; runs the
# binary taken out of it.
# Usage: deb_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
deb=$(ls "$work"/vorka_*.deb)

info=$(dpkg-deb --info "$deb")
for field in "Package: vorka" "Version: 0.96" "Architecture: " "Maintainer: " \
             "Description: tell which PC archive format a file is in" "Section: utils"; do
  grep -q "^ $field" <<<"$info" || { echo "control lacks: $field" >&2; echo "$info" >&2; exit 1; }
done
grep -q "status that names the verdict" <<<"$info" || { echo "no long description" >&2; exit 1; }

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/bin/vorka ./usr/share/man/man1/vorka.1 ./usr/share/doc/vorka/examples/sort-archives; do
  grep -qx "$path" <<<"$contents" || { echo "package lacks $path" >&2; echo "$contents" >&2; exit 1; }
done

dpkg-deb --extract "$deb" "$work/root"
set +e
(cd "$source" && "$work/root/usr/bin/vorka" samples/demo.zip >/dev/null)
status=$?
set -e
[ "$status" -eq 0 ] || { echo "packaged vorka ended with $status" >&2; exit 1; }
echo "built and checked $(basename "$deb")"

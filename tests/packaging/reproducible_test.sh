#!/usr/bin/env bash
# Builds the Debian package twice as the README does, each time in a fresh
# clone of the last commit, and checks that the two packages are the same
# bytes. The clones lie at paths of different lengths and are built under a
# different umask, time zone and locale; the program must hold neither
# path, and every time stamp in the package must be the last commit's.
# Usage: reproducible_test.sh SOURCE_DIR
set -euo pipefail
source=$1
fail() { echo "$@" >&2; exit 1; }
git -C "$source" rev-parse --verify --quiet HEAD >/dev/null ||
  { echo "not a git checkout: there is no commit to clone"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build() {  # build CLONE UMASK TZ LOCALE
  git clone --quiet "$source" "$1"
  (cd "$1" && umask "$2" &&
     env -u SOURCE_DATE_EPOCH TZ="$3" LC_ALL="$4" cmake --workflow --preset package) \
    >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "the package build in $1 failed"; }
}
first=$work/a
second=$work/second-clone/of/vorka
build "$first" 022 UTC C
build "$second" 002 Pacific/Kiritimati C.UTF-8

first_deb=$(ls "$first"/build/release/vorka_*.deb)
second_deb=$(ls "$second"/build/release/vorka_*.deb)
cmp "$first_deb" "$second_deb" || {
  for deb in "$first_deb" "$second_deb"; do
    dpkg-deb --info "$deb"; dpkg-deb --contents "$deb"
  done >&2
  fail "two builds of the same commit gave different packages"
}

epoch=$(git -C "$source" log -1 --format=%ct)
stamp=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
others=$(dpkg-deb --fsys-tarfile "$first_deb" | TZ=UTC tar -tv --full-time |
           awk -v stamp="$stamp" '$4 " " $5 != stamp')
[ -z "$others" ] || fail "entries not stamped with the last commit's time ($stamp): $others"

dpkg-deb --extract "$first_deb" "$work/root"
for path in "$first" "$second" "$work"; do
  ! grep -rqaF "$path" "$work/root" || fail "the package holds the build path $path"
done
echo "two clones of $(git -C "$source" rev-parse --short HEAD) gave the same $(basename "$first_deb")"

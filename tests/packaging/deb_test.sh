#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it as a distribution
# would: its control fields, what it holds and in which form, that lintian
# finds neither an error nor a warning in it, and that the program taken
# out of it runs.
# Usage: deb_test.sh BUILD_DIR SOURCE_DIR
#          the package of a configured and built tree
#        deb_test.sh --configure SOURCE_DIR CMAKE_ARGUMENT...
#          the package of a new release build with these settings
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$@" >&2; exit 1; }

if [ "$1" = --configure ]; then
  source=$2 build=$work/build
  shift 2
  { cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" && cmake --build "$build"; } \
    >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "the build failed"; }
else
  build=$1 source=$2
  shift 2
fi
# What the package must say, from the settings given.
maintainer="The VORKA authors <vorka-dev@example.org>" homepage=
for argument in "$@"; do
  case $argument in
    -DVORKA_MAINTAINER=*) maintainer=${argument#*=} ;;
    -DVORKA_HOMEPAGE=*)   homepage=${argument#*=} ;;
  esac
done
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cached CMAKE_PROJECT_VERSION)
static=$(cached VORKA_STATIC)

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/out/vorka_*.deb)

# Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
check_field() {  # check_field NAME EXPECTED
  [ "$(field "$1")" = "$2" ] || fail "control field $1: '$(field "$1")', expected '$2'"
}
check_field Package vorka
check_field Version "$version"
check_field Architecture "$(dpkg --print-architecture)"
check_field Maintainer "$maintainer"
check_field Homepage "$homepage"
check_field Section utils
check_field Priority optional
description=$(field Description)
[ "$(head -n 1 <<<"$description")" = "tell which PC archive format a file is in" ] ||
  fail "the synopsis: $description"
grep -q "^ .*status that names the verdict" <<<"$description" || fail "no long description: $description"
grep -q "^ vorka-scan, " <<<"$description" || fail "the description names no vorka-scan: $description"
if [ "$static" = ON ]; then
  check_field Depends ""
else
  grep -q "libc6" <<<"$(field Depends)" || fail "a dynamically linked package without Depends: libc6"
fi

# What it holds, by its file list (dpkg-deb -c): both programs, their
# manual pages, vorka-scan's bash completion where bash-completion looks for
# it, and the documentation, each with its mode.
listing=$(dpkg-deb -c "$deb" | awk '{ print $1, $6 }')
required=("-rwxr-xr-x bin/vorka" "-rwxr-xr-x bin/vorka-scan"
          "-rw-r--r-- share/bash-completion/completions/vorka-scan"
          "-rw-r--r-- share/man/man1/vorka.1.gz" "-rw-r--r-- share/man/man1/vorka-scan.1.gz"
          "-rw-r--r-- share/doc/vorka/copyright" "-rw-r--r-- share/doc/vorka/changelog.gz"
          "-rwxr-xr-x share/doc/vorka/examples/sort-archives")
[ "$static" = ON ] && required+=("-rw-r--r-- share/lintian/overrides/vorka")
for entry in "${required[@]}"; do
  grep -qxF -e "${entry% *} ./usr/${entry#* }" <<<"$listing" ||
    fail "the package lacks /usr/${entry#* } as ${entry% *}: $listing"
done
dpkg-deb --extract "$deb" "$work/root"
root=$work/root/usr
cmp -s "$root/share/bash-completion/completions/vorka-scan" "$source/completion/vorka-scan" ||
  fail "the package's bash completion is not completion/vorka-scan"
[ "$static" = ON ] || [ ! -e "$root/share/lintian/overrides/vorka" ] ||
  fail "a dynamically linked package with the static program's lintian overrides"

# Manual pages and the changelog, compressed with gzip -9n (no name, no
# time: the same bytes from every build); every page in doc/ is installed.
same_compressed() {  # same_compressed ORIGINAL PACKAGED
  gzip -9n -c "$1" | cmp -s - "$2" || fail "$2 is not $1 compressed with gzip -9n"
}
for page in "$source"/doc/*.[1-9]; do
  name=${page##*/}
  same_compressed "$page" "$root/share/man/man${name##*.}/$name.gz"
done
uncompressed=$(find "$root/share/man" -type f ! -name '*.gz')
[ -z "$uncompressed" ] || fail "uncompressed manual pages: $uncompressed"
same_compressed "$source/packaging/debian/changelog" "$root/share/doc/vorka/changelog.gz"
newest=$(zcat "$root/share/doc/vorka/changelog.gz" | head -n 1)
[[ $newest == "vorka ($version) "* ]] || fail "the changelog's newest entry is not $version: $newest"

# The copyright file is machine-readable and carries the licence of LICENSE.
copyright=$root/share/doc/vorka/copyright
head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "the copyright file is not in the machine-readable format"
words() { sed -n '/Permission is hereby granted/,$p' | sed -e 's/^ *//' -e 's/^\.$//' | tr -s ' \n' '  '; }
[ "$(words <"$copyright")" = "$(words <"$source/LICENSE")" ] ||
  fail "the licence text of the copyright file differs from LICENSE"

# The program is stripped, .comment included.
sections=$(readelf -S -W "$root/bin/vorka")
! grep -qE ' \.(comment|symtab|debug_info) ' <<<"$sections" ||
  fail "the packaged program keeps sections a stripped program drops: $sections"

# lintian: no error, no warning, and no override that is no longer needed.
command -v lintian >/dev/null || fail "lintian is not installed"
as_root=()
[ "$(id -u)" -ne 0 ] || as_root=(--allow-root)
set +e
report=$(lintian "${as_root[@]}" --display-info --fail-on error,warning "$deb" 2>&1)
status=$?
set -e
[ "$status" -eq 0 ] || fail "lintian ($status): $report"
! grep -q unused-override <<<"$report" || fail "lintian: $report"

set +e
(cd "$source" && "$root/bin/vorka" samples/demo.zip >/dev/null)
status=$?
set -e
[ "$status" -eq 0 ] || fail "the packaged vorka ended with $status"
echo "built and checked $(basename "$deb")${report:+; lintian notes: $report}"

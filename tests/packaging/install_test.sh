#!/usr/bin/env bash
# Installs a build into a new prefix as the README does (stripped) and runs
# the installed program; checks that every installed manual page is
# compressed and reads without a complaint from groff, mandoc and lexgrog.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "$@" >&2; exit 1; }

cmake --install "$build" --strip --prefix "$prefix" >/dev/null
test -x "$prefix/bin/vorka"
test -x "$prefix/bin/vorka-scan"
cmp -s "$prefix/share/bash-completion/completions/vorka-scan" "$source/completion/vorka-scan" ||
  fail "share/bash-completion/completions/vorka-scan is not vorka-scan's bash completion"
test -x "$prefix/share/doc/vorka/examples/sort-archives"
cmp -s "$prefix/share/doc/vorka/copyright" "$source/packaging/debian/copyright" ||
  fail "share/doc/vorka/copyright is not the project's copyright file"
zcat "$prefix/share/doc/vorka/changelog.gz" | cmp -s - "$source/packaging/debian/changelog" ||
  fail "share/doc/vorka/changelog.gz is not the project's changelog"
! readelf -S -W "$prefix/bin/vorka" | grep -qE ' \.(comment|symtab) ' ||
  fail "a stripped install keeps .comment or the symbol table"

set +e
output=$(cd "$source" && "$prefix/bin/vorka" samples/demo.zip)
status=$?
set -e
[ "$status" -eq 0 ] || fail "installed vorka ended with $status"
[ "$output" = $'PkZip 2.00 Or higher .ZIP\'ed SAMPLES/DEMO.ZIP\r' ] ||
  fail "installed vorka printed: $output"

for page in "$source"/doc/*.[1-9]; do
  name=${page##*/}
  installed=$prefix/share/man/man${name##*.}/$name.gz
  [ -f "$installed" ] || fail "not installed: $installed"
  [ ! -e "${installed%.gz}" ] || fail "installed uncompressed as well: ${installed%.gz}"
  warnings=$(zcat "$installed" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "groff on $name: $warnings"
  warnings=$(zcat "$installed" | mandoc -Tlint -W style 2>&1) || fail "mandoc on $name: $warnings"
  [ -z "$warnings" ] || fail "mandoc on $name: $warnings"
  whatis=$(lexgrog "$installed" 2>&1) || fail "lexgrog on $name: $whatis"
  grep -q ": \"${name%.*} - " <<<"$whatis" || fail "lexgrog on $name: $whatis"
  MANWIDTH=80 man -l "$installed" 2>/dev/null | grep -q "EXIT STATUS" ||
    fail "man shows no EXIT STATUS section in $name"
done
echo "installed and ran vorka from $prefix"

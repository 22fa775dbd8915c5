#!/usr/bin/env bash
# Installs a build into a new prefix and runs the installed program; checks
# that the manual page renders without a warning.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/vorka"
test -f "$prefix/share/man/man1/vorka.1"
test -x "$prefix/share/doc/vorka/examples/sort-archives"

set +e
output=$(cd "$source" && "$prefix/bin/vorka" samples/demo.zip)
status=$?
set -e
[ "$status" -eq 0 ] || { echo "installed vorka ended with $status" >&2; exit 1; }
[ "$output" = $'PkZip 2.00 Or higher .ZIP\'ed SAMPLES/DEMO.ZIP\r' ] ||
  { echo "installed vorka printed: $output" >&2; exit 1; }

warnings=$(groff -man -ww -z "$prefix/share/man/man1/vorka.1" 2>&1)
[ -z "$warnings" ] || { echo "the manual page: $warnings" >&2; exit 1; }
MANWIDTH=80 man -l "$prefix/share/man/man1/vorka.1" 2>/dev/null | grep -q "EXIT STATUS"
echo "installed and ran vorka from $prefix"

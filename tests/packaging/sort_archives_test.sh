#!/usr/bin/env bash
# The sorting script of the manual page on the real archives among the test
# fixtures: each lands in its format's folder, names with spaces included,
# and nothing is lost or overwritten.
# Usage: sort_archives_test.sh VORKA SOURCE_DIR
set -euo pipefail
vorka=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fixtures=$source/tests/fixtures

cp "$fixtures"/*.zip "$fixtures"/*.arj "$fixtures"/*.arc "$fixtures"/*.lzh "$work/"
cp "$fixtures/words.arj" "$work/my old archive.arj"
printf 'plain text\n' > "$work/notes"
printf 'x' > "$work/backup.tar.gz"   # refused by the name check: left in place
printf 'x' > "$work/red"$'\e'"[31m.zip"  # refused too, its name an escape sequence
mkdir -p "$work/zip"
printf 'already sorted\n' > "$work/zip/stored.zip"   # must not be overwritten
before=$(cd "$work" && find . -type f | wc -l)

set +e
(cd "$work" && VORKA=$vorka "$source/examples/sort-archives") 2> "$work.err"
status=$?
set -e
# Its messages name the refused files quoted, no control byte raw.
if LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$work.err"; then
  echo "sort-archives wrote a control byte: $(od -c "$work.err")" >&2; exit 1
fi
grep -qF "cannot examine: \$'red\E[31m.zip'" "$work.err" ||
  { echo "sort-archives said: $(cat "$work.err")" >&2; exit 1; }
rm -f "$work.err"
[ "$status" -eq 1 ] || { echo "sort-archives ended with $status, expected 1" >&2; exit 1; }

expect() {  # expect PATH [SAME-AS]
  [ -f "$work/$1" ] || { echo "missing: $1" >&2; (cd "$work" && find . -type f) >&2; exit 1; }
  [ $# -lt 2 ] || cmp -s "$work/$1" "$2" || { echo "changed: $1" >&2; exit 1; }
}
expect zip/deflated.zip "$fixtures/deflated.zip"
expect zip/piped.zip "$fixtures/piped.zip"
expect stored.zip "$fixtures/stored.zip"          # its place in zip/ was taken
grep -q "already sorted" "$work/zip/stored.zip"
expect arj/words.arj "$fixtures/words.arj"
expect "arj/my old archive.arj" "$fixtures/words.arj"
expect arc/words.arc "$fixtures/words.arc"
expect unknown/short.arc "$fixtures/short.arc"
expect lzh/words.lzh "$fixtures/words.lzh"
expect unknown/notes
expect backup.tar.gz
expect "red"$'\e'"[31m.zip"
after=$(cd "$work" && find . -type f | wc -l)
[ "$before" -eq "$after" ] || { echo "files before: $before, after: $after" >&2; exit 1; }
echo "sorted $after files"

#!/usr/bin/env bash
# Every C and C++ source of the project is as clang-format writes it with
# the project's .clang-format: prints each file that differs, with what
# clang-format would change, and fails.
set -euo pipefail
source_dir=${1:?usage: format_test.sh SOURCE_DIR}
cd "$source_dir"
formatter=$(command -v clang-format || true)
[ -n "$formatter" ] || { echo "format: clang-format is not installed" >&2; exit 1; }
differ=0
while IFS= read -r -d '' file; do
  if ! "$formatter" --dry-run -Werror "$file" 2> /dev/null; then
    echo "format: $file differs from clang-format's form:"
    "$formatter" "$file" | diff -u "$file" - | head -20 || true
    differ=1
  fi
done < <(git ls-files -z -- '*.c' '*.cpp' '*.h')
exit "$differ"

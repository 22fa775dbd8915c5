#!/usr/bin/env bash
# The parts of src/ include downward only: the system seam nothing of the
# rest; the threads' helpers (threads) only themselves; the text facts
# only themselves; the formats (pure parsing of the bytes) only themselves;
# the failures the formats and the seam; the name rules the failures, the
# formats, the seam and the text facts; the examination all of those; each
# front end (vorka, vorka-scan) the examination and everything under it,
# and itself, never the other. Within vorka-scan the same holds
# for its three concerns: what goes out (scan/output) includes none of the
# others, the engine (scan/engine) what goes out, where the names come from
# (scan/names) the engine and what goes out; the run, at the top of
# scan/, all three. Beneath the three, the record of a name (scan/record),
# which each of them uses, includes none of them. Prints each include that breaks the rule and fails.
set -euo pipefail
source_dir=${1:?usage: layout_test.sh SOURCE_DIR}
cd "$source_dir/src"

below_scan="examine rules failures formats threads system text"
declare -A allowed=(
  [system]="system"
  [threads]="threads"
  [text]="text"
  [formats]="formats"
  [failures]="failures formats system"
  [rules]="rules failures formats system text"
  [examine]="examine rules failures formats system text"
  [vorka]="vorka $below_scan"
  [scan]="scan scan/names scan/engine scan/output scan/record $below_scan"
  [scan/names]="scan/names scan/engine scan/output scan/record $below_scan"
  [scan/engine]="scan/engine scan/output scan/record $below_scan"
  [scan/output]="scan/output scan/record $below_scan"
  [scan/record]="scan/record $below_scan"
)

broken=0
for part in "${!allowed[@]}"; do
  while IFS= read -r line; do
    file=${line%%:*}
    included=${line#*#include \"}
    included=${included%%\"*}
    folder=${included%/*}
    if [[ " ${allowed[$part]} " != *" $folder "* ]]; then
      echo "layout: $file includes $included (the part $part may include: ${allowed[$part]})"
      broken=1
    fi
  done < <(find "$part" -maxdepth 1 -type f -exec grep -H '#include "[^"]*/' {} + || true)
done
# Every folder of src/ is one of the parts above, and so is every folder
# within them.
while IFS= read -r folder; do
  folder=${folder#./}
  if [[ -z "${allowed[$folder]+set}" ]]; then
    echo "layout: src/$folder is no part of the layout"
    broken=1
  fi
done < <(find . -mindepth 1 -type d)
exit "$broken"

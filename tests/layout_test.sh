#!/usr/bin/env bash
# The parts of src/ include downward only: the system seam nothing of the
# rest; the text facts only themselves; the examination core the seam and
# the text facts; each front end (vorka, vorka-scan) the core, the seam, the
# text facts and itself, never the other. Prints each include that breaks
# the rule and fails.
set -euo pipefail
source_dir=${1:?usage: layout_test.sh SOURCE_DIR}
cd "$source_dir/src"

declare -A allowed=(
  [system]="system"
  [text]="text"
  [examine]="examine system text"
  [vorka]="vorka examine system text"
  [scan]="scan examine system text"
)

broken=0
for part in "${!allowed[@]}"; do
  while IFS= read -r line; do
    file=${line%%:*}
    included=${line#*#include \"}
    included=${included%%\"*}
    folder=${included%%/*}
    if [[ " ${allowed[$part]} " != *" $folder "* ]]; then
      echo "layout: $file includes $included (the part $part may include: ${allowed[$part]})"
      broken=1
    fi
  done < <(grep -H '#include "[^"]*/' "$part"/* || true)
done
# Every folder of src/ is one of the parts above.
for folder in */; do
  folder=${folder%/}
  if [[ -z "${allowed[$folder]+set}" ]]; then
    echo "layout: src/$folder is no part of the layout"
    broken=1
  fi
done
exit "$broken"

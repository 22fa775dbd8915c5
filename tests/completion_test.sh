#!/usr/bin/env bash
# The bash completion of vorka-scan: each row a command line with the word
# being completed last, and what the completion offers for it (nothing:
# bash's own completion of file names). The long options it offers are
# those that vorka-scan --help lists.
# Usage: completion_test.sh VORKA_SCAN COMPLETION_FILE
set -euo pipefail
scan=$1 completion=$2
fail() { echo "$@" >&2; exit 1; }

# shellcheck source=/dev/null
source "$completion"
[ "$(complete -p vorka-scan)" = "complete -o bashdefault -o default -F _vorka_scan vorka-scan" ] ||
  fail "vorka-scan is not completed by _vorka_scan, falling back on file names: $(complete -p vorka-scan)"

offered() {  # offered WORD...: what the completion offers for the last word
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vorka_scan
  echo "${COMPREPLY[*]}"
}

# The options of --help: "  -0, --null ...", "      --json ...".
helped=$("$scan" --help | grep -oE '^ +(-., )?--[a-z-]+(=)?' | sed -E 's/^ +(-., )?//' | tr '\n' ' ')
short=$("$scan" --help | grep -oE '^ +-[^-],' | tr -d ' ,' | tr '\n' ' ')
check() {  # check EXPECTED WORD...
  local expected=$1
  shift
  local got
  got=$(offered "$@")
  [ "$got" = "$expected" ] || fail "completing '$*': '$got', expected '$expected'"
}
check "${helped% }"                                              vorka-scan --
check "--posix-names"                                            vorka-scan --po
check "--no-progress --no-config"                                vorka-scan --no
check "--files-from="                                            vorka-scan a --files
check "$short${helped% }"                                       vorka-scan -
check "1 2 4 8 16 32 64 128 256"                                 vorka-scan -j ""
check "1 16 128"                                                 vorka-scan --jobs = 1
check "1 2 4 8 16 32 64 128 256"                                 vorka-scan --jo ""
# --j is --jobs or --json: vorka-scan refuses it as ambiguous, so no value
# of -j is offered after it, and both options are offered for it.
check ""                                                         vorka-scan --j ""
check "--jobs= --json"                                           vorka-scan --j
check "arj arc6 arc archive ar"                                  vorka-scan --only = ar
check "ARJ,zip ARJ,zip1 ARJ,zip2"                                vorka-scan --only ARJ,ZiP
check "zip,zip zip,zip1 zip,zip2"                                vorka-scan --onl zip,zi
every_kind="zip zip1 zip2 lzh arj pka arc6 arc unknown missing error usage archive compressed 7z rar"
every_kind+=" rar5 zoo ace ha cab zpaq wim tar cpio ar iso9660 stuffit lzx dms lbr macbinary shar gzip"
every_kind+=" bzip2 xz lzma lzip lzop lz4 zstd compress szdd rzip lrzip dact uuencode binhex"
check "$every_kind"                                              vorka-scan --only ""
check "damaged"                                                  vorka-scan --tes --only dam
check "zip,intact"                                               vorka-scan --test --only zip,in
check ""                                                         vorka-scan --only dam
check ""                                                         vorka-scan -f ""
check ""                                                         vorka-scan --fil = ""
check ""                                                         vorka-scan ""
check ""                                                         vorka-scan -r na
check ""                                                         vorka-scan -- --po
echo "the completion offers every option of --help and the values of -j and --only"

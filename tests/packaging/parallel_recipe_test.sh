#!/usr/bin/env bash
# The README's recipe for more than one machine, run with GNU parallel on
# this one (-S :, parallel's login without ssh) over a tree of 20,000 files
# whose names hold newlines, tabs, backslashes, leading dashes and bytes
# that are not UTF-8: the list, cut into pieces after NULs (between names)
# and examined by several vorka-scan processes, gives byte for byte the
# records of one vorka-scan process, in the -0 form and in JSON Lines. The
# recipe that cuts after newlines gives other records, and is checked to,
# so that this test is known to tell the two apart.
# Usage: parallel_recipe_test.sh VORKA_SCAN SOURCE_DIR
set -euo pipefail
scan=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$@" >&2; exit 1; }
command -v parallel >/dev/null || fail "GNU parallel is not installed (Debian package parallel)"

# GNU parallel keeps its state under $PARALLEL_HOME (~/.parallel by
# default) and its buffered output under $TMPDIR: both go into the work
# directory, so that the home directory is never written and no setting of
# the user's changes the run. ssh is made to fail, so that the run shows
# that -S : needs none.
export PARALLEL_HOME=$work/parallel-home TMPDIR=$work/tmp PARALLEL_SSH=false
unset PARALLEL
mkdir "$TMPDIR"

# The tree: every name form in every directory form, each file holding the
# first 45 bytes of one of the real archives (or a text, or nothing), so
# that the records hold every kind of verdict as well as refused names.
tree=$work/tree
contents=()
for fixture in deflated.zip stored.zip words.arj words.arc short.arc words.lzh; do
  # As printf's octal escapes: " 120 113 003" becomes "\120\113\003".
  contents+=("$(od -An -v -to1 -N45 "$source/tests/fixtures/$fixture" | tr -d '\n' | tr ' ' '\\')")
done
contents+=('plain text\n' '')
directories=(plain $'line\nfeed' $'tab\tstop' 'back\slash' '-dash' $'not\xffutf8' 'sp ace'
             $'\xc3\xa9t\xc3\xa9' 'two.dots.dir' '--json')
# Name forms: before and after the number.
prefixes=(a $'nl\n' $'tab\t' 'b\' - -- -r $'\xfe' $'lat\xe9' ' lead' $'\xe2\x80\xaerlo' x.y. '')
suffixes=(.zip .arj '' $'\n' .lzh '\' ' ' .arc $'\t' .txt $'\xc3')
per_directory=2000
for directory in "${directories[@]}"; do
  mkdir -p -- "$tree/$directory"
  for ((i = 0; i < per_directory; i++)); do
    name=${prefixes[i % ${#prefixes[@]}]}$i${suffixes[i % ${#suffixes[@]}]}
    printf "${contents[i % ${#contents[@]}]}" > "$tree/$directory/$name"
  done
done
list=$work/list0
find "$tree" -type f -print0 > "$list"
# Two names that are not there, for a missing verdict among the records.
printf '%s\0' "$tree/plain/gone.zip" $'/nowhere/new\nline' >> "$list"
names=$(tr -cd '\0' < "$list" | wc -c)
[ "$names" -ge 20002 ] || fail "the tree has $names names, expected at least 20,002"

# One process over the whole list.
"$scan" -0 -f - < "$list" > "$work/one0" || [ $? -eq 1 ] || fail "vorka-scan -0 failed"
"$scan" -0 --json -f - < "$list" > "$work/one.json" || [ $? -eq 1 ] || fail "vorka-scan --json failed"
records=$(tr -cd '\0' < "$work/one0" | wc -c)
[ "$records" -eq "$names" ] || fail "one process wrote $records records for $names names"
for format in zip2 zip1 arj arc6 lzh unknown missing error-64; do
  grep -q "\"format\":\"$format\"" "$work/one.json" || fail "no $format record among the records"
done
grep -q '"name_base64"' "$work/one.json" || fail "no name that is not UTF-8 among the records"

# The recipe, as the README gives it, with this machine as its only host
# (-S :), four jobs at once and blocks small enough for many pieces.
recipe=(--pipe --recend '\0' -k)
run_parallel() {  # run_parallel OUTPUT PARALLEL_ARGUMENT...
  local output=$1 status=0
  shift
  # Its exit status counts the pieces whose vorka-scan ended with a status
  # other than 0 (here 1, for the refused names each piece holds), up to
  # 101; 255 is a failure of its own.
  parallel --will-cite --joblog "$output.log" "$@" < "$list" > "$output" || status=$?
  [ "$status" -le 101 ] || fail "parallel ended with $status"
}
for form in 0 json; do
  case $form in
    0)    options=(-0 -f -) one=$work/one0 ;;
    json) options=(-0 --json -f -) one=$work/one.json ;;
  esac
  run_parallel "$work/par.$form" "${recipe[@]}" --block 10k -j 4 -S : "$scan" "${options[@]}"
  pieces=$(($(wc -l < "$work/par.$form.log") - 1))
  [ "$pieces" -ge 50 ] || fail "$form: the list went to $pieces pieces, expected at least 50"
  # Every piece ended with 0 or 1: a list read and records written in full.
  awk -F '\t' 'NR > 1 && $7 != 0 && $7 != 1 { bad = 1 } END { exit bad }' "$work/par.$form.log" ||
    fail "$form: a piece ended with a status other than 0 or 1: $(cat "$work/par.$form.log")"
  cmp "$work/par.$form" "$one" ||
    fail "$form: the records of the pieces are not those of one process"
done

# Cut after newlines, as --pipe does whatever parallel's own -0 says, a
# name holding a newline is split in two, and each half gets a record of its
# own.
run_parallel "$work/lines0" -0 --pipe -k --block 10k -j 4 -S : "$scan" -0 -f -
! cmp -s "$work/lines0" "$work/one0" || fail "the list cut at newlines gave the same records"
cut=$(tr -cd '\0' < "$work/lines0" | wc -c)
[ "$cut" -gt "$records" ] ||
  fail "the list cut at newlines gave $cut records for $records names, expected more"
echo "$names names: the same records from $pieces pieces as from one process;" \
     "cut at newlines, $cut records"

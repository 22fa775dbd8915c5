#!/usr/bin/env bash
# The README's recipes for more than one machine, as the README writes them
# (the blocks after "<!-- recipe: parallel-here -->", "parallel-hosts" and
# "parallel-json"), run with GNU parallel over a tree of 20,000 files whose
# names hold newlines, tabs, backslashes, leading dashes and bytes that are
# not UTF-8: the list, cut into pieces after NULs (between names) and
# examined by several vorka-scan processes, gives byte for byte the records
# of one vorka-scan process, in the -0 form and in JSON Lines. vorka-scan is
# installed as the README installs it, under the home directory's .local;
# host1 and host2 are reached through a stand-in for ssh that runs the
# remote command on this machine with the PATH of a login that runs a
# command, which lacks ~/.local/bin, so that a recipe that counts on the
# PATH there fails. The recipe that cuts after newlines gives other
# records, and is checked to, so that this test is known to tell the two
# apart.
# Usage: parallel_recipe_test.sh VORKA_SCAN SOURCE_DIR
set -euo pipefail
scan=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$@" >&2; exit 1; }
command -v parallel >/dev/null || fail "GNU parallel is not installed (Debian package parallel)"
command -v jq >/dev/null || fail "jq is not installed"

# GNU parallel keeps its state under $PARALLEL_HOME (~/.parallel by
# default) and its buffered output under $TMPDIR: both go into the work
# directory, so that the home directory is never written and no setting of
# the user's changes the run. ssh is made to fail, so that a run with -S :
# alone shows that it needs none; the recipes for other hosts get the
# stand-in for ssh below.
export PARALLEL_HOME=$work/parallel-home TMPDIR=$work/tmp PARALLEL_SSH=false
unset PARALLEL
mkdir "$TMPDIR"

# The text of the README's recipe NAME.
recipe() {
  local text
  text=$(awk -v mark="<!-- recipe: $1 -->" '
    $0 == mark { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$source/README.md")
  [ -n "$text" ] || fail "the README has no recipe $1"
  printf '%s\n' "$text"
}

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

# vorka-scan installed in a home directory of the work directory, its
# bin on the PATH here, as a login shell puts ~/.local/bin there.
home=$work/home
mkdir -p "$home/.local/bin"
cp "$scan" "$home/.local/bin/vorka-scan"
# The PATH of an ssh login that runs a command: the system's default,
# without any directory that holds a vorka-scan of its own.
remote_path=
for directory in /usr/local/bin /usr/bin /bin; do
  [ -e "$directory/vorka-scan" ] || remote_path+=${remote_path:+:}$directory
done
# ssh to any host: its options and the host left out, the command run as a
# login runs it, from the home directory, with that PATH and nothing else
# of this environment.
cat > "$work/ssh" <<EOF
#!/bin/sh
while [ \$# -gt 0 ]; do case \$1 in -*) shift ;; *) shift; break ;; esac; done
[ "\$1" = -- ] && shift
cd "$home" || exit 255
exec env -i HOME="$home" SHELL=/bin/sh PATH="$remote_path" TMPDIR="$TMPDIR" sh -c "\$*"
EOF
chmod +x "$work/ssh"

# Runs the README's recipe NAME in a directory of its own, $run, that holds
# the list as list0, with this machine's vorka-scan under $home/.local, the
# remote hosts through the stand-in for ssh, and pieces of 10k (for many
# pieces of the list) with four jobs on each host, each piece in the job
# log $run/log.
run_recipe() {
  run=$work/run-$1
  mkdir -p "$run"
  cp "$list" "$run/list0"
  local text status=0
  text=$(recipe "$1" | sed -e "s|find /archive |find \"$tree\" |" \
    -e "s|--block 1M|--will-cite --block 10k -j 4 --joblog \"$run/log\"|")
  (cd "$run" && HOME=$home PATH=$home/.local/bin:$PATH PARALLEL_SSH=$work/ssh \
    timeout 120 bash -c "$text" > "$run/out" 2> "$run/err") || status=$?
  [ "$status" -ne 124 ] || fail "recipe $1 ran for two minutes"
  recipe_status=$status
  pieces=$(($(wc -l < "$run/log") - 1))
  [ "$pieces" -ge 50 ] || fail "$1: the list went to $pieces pieces, expected at least 50"
  # Every piece ended with 0 or 1: a list read and records written in full.
  awk -F '\t' 'NR > 1 && $7 != 0 && $7 != 1 { bad = 1 } END { exit bad }' "$run/log" ||
    fail "$1: a piece ended with a status other than 0 or 1: $(cat "$run/log" "$run/err")"
}

# On this machine alone, the recipe's own check: the records of one process
# over the list the recipe makes.
run_recipe parallel-here
[ "$recipe_status" -eq 0 ] ||
  fail "parallel-here: the records of the pieces are not those of one process: $(cat "$run/err")"
# On host1, host2 and this machine, in both forms: each host examined
# pieces, and the records are those of one process.
for name in parallel-hosts parallel-json; do
  run_recipe "$name"
  for host in host1 host2 :; do
    awk -F '\t' -v host="$host" '$2 == host { found = 1 } END { exit !found }' "$run/log" ||
      fail "$name: no piece went to $host: $(cat "$run/log")"
  done
  case $name in
    parallel-hosts) cmp "$run/records0" "$work/one0" ;;
    parallel-json) cmp "$run/records.jsonl" "$work/one.json" ;;
  esac || fail "$name: the records of the pieces are not those of one process: $(cat "$run/err")"
done
# The JSON recipe's reading of its records: the names that failed, then a
# count of the formats, as of one process.
[ "$(cat "$run/out")" = "$(jq -r 'select(.status == 255) | .name' "$work/one.json"
                           jq -r .format "$work/one.json" | sort | uniq -c)" ] ||
  fail "parallel-json: the names that failed and the count are not those of one process"

# Cut after newlines, as --pipe does whatever parallel's own -0 says, a
# name holding a newline is split in two, and each half gets a record of its
# own.
run_parallel() {  # run_parallel OUTPUT PARALLEL_ARGUMENT...
  local output=$1 status=0
  shift
  # Its exit status counts the pieces whose vorka-scan ended with a status
  # other than 0 (here 1, for the refused names each piece holds), up to
  # 101; 255 is a failure of its own.
  parallel --will-cite "$@" < "$list" > "$output" || status=$?
  [ "$status" -le 101 ] || fail "parallel ended with $status"
}
run_parallel "$work/lines0" -0 --pipe -k --block 10k -j 4 -S : "$scan" -0 -f -
! cmp -s "$work/lines0" "$work/one0" || fail "the list cut at newlines gave the same records"
cut=$(tr -cd '\0' < "$work/lines0" | wc -c)
[ "$cut" -gt "$records" ] ||
  fail "the list cut at newlines gave $cut records for $records names, expected more"
echo "$names names: the same records from $pieces pieces as from one process;" \
     "cut at newlines, $cut records"

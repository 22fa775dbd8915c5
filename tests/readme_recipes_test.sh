#!/usr/bin/env bash
# The README's recipes, each run as the README writes it (the block after
# its "<!-- recipe: NAME -->" mark), on a tree of odd names: a quote, a
# double quote, a leading dash, a line feed, a control byte before a digit,
# an escape sequence, a byte that is not UTF-8, a space, two dots, a
# bracket and a hidden directory; a .zip that holds an ARJ archive, and a
# FIFO that no recipe may wait for. The files are real archives, and what a
# collection holds besides: an ARJ archive whose header fails its CRC (its
# first bytes say ARJ), an ARJ self-extractor, a stored ARC, and a PKWARE
# ARC mark before no archive, so that a recipe that should confirm the
# format (--deep) and one that should take every name (--posix-names) fail
# without it. No recipe writes a control byte of a name to its standard
# output or error. vorka and vorka-scan of this build are on the PATH.
# Usage: readme_recipes_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$@" >&2; exit 1; }
export PATH="$build:$PATH" LC_ALL=C
command -v jq >/dev/null || fail "jq is not installed"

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

# The tree: each file with what it holds, the format vorka-scan names for
# it by vorka's rules and vorka's status, the status with --deep by
# vorka's rules, and the format with --deep --posix-names, what a
# collection's recipe must find; in the byte order of the names.
fixtures=$source/tests/fixtures/deep
made=$work/made
mkdir -p "$made"
zip2=$fixtures/zip-deflated.zip zip1=$fixtures/zip-stored.zip arj=$fixtures/arj-default.arj
lzh=$fixtures/lzh-lh5.lzh sfx=$fixtures/arj-sfx.exe stored_arc=$fixtures/stored.arc
gzip=$source/tests/fixtures/other/words.gz
text=$made/text pka_mark=$made/pka-mark damaged_arj=$made/damaged.arj
printf 'plain text' > "$text"
printf '\032\010xxxxxxxxxx$$$\203' > "$pka_mark"  # the PKWARE mark, no ARC member
# arj-default.arj with its main header's CRC-32 (bytes 55 to 58) zeroed:
# "Bad header" to arj t, its first bytes still 60 EA.
cp "$arj" "$damaged_arj"
printf '\0\0\0\0' | dd of="$damaged_arj" bs=1 seek=55 conv=notrunc status=none
names=("-dash.zip" "DAMAGED.ARJ" "INSTALL.EXE" "Keen v1.1.zip" "STORED.ARC" "[1993] DOOM.ARC"
       "archive.tgz" "backup.2024.arj" $'bad\xff.lzh' $'ctl\0017.zip' 'dq".zip' "game.zip" "it's.zip"
       $'new\nline.arj' "notes.txt" $'red\e[31m.zip' "sp ace.arc")
contents=("$zip1" "$damaged_arj" "$sfx" "$arj" "$stored_arc" "$stored_arc" "$gzip"
          "$arj" "$lzh" "$zip2" "$zip2" "$arj" "$zip2"
          "$arj" "$text" "$zip2" "$pka_mark")
formats=(zip1 arj unknown error-64 unknown error-64 unknown
         error-64 lzh error-64 error-64 arj zip2
         error-64 unknown error-64 pka)
statuses=(1 11 98 255 98 255 98 255 10 255 255 11 0 255 98 255 12)
deep_statuses=(1 98 11 255 14 255 15 255 10 255 255 11 0 255 98 255 98)
held=(zip1 unknown arj arj arc arc gzip
      arj lzh zip2 zip2 arj zip2
      arj unknown zip2 unknown)
tree=$work/tree
mkdir -p "$tree/.hidden" "$tree/sub dir"
for i in "${!names[@]}"; do cp "${contents[i]}" "$tree/${names[i]}"; done
cp "$arj" "$tree/.hidden/deep.arj"
cp "$arj" "$tree/sub dir/inner.arj"
mkfifo "$tree/pipe"  # no writer: a recipe that opens it waits

# Runs recipe NAME in a fresh copy of the tree, its output in $run/out and
# $run/err; the copy is $run/tree. It must end with STATUS (0 by default).
run_recipe() {
  run=$work/run-$1
  rm -rf "$run"
  mkdir -p "$run"
  cp -a "$tree" "$run/tree"
  local text
  text=$(recipe "$1")
  local status=0
  (cd "$run/tree" && timeout 20 bash -c "$text" >"$run/out" 2>"$run/err") || status=$?
  [ "$status" -ne 124 ] || fail "recipe $1 waited 20 seconds, for the FIFO among the files?"
  [ "$status" -eq "${2:-0}" ] || fail "recipe $1 ended with $status: $(cat "$run/err")"
  if LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$run/out" "$run/err"; then
    fail "recipe $1 wrote a control byte: $(od -c "$run/out" "$run/err")"
  fi
}
# The NUL-separated, sorted paths of the regular files under directory.
files_under() { (cd "$1" && find . -type f -print0 | sort -z | tr '\0' '|'); }
# The same for the paths given.
as_files() { printf '%s\0' "$@" | sort -z | tr '\0' '|'; }

# The sorting loops: every archive in the folder of its format, vorka's
# by the first bytes, vorka-scan's confirmed (--deep); the files whose
# names vorka refuses left in place; vorka-scan's says why.
refused=("Keen v1.1.zip" "[1993] DOOM.ARC" "backup.2024.arj" $'ctl\0017.zip' 'dq".zip'
         $'new\nline.arj' $'red\e[31m.zip')
refused_reasons=('a part with two dots: "Keen v1.1.zip"'
                 "a character the rules refuse ('['): \"[1993] DOOM.ARC\""
                 'a part with two dots: "backup.2024.arj"'
                 'a control character (0x01): "ctl\u00017.zip"'
                 "a character the rules refuse ('\"'): \"dq\\\".zip\""
                 'a control character (0x0A): "new\nline.arj"'
                 'a control character (0x1B): "red\u001b[31m.zip"')
refused_summary="vorka-scan: 7 names refused by vorka's name rules (3 a control character,\
 2 a character the rules refuse, 2 a part with two dots); --posix-names examines them"
# The tree sorted by the statuses given, one a name.
sorted_by() {
  local -n by=$1
  local i dir paths=("./.hidden/deep.arj" "./sub dir/inner.arj")
  for i in "${!names[@]}"; do
    case ${by[i]} in
      0 | 1) dir=zip/ ;;
      10) dir=lzh/ ;;
      11) dir=arj/ ;;
      12 | 13 | 14) dir=arc/ ;;
      15) dir=other/ ;;
      98) dir=unknown/ ;;
      *) dir= ;;
    esac
    paths+=("./$dir${names[i]}")
  done
  as_files "${paths[@]}"
}
for name in sort scan-sort; do
  run_recipe "$name"
  by=statuses
  [ "$name" = scan-sort ] && by=deep_statuses
  [ "$(files_under "$run/tree")" = "$(sorted_by $by)" ] ||
    fail "recipe $name sorted the tree into: $(files_under "$run/tree")"
  expected=
  for i in "${!refused[@]}"; do
    reason=
    [ "$name" = scan-sort ] && reason=" (${refused_reasons[i]})"
    expected+="cannot examine: $(printf %q "${refused[i]}")$reason"$'\n'
  done
  # vorka-scan's count of the refused names comes at its end, whenever the
  # loop reads its last record: apart from the loop's lines.
  [ "$(grep -av '^vorka-scan: ' "$run/err")"$'\n' = "$expected" ] ||
    fail "recipe $name complained: $(cat "$run/err"); expected: $expected"
  summary=
  [ "$name" = scan-sort ] && summary=$refused_summary
  [ "$(grep -a '^vorka-scan: ' "$run/err" || true)" = "$summary" ] ||
    fail "recipe $name counted: $(cat "$run/err"); expected: $summary"
done

# The listings of the status of every file: one line a file, its name
# quoted as the shell reads it back, none lost to a quote or a dash.
expected=
for i in "${!names[@]}"; do expected+="${statuses[i]} $(printf %q "./${names[i]}")"$'\n'; done
expected+="255 ./.hidden/deep.arj"$'\n'"11 $(printf %q "./sub dir/inner.arj")"$'\n'
for name in list find-exec; do
  run_recipe "$name"
  [ "$(sort "$run/out")" = "$(sort <<<"${expected%$'\n'}")" ] ||
    fail "recipe $name listed: $(cat "$run/out")"
  [ ! -s "$run/err" ] || fail "recipe $name complained: $(cat "$run/err")"
done

# Every ARJ archive, whatever its name, in walk order, by the options and
# by the loop over the records: the self-extractor among them, the ARJ
# whose header fails its CRC not.
arjs=(./.hidden/deep.arj ./INSTALL.EXE "./Keen v1.1.zip" ./backup.2024.arj ./game.zip
      $'./new\nline.arj' './sub dir/inner.arj')
for name in find-arj find-arj-loop; do
  run_recipe "$name"
  [ "$(tr '\0' '|' < "$run/tree/arj-list")" = "$(printf '%s|' "${arjs[@]}")" ] ||
    fail "recipe $name listed: $(tr '\0' '|' < "$run/tree/arj-list")"
done

# Every ARJ archive moved into ARJ/, the rest left in place.
run_recipe move-arj
moved=()
for f in "${arjs[@]}"; do moved+=("./ARJ/${f##*/}"); done
left=()
for f in "${names[@]}"; do
  case " ${arjs[*]} " in *" ./$f "*) ;; *) left+=("./$f") ;; esac
done
[ "$(files_under "$run/tree")" = "$(as_files "${moved[@]}" "${left[@]}")" ] ||
  fail "recipe move-arj left the tree as: $(files_under "$run/tree")"

# The files whose extension names another format than they hold: the ARJ
# archives named .zip, the .ARJ that fails its header CRC and the .arc with
# no ARC member; not the stored ARCs.
run_recipe mismatched
[ "$(cat "$run/out")" = "$(printf '%s\n' $'98\tunknown\t./DAMAGED.ARJ' \
    $'11\tarj\t./Keen v1.1.zip' $'11\tarj\t./game.zip' $'98\tunknown\t./sp ace.arc')" ] ||
  fail "recipe mismatched listed: $(cat "$run/out")"

# The count of what the directory's regular files hold, the dashed name
# and the names vorka refuses among them, neither directory walked: by the
# option, the most frequent first, the total last; and by the line tools.
run_recipe scan-count
[ "$(cat "$run/out")" = "$(printf '%s\n' 5$'\t'arj 4$'\t'zip2 3$'\t'unknown 2$'\t'arc \
    1$'\t'zip1 1$'\t'lzh 1$'\t'gzip 17$'\t'total)" ] ||
  fail "recipe scan-count counted: $(cat "$run/out")"
run_recipe scan-count-pipeline
[ "$(cat "$run/out")" = "$(printf '%s\n' "${held[@]}" | sort | uniq -c)" ] ||
  fail "recipe scan-count-pipeline counted: $(cat "$run/out")"

# The exact bytes of every name back from its JSON record.
text=$(recipe exact-name)
run=$work/run-exact-name
mkdir -p "$run"
for f in "${names[@]}"; do
  (cd "$tree" && f=$f bash -c "$text" >"$run/out" 2>"$run/err")
  printf '%s' "$f" | cmp -s - "$run/out" ||
    fail "recipe exact-name gave back '$(od -c "$run/out")' for '$(printf '%s' "$f" | od -c)'"
done
# The damaged archives of a collection moved aside with their paths, the
# intact, the encrypted and the files of no archive left in place, odd
# names and all, the FIFO not waited for.
tested=$source/tests/fixtures/test
test_tree=$work/test-tree
mkdir -p "$test_tree/collection/sub dir"
cp "$tested/zip-deflate.zip" "$test_tree/collection/-dash.zip"
cp "$tested/zip-deflate-byte.zip" "$test_tree/collection/"$'new\nline.zip'
cp "$tested/lzh-lh5-damaged.lzh" "$test_tree/collection/sub dir/"$'red\e[31m.lzh'
cp "$tested/arj-m1.arj" "$test_tree/collection/sub dir/"$'bad\xff.arj'
cp "$tested/arc-crunched-bad.arc" "$test_tree/collection/"'it'"'"'s.arc'
cp "$tested/zip-traditional.zip" "$test_tree/collection/locked.zip"
printf 'plain text' > "$test_tree/collection/notes.txt"
mkfifo "$test_tree/collection/pipe"
text=$(recipe move-damaged)
status=0
(cd "$test_tree" && timeout 20 bash -c "$text" >"$work/move-out" 2>"$work/move-err") || status=$?
[ "$status" -ne 124 ] || fail "recipe move-damaged waited 20 seconds, for the FIFO?"
[ "$status" -eq 0 ] || fail "recipe move-damaged ended with $status: $(cat "$work/move-err")"
[ "$(files_under "$test_tree")" = "$(as_files ./collection/-dash.zip "./collection/sub dir/"$'bad\xff.arj' \
    ./collection/locked.zip ./collection/notes.txt ./damaged/collection/"it's.arc" \
    ./damaged/collection/$'new\nline.zip' "./damaged/collection/sub dir/"$'red\e[31m.lzh')" ] ||
  fail "recipe move-damaged left the tree as: $(files_under "$test_tree")"

echo "every recipe of the README ran on the tree of odd names"

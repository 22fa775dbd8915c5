#!/usr/bin/env bash
# The hardening flags, read from the build the test runs in: every file's
# compile command (compile_commands.json) holds the stack guard, the stack
# clash probes, the control-flow marks (x86) and the C library's checked
# copies, with optimisation for them to work, none undone by a later flag
# of its kind; both programs bind every symbol at start-up, keep their
# relocated data read-only, and are position-independent, statically
# linked unless VORKA_STATIC is OFF. A sanitizer build, which leaves the
# flags out, and a build type other than Release, RelWithDebInfo and
# MinSizeRel (the optimised ones, which alone get _FORTIFY_SOURCE) are
# skipped.
# Usage: hardening_test.sh BUILD_DIR SOURCE_DIR PROGRAM...
set -euo pipefail
build=$1 source=$2
shift 2
programs=("$@")
fail() { echo "$@" >&2; exit 1; }
skip() { echo "skipped: $*"; exit 77; }
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

[ "$(cached VORKA_SANITIZED)" != ON ] ||
  skip "a sanitizer build (VORKA_SANITIZED=ON) leaves the hardening flags out"
build_type=$(cached CMAKE_BUILD_TYPE)
case $build_type in
  Release | RelWithDebInfo | MinSizeRel) ;;
  *) skip "the build type '$build_type' is not one of the optimised ones that get _FORTIFY_SOURCE" ;;
esac
commands=$build/compile_commands.json
[ -f "$commands" ] || fail "no $commands: the build exports no compile commands"
command -v jq >/dev/null || fail "jq is not installed"

x86=false
readelf -h "${programs[0]}" | grep -qE 'Machine: +(Advanced Micro Devices X86-64|Intel 80386)' && x86=true

# Each row: what the flag does | the words of its kind (extended regular
# expression) | what the last word of that kind must be. A word of the
# kind after the flag (-fno-stack-protector, -U_FORTIFY_SOURCE, -O0) would
# undo it, so the last one decides.
rows=(
  "stack guard|-f(no-)?stack-protector(-[a-z]+)?|-fstack-protector-(strong|all)"
  "stack clash probes|-f(no-)?stack-clash-protection|-fstack-clash-protection"
  "checked copies|-[DU]_FORTIFY_SOURCE(=.*)?|-D_FORTIFY_SOURCE=[23]"
  "optimisation, which the checked copies need|-O.*|-O([1-3sgz]|fast)?"
)
$x86 && rows+=("control-flow marks|-f(no-)?cf-protection(=[a-z]+)?|-fcf-protection(=full)?")

failures=()
files=0
while IFS=$'\t' read -r file command; do
  files=$((files + 1))
  read -ra words <<<"$command"
  for row in "${rows[@]}"; do
    IFS='|' read -r what kind wanted <<<"$row"
    last=
    for word in "${words[@]}"; do
      [[ $word =~ ^($kind)$ ]] && last=$word
    done
    [[ $last =~ ^($wanted)$ ]] ||
      failures+=("$what: ${file#"$source"/} has ${last:-no flag of its kind}, expected $wanted")
  done
done < <(jq -r '.[] | [.file, .command] | @tsv' "$commands")

# Every source file of the two programs has a compile command.
compiled=$(jq -r '.[].file' "$commands")
while IFS= read -r file; do
  grep -qxF -e "$file" <<<"$compiled" || failures+=("no compile command for ${file#"$source"/}")
done < <(find "$source/src" -name '*.cpp')

# Each row: what the link gives | readelf's option | a line it must show,
# or with a leading ! a line it must not show.
elf_rows=(
  "immediate binding|-d|\(FLAGS\) +.*BIND_NOW"
  "immediate binding, its GNU flag|-d|\(FLAGS_1\) +Flags:.* NOW"
  "position-independent|-d|\(FLAGS_1\) +Flags:.* PIE"
  "relocated data read-only after start-up|-lW|^ +GNU_RELRO "
)
if [ "$(cached VORKA_STATIC)" = ON ]; then
  elf_rows+=("statically linked: no dynamic loader|-lW|!^ +INTERP "
             "statically linked: no shared library|-d|!\(NEEDED\)")
fi
for program in "${programs[@]}"; do
  for row in "${elf_rows[@]}"; do
    IFS='|' read -r what option line <<<"$row"
    shown=$(readelf "$option" "$program")
    if [[ $line == !* ]]; then
      ! grep -qE -- "${line#!}" <<<"$shown" ||
        failures+=("$what: readelf $option ${program##*/} shows $(grep -E -- "${line#!}" <<<"$shown")")
    else
      grep -qE -- "$line" <<<"$shown" ||
        failures+=("$what: readelf $option ${program##*/} shows no line matching $line")
    fi
  done
done

if ((${#failures[@]})); then
  printf '%s\n' "${failures[@]}" | head -n 40 >&2
  fail "${#failures[@]} hardening checks failed (VORKA_HARDENING=$(cached VORKA_HARDENING))"
fi
echo "$files compile commands hold every hardening flag; ${programs[*]##*/}:" \
     "BIND_NOW, NOW PIE, GNU_RELRO$([ "$(cached VORKA_STATIC)" = ON ] && echo ", static-pie")"

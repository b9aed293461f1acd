#!/usr/bin/env bash
# check_docs.sh MAN_PAGE... -- BASH_COMPLETION [ZSH_COMPLETION FISH_COMPLETION]
# The manual pages render without a warning (groff -ww, and man -l in a
# UTF-8 and a plain locale), and natport's bash completion completes
# commands, options, --format values and file names in a scripted bash; the
# zsh and fish completion pass their shells' syntax check where installed.
set -euo pipefail
pages=()
while (($#)) && [ "$1" != -- ]; do
  pages+=("$1")
  shift
done
shift
completion=$1
zsh_completion=${2:-}
fish_completion=${3:-}

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for page in "${pages[@]}"; do
  name=$(basename "$page")
  case $page in
  *.gz) zcat "$page" >"$work/page" ;;
  *) cat "$page" >"$work/page" ;;
  esac
  out=$(groff -man -ww -z "$work/page" 2>&1) || fail "groff failed on $name"
  [ -z "$out" ] || fail "groff -ww on $name: $out"
  if command -v man >/dev/null; then
    for locale in C.UTF-8 C; do
      out=$(LC_ALL=$locale MANWIDTH=80 man -l "$work/page" 2>&1 >/dev/null) || fail "man -l $name"
      [ -z "$out" ] || fail "man -l $name ($locale): $out"
    done
  fi
  grep -q '^\.SH NAME' "$work/page" || fail "$name has no NAME section"
done

# Completion as bash asks for it: the words so far, the one being completed.
mkdir "$work/files"
touch "$work/files/contacts.vcf" "$work/files/list.csv"
# shellcheck disable=SC2016
got=$(cd "$work/files" && bash --norc --noprofile -c '
  source "$1"
  t() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _natport
    printf "%s|" "$*"
    printf "%s\n" "$(printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " ")"
  }
  t natport up
  t natport ""
  t natport export --fo
  t natport export --format v
  t natport import --format ""
  t natport --file x.bdy li
  t natport list --c
  t natport sync URL --prefer ""
  t natport import --format csv c
  t natport help ch
  t natport upcoming --days ""
' bash "$completion")
expect() {
  grep -qxF -- "$1" <<<"$got" || fail "completion: expected \"$1\", got: $(grep -F -- "${1%%|*}|" <<<"$got")"
}
expect "natport up|upcoming "
expect "natport |check export help import list publish sync upcoming "
expect "natport export --fo|--format "
expect "natport export --format v|vcf vcf4 "
expect "natport import --format |csv ldif vcf "
expect "natport --file x.bdy li|list "
expect "natport list --c|--csv "
expect "natport sync URL --prefer |local server "
expect "natport import --format csv c|contacts.vcf "
expect "natport help ch|check "
expect "natport upcoming --days | "

if [ -n "$zsh_completion" ] && command -v zsh >/dev/null; then
  zsh -n "$zsh_completion" || fail "zsh completion: syntax"
fi
if [ -n "$fish_completion" ] && command -v fish >/dev/null; then
  fish -n "$fish_completion" || fail "fish completion: syntax"
  out=$(cd "$work/files" && fish --no-config -c "source '$fish_completion'; complete -C 'natport exp'")
  grep -q '^export' <<<"$out" || fail "fish completion of a command: $out"
fi

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "manual pages and completion checked"

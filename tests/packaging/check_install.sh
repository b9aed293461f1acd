#!/usr/bin/env bash
# check_install.sh BUILD_DIR HAS_NATDESK HAS_NATWATCH HAS_NATPORT
# Installs BUILD_DIR into a program folder whose name holds a blank, with a
# home of its own, and checks the programs, the desktop entries, the icon and
# a log-on run of Natwatch. A program the build does not have yet is reported
# and the check is skipped (exit 77) once everything else has passed.
set -euo pipefail
build=$1
declare -A expected=([Natdesk]=$2 [Natwatch]=$3 [natport]=$4)

work=$(mktemp -d)
# The install rewrites the build's install_manifest.txt: keep the user's own.
manifest="$build/install_manifest.txt"
[ ! -e "$manifest" ] || cp -p "$manifest" "$work/manifest.saved"
restore() {
  if [ -e "$work/manifest.saved" ]; then
    cp -p "$work/manifest.saved" "$manifest"
  else
    rm -f "$manifest"
  fi
  rm -rf "$work"
}
trap restore EXIT
prefix="$work/Korvane Birthdays"
export HOME="$work/home"
export XDG_DATA_HOME="$HOME/.local/share"
unset XDG_CONFIG_HOME DESTDIR
mkdir -p "$HOME"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

install_into_prefix() {
  if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
  fi
  # Nothing may land outside the program folder and the user's data folder.
  local line path
  while IFS= read -r line; do
    path=${line#-- Installing: }
    path=${path#-- Up-to-date: }
    [ "$path" = "$line" ] && continue
    case $path in
    "$prefix"/* | "$XDG_DATA_HOME"/*) ;;
    *) fail "installed outside the chosen folders: $path" ;;
    esac
  done <"$work/install.log"
}

# The key's line in a desktop entry, exactly.
expect_line() {
  local file=$1 line=$2
  grep -qxF -- "$line" "$file" || fail "$(basename "$file") lacks the line: $line"
}

validate() {
  local file=$1 out
  if ! command -v desktop-file-validate >/dev/null; then
    fail "desktop-file-validate is not installed (desktop-file-utils)"
    return
  fi
  out=$(desktop-file-validate "$file" 2>&1) || true
  [ -z "$out" ] || fail "desktop-file-validate $(basename "$file"): $out"
}

# Width and height from the PNG header.
png_size() {
  local -a b
  read -r -a b < <(od -An -v -tu1 -w24 -N24 "$1")
  [ "${b[*]:0:8}" = "137 80 78 71 13 10 26 10" ] || {
    echo "not a PNG"
    return
  }
  echo "$(((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19]))x$(((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23]))"
}

# Appends one data-file record: names, day, month and year.
append_record() {
  local file=$1 first=$2 last=$3
  {
    printf '%-30.30s%-30.30s' "$first" "$last"
    local n
    for n in "$4" "$5" "$6"; do
      double_le "$n"
    done
    printf '%-15.15s%-15.15s%-50.50s' "555 0100" "555 0199" "someone@example.org"
  } >>"$file"
}

# A whole number from 1 up as an IEEE 754 double, least significant byte first.
double_le() {
  local n=$1 e=0 bits i
  while (((n >> (e + 1)) > 0)); do
    e=$((e + 1))
  done
  bits=$((((1023 + e) << 52) | ((n - (1 << e)) << (52 - e))))
  for ((i = 0; i < 8; i++)); do
    # shellcheck disable=SC2059
    printf "\\$(printf '%03o' $(((bits >> (8 * i)) & 255)))"
  done
}

install_into_prefix

missing=()
for program in Natdesk Natwatch natport; do
  if [ -x "$prefix/$program" ]; then
    [ "${expected[$program]}" = 1 ] || fail "$program installed but not built?"
  elif [ "${expected[$program]}" = 1 ]; then
    fail "$program is built but not installed in $prefix"
  else
    missing+=("$program")
  fi
done

for size in 16 32 48 64 128 256; do
  icon="$XDG_DATA_HOME/icons/hicolor/${size}x${size}/apps/korvane-birthdays.png"
  if [ -f "$icon" ]; then
    got=$(png_size "$icon")
    [ "$got" = "${size}x${size}" ] || fail "icon ${size}x${size} is $got"
  else
    fail "icon missing: $icon"
  fi
done

# The manual pages and natport's completion, for this user.
for program in Natdesk Natwatch natport; do
  if [ -x "$prefix/$program" ]; then
    [ -f "$XDG_DATA_HOME/man/man1/$program.1" ] || fail "no manual page for $program"
  fi
done
if [ -x "$prefix/natport" ]; then
  completion="$XDG_DATA_HOME/bash-completion/completions/natport"
  [ -f "$completion" ] && grep -q '^complete -F _natport natport$' "$completion" ||
    fail "natport's bash completion is not where bash-completion looks"
fi
if [ -x "$prefix/Natwatch" ] && [ -f "$XDG_DATA_HOME/man/man1/Natwatch.1" ]; then
  grep -qF "cp \"$prefix/korvane-birthdays-natwatch.desktop\"" "$XDG_DATA_HOME/man/man1/Natwatch.1" ||
    fail "Natwatch's manual page does not name the log-on entry of this install"
fi

# The Exec lines name the installed programs, quoted for the blank.
if [ -x "$prefix/Natdesk" ]; then
  menu="$XDG_DATA_HOME/applications/korvane-birthdays-natdesk.desktop"
  if [ -f "$menu" ]; then
    validate "$menu"
    expect_line "$menu" "Exec=\"$prefix/Natdesk\""
    expect_line "$menu" "TryExec=$prefix/Natdesk"
    expect_line "$menu" "Name=Natdesk"
    expect_line "$menu" "Icon=korvane-birthdays"
    grep -q '^Comment=.' "$menu" || fail "the menu entry has no comment"
  else
    fail "menu entry missing: $menu"
  fi
fi

if [ -x "$prefix/Natwatch" ]; then
  autostart="$prefix/korvane-birthdays-natwatch.desktop"
  if [ -f "$autostart" ]; then
    validate "$autostart"
    expect_line "$autostart" "Exec=\"$prefix/Natwatch\""
    expect_line "$autostart" "TryExec=$prefix/Natwatch"
    expect_line "$autostart" "Name=Natwatch"
    expect_line "$autostart" "Icon=korvane-birthdays"
  else
    fail "log-on entry missing: $autostart"
  fi
  # Starting at log-on stays the user's choice.
  [ ! -e "$HOME/.config/autostart" ] || fail "the install wrote into ~/.config/autostart"

  # A data file without a birthday today: the same day in another month, the
  # same month on a day far off, and half a year away.
  day=$(date +%-d)
  month=$(date +%-m)
  data="$prefix/Birthday.bdy"
  append_record "$data" "Ada" "Other Month" "$day" $((month % 12 + 1)) 1970
  append_record "$data" "Ben" "Other Day" $(((day + 14) % 28 + 1)) "$month" 1985
  append_record "$data" "Cleo" "Half A Year" "$day" $(((month + 5) % 12 + 1)) 2001
  [ "$(stat -c %s "$data")" = $((3 * 164)) ] || fail "the test's data file is not 3 records"
  cp "$data" "$work/Birthday.before"

  # As at log-on: started by its absolute path from another folder.
  status=0
  (cd "$HOME" && timeout 60 "$prefix/Natwatch" </dev/null) || status=$?
  if [ "$status" = 124 ]; then
    fail "Natwatch did not end by itself on a day without birthdays"
  elif [ "$status" != 0 ]; then
    fail "Natwatch ended with status $status"
  fi
  cmp -s "$data" "$work/Birthday.before" || fail "Natwatch changed the data file"
  [ ! -e "$HOME/Birthday.bdy" ] || fail "Natwatch made a data file outside its folder"

  # Installing again leaves the user's data alone.
  install_into_prefix
  cmp -s "$data" "$work/Birthday.before" || fail "installing again changed the data file"
fi

if [ -x "$prefix/natport" ]; then
  units="$XDG_DATA_HOME/systemd/user"
  service="$units/korvane-birthdays-sync.service"
  timer="$units/korvane-birthdays-sync.timer"
  if [ -f "$service" ] && [ -f "$timer" ]; then
    # The path's blank quoted for systemd; the timer switched on by nobody.
    expect_line "$service" "ExecStart=\"$prefix/natport\" sync"
    expect_line "$service" "Type=oneshot"
    expect_line "$timer" "OnCalendar=hourly"
    expect_line "$timer" "Persistent=true"
    [ ! -e "$HOME/.config/systemd" ] || fail "the install switched the sync timer on"
    if command -v systemd-analyze >/dev/null; then
      mkdir -p "$work/runtime"
      chmod 700 "$work/runtime"
      out=$(XDG_RUNTIME_DIR="$work/runtime" systemd-analyze --user verify "$service" "$timer" 2>&1) ||
        fail "systemd-analyze --user verify: $out"
    fi
  else
    fail "the sync timer's units are missing from $units"
  fi
fi

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
if ((${#missing[@]})); then
  echo "SKIP: not built yet: ${missing[*]}; everything else installed as it should"
  for program in "${missing[@]}"; do
    [ "$program" = natport ] || exit 77
  done
fi
echo "installation checked: $prefix"

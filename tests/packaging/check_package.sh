#!/usr/bin/env bash
# check_package.sh DEB: checks the Debian package from outside, as a user's
# system gets it: the files it holds, lintian, the AppStream metainfo, the
# desktop entries, the manual pages and the bash completion, its dependencies,
# the version natport prints, and where the programs put a user's data file.
set -euo pipefail
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The files.
dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
for file in /usr/bin/Natdesk /usr/bin/Natwatch /usr/bin/natport \
  /usr/share/applications/korvane-birthdays-natdesk.desktop \
  /usr/share/korvane-birthdays/korvane-birthdays-natwatch.desktop \
  /usr/share/metainfo/example.vantis.korvane_birthdays.metainfo.xml \
  /usr/share/man/man1/Natdesk.1.gz /usr/share/man/man1/Natwatch.1.gz \
  /usr/share/man/man1/natport.1.gz \
  /usr/share/bash-completion/completions/natport \
  /usr/share/zsh/vendor-completions/_natport \
  /usr/share/fish/vendor_completions.d/natport.fish \
  /usr/share/doc/korvane-birthdays/copyright /usr/share/doc/korvane-birthdays/changelog.gz; do
  grep -qxF "$file" "$work/contents" || fail "the package lacks $file"
done
for size in 16 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/korvane-birthdays.png
  grep -qxF "$icon" "$work/contents" || fail "the package lacks $icon"
done
# Starting at log-on stays each user's choice: nothing in the system's
# autostart folder. Nothing outside /usr.
grep -q '^/etc/xdg/autostart' "$work/contents" && fail "the package switches on Natwatch at log-on"
grep -v '^/usr/' "$work/contents" | grep -v '^/$' | grep . && fail "the package puts files outside /usr"

# Dependencies from the libraries the programs link.
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6core6 libqt6widgets6 libqt6network6 libqt6dbus6 libicu72; do
  grep -q "\\b$library\\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done

# lintian: no error and no warning (information tags are allowed).
if command -v lintian >/dev/null; then
  out=$(lintian --allow-root --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) ||
    fail "lintian: $out"
  problems=$(grep -E '^(E|W): ' <<<"$out" || true)
  [ -z "$problems" ] || fail "lintian: $problems"
else
  fail "lintian is not installed"
fi

dpkg-deb --extract "$deb" "$work/root"
root=$work/root

out=$(appstreamcli validate --no-net "$root/usr/share/metainfo/example.vantis.korvane_birthdays.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate: $out"
grep -qE '^(E|W): ' <<<"$out" && fail "appstreamcli validate: $out"

for entry in "$root/usr/share/applications/korvane-birthdays-natdesk.desktop" \
  "$root/usr/share/korvane-birthdays/korvane-birthdays-natwatch.desktop"; do
  out=$(desktop-file-validate "$entry" 2>&1) || true
  [ -z "$out" ] || fail "desktop-file-validate $(basename "$entry"): $out"
done
grep -qxF "Exec=Natdesk" "$root/usr/share/applications/korvane-birthdays-natdesk.desktop" ||
  fail "the menu entry does not start Natdesk from PATH"
grep -qxF "Exec=Natwatch" "$root/usr/share/korvane-birthdays/korvane-birthdays-natwatch.desktop" ||
  fail "the log-on entry does not start Natwatch from PATH"

bash "$here/check_docs.sh" "$root"/usr/share/man/man1/*.1.gz -- \
  "$root/usr/share/bash-completion/completions/natport" \
  "$root/usr/share/zsh/vendor-completions/_natport" \
  "$root/usr/share/fish/vendor_completions.d/natport.fish" || fail "manual pages or completion"

# The user units of the timed sync, where the package has them, run the
# installed natport, and none is enabled for anyone.
for unit in "$root"/usr/lib/systemd/user/*.service; do
  [ -e "$unit" ] || continue
  grep -q '^ExecStart=/usr/bin/natport ' "$unit" || fail "$(basename "$unit") does not run /usr/bin/natport"
done
grep -q '^/etc/systemd/user/.*\.wants/' "$work/contents" && fail "the package enables a user unit"

# The version natport prints is the package's.
version=$(dpkg-deb --field "$deb" Version)
got=$("$root/usr/bin/natport" --version) || fail "natport --version"
[ "$got" = "natport (Korvane Birthdays) $version" ] || fail "natport --version says \"$got\", the package $version"

# A user's data file: in the user's own data folder, never beside the
# programs, even for root, who may write there.
home=$work/home
mkdir -p "$home"
printf 'FirstName,LastName,Day,Month,Year\r\nAnn,Lee,20,12,1970\r\n' >"$work/in.csv"
(cd "$work" && env -u XDG_DATA_HOME HOME="$home" "$root/usr/bin/natport" import --format csv in.csv) 2>"$work/err" ||
  fail "natport import into a fresh home: $(cat "$work/err")"
data=$home/.local/share/korvane-birthdays
[ -f "$data/Birthday.bdy" ] && [ "$(stat -c %s "$data/Birthday.bdy")" = 164 ] ||
  fail "natport import made no data file in $data: $(cat "$work/err")"
[ "$(stat -c %a "$data")" = 700 ] || fail "$data is mode $(stat -c %a "$data"), not 700"
[ ! -e "$root/usr/bin/Birthday.bdy" ] || fail "natport made a data file beside the programs"
out=$(cd / && env -u XDG_DATA_HOME HOME="$home" "$root/usr/bin/natport" list --csv) || fail "natport list"
grep -q '^1,Ann,Lee,20,12,1970' <<<"$out" || fail "natport list from another folder: $out"
mkdir -p "$work/xdg"
(cd "$work" && XDG_DATA_HOME="$work/xdg" HOME="$home" "$root/usr/bin/natport" import --format csv in.csv) 2>/dev/null ||
  fail "natport import with XDG_DATA_HOME"
[ -f "$work/xdg/korvane-birthdays/Birthday.bdy" ] || fail "natport import did not use XDG_DATA_HOME"

if ((failures)); then
  echo "$failures check(s) of the package failed" >&2
  exit 1
fi
echo "package checked: $deb"

#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop sees:
# the programs run from there, the menu entry, the metadata and the file
# types pass the freedesktop.org tools, and an exported archive, a database
# file and a holiday list are recognised as ours.
#   install_check.sh <build dir> <source dir>
set -u
build=$1
src=$2
work=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
id=example.fromvelmont.QuillmarkTimeSheet
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install failed"; }

for f in bin/quillmark-timesheet share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/mime/packages/$id.xml share/icons/hicolor/scalable/apps/$id.svg \
         share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/256x256/apps/$id.png \
         share/man/man1/quillmark-timesheet.1.gz share/doc/quillmark-timesheet/copyright; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate refused the menu entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$work/as.log" 2>&1 \
  || { cat "$work/as.log"; fail "appstreamcli refused the metainfo"; }
man -l "$prefix/share/man/man1/quillmark-timesheet.1.gz" >/dev/null 2>&1 || fail "the manual page does not format"

# The command-line companion, when it is built.
if [ -x "$build/quillmark-cli" ]; then
  [ -x "$prefix/bin/quillmark-cli" ] || fail "quillmark-cli was not installed"
  [ -e "$prefix/share/man/man1/quillmark-cli.1.gz" ] || fail "the manual page of quillmark-cli was not installed"
  out=$("$prefix/bin/quillmark-cli" --version 2>&1) || fail "the installed quillmark-cli --version failed: $out"
  case "$out" in *1.2.3*) ;; *) fail "quillmark-cli --version printed '$out'";; esac
fi

# The installed program starts, offscreen, with a home of its own.
home=$work/home
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
db="$XDG_DATA_HOME/from Velmont/Quillmark - Time Sheet/QMK_time_sheet_db.qmkhldb"
QT_QPA_PLATFORM=offscreen "$prefix/bin/quillmark-timesheet" & pid=$!
for _ in $(seq 1 100); do [ -f "$db" ] && break; sleep 0.2; done
[ -f "$db" ] || fail "the installed program did not create its database"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the installed program ended instead of showing its window"
kill "$pid"; wait "$pid" 2>/dev/null; pid=

# File types, as a file manager sees them through shared-mime-info.
if command -v gio >/dev/null && command -v update-mime-database >/dev/null; then
  update-mime-database "$prefix/share/mime" >/dev/null 2>&1 || fail "update-mime-database refused our types"
  export XDG_DATA_DIRS="$prefix/share:/usr/share"
  type_of() { gio info -a standard::content-type "$1" 2>/dev/null | sed -n 's/.*standard::content-type: //p'; }
  files=$work/files; mkdir -p "$files/Quillmark_Hourlog_Dec_06_2026"
  cp "$db" "$files/QMK_time_sheet_db.qmkhldb"
  cp "$db" "$files/Quillmark_Hourlog_Dec_06_2026.db"
  (cd "$files" && zip -q -8 Quillmark_Hourlog_Dec_06_2026.zip Quillmark_Hourlog_Dec_06_2026.db \
     && cp Quillmark_Hourlog_Dec_06_2026.zip export.db \
     && echo other > other.txt && zip -q other.zip other.txt)
  printf '\xef\xbb\xbf; Holidays defined in "Quillmark - Time Sheet" v.1.2.3\n' > "$files/list.holi"
  [ "$(type_of "$files/QMK_time_sheet_db.qmkhldb")" = application/x-quillmark-timesheet-database ] \
    || fail "a database file is $(type_of "$files/QMK_time_sheet_db.qmkhldb")"
  [ "$(type_of "$files/export.db")" = application/x-quillmark-timesheet-archive ] \
    || fail "an exported archive named export.db is $(type_of "$files/export.db")"
  # A .zip name is the desktop's zip archive; the menu entry offers us for it.
  [ "$(type_of "$files/Quillmark_Hourlog_Dec_06_2026.zip")" = application/zip ] \
    || fail "an exported .zip archive is $(type_of "$files/Quillmark_Hourlog_Dec_06_2026.zip")"
  grep -q '^MimeType=.*application/zip;' "$prefix/share/applications/$id.desktop" \
    || fail "the menu entry does not offer the program for zip archives"
  [ "$(type_of "$files/other.zip")" = application/zip ] || fail "another zip archive is $(type_of "$files/other.zip")"
  [ "$(type_of "$files/list.holi")" = application/x-quillmark-holiday-list ] \
    || fail "a holiday list is $(type_of "$files/list.holi")"
fi
echo ok

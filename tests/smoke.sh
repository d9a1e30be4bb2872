#!/usr/bin/env bash
# Runs the real program against a private home: the first start creates the
# database with its seven tables and keeps its window open; a second start
# hands over to the first and ends at once without touching the database; after
# the first is killed, a new start runs.
set -u
exe=$1
version=${2:?the program version}
home=$(mktemp -d)
first=
cleanup() { [ -n "$first" ] && kill "$first" 2>/dev/null; wait 2>/dev/null; rm -rf "$home"; }
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
db="$XDG_DATA_HOME/from Velmont/Quillmark - Time Sheet/QMK_time_sheet_db.qmkhldb"
fail() { echo "FAIL: $*"; exit 1; }

"$exe" & first=$!
for _ in $(seq 1 100); do [ -f "$db" ] && break; sleep 0.2; done
[ -f "$db" ] || fail "the database was not created at $db"
sleep 1
kill -0 "$first" 2>/dev/null || fail "the first instance ended instead of showing its window"

tables=$(sqlite3 "$db" "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 't_' ORDER BY name)")
[ "$tables" = "t0 t1 t2 t3 t4 t5 t6" ] || fail "tables are '$tables'"
settings="$XDG_CONFIG_HOME/from Velmont/Quillmark - Time Sheet.conf"
grep -qxF "ver=$version" "$settings" || fail "the version was not written to $settings"

before=$(sha256sum "$db")
timeout 20 "$exe"; rc=$?
[ $rc -eq 0 ] || fail "the second instance ended with $rc"
[ "$(sha256sum "$db")" = "$before" ] || fail "the second instance changed the database"
kill -0 "$first" 2>/dev/null || fail "the first instance ended when the second started"

# A crash leaves the lock file and the socket behind; the next start must run.
kill -9 "$first"; wait "$first" 2>/dev/null
"$exe" & first=$!
sleep 2
kill -0 "$first" 2>/dev/null || fail "the program did not start again after the first instance was killed"
echo "ok"

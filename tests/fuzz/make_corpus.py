#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/<name>/.

Every file of the corpus folders is made here, binary seeds and the kept
reproducers of fixed crashes alike, so the committed corpus is this script's
output byte for byte:

    tests/fuzz/make_corpus.py            rewrite every corpus folder
    tests/fuzz/make_corpus.py --check    fail when a folder differs from what
                                         the script makes (run by the tests)
    tests/fuzz/make_corpus.py NAME...    rewrite the named folders only

A target's seeds come from a function decorated with @corpus("<name>") that
returns {file name: bytes}. Targets read their input with FuzzInput
(FuzzSupport.h); the helpers below lay bytes out the same way.
"""

import calendar
import datetime
import hashlib
import os
import sqlite3
import struct
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")

MAKERS = {}


def corpus(name):
    def register(function):
        MAKERS[name] = function
        return function
    return register


# --- FuzzInput layout ------------------------------------------------------

def chunk(data):
    """FuzzInput::chunk / text: the bytes, then the NUL that ends them."""
    if isinstance(data, str):
        data = data.encode("utf-8")
    assert b"\0" not in data
    return data + b"\0"


def int_in_range(value, low, high):
    """FuzzInput::intInRange: big-endian, as many bytes as the span needs."""
    span = high - low
    count, covered = 0, 0
    while covered < span:
        count += 1
        covered = (covered << 8) | 0xFF
    return (value - low).to_bytes(count, "big") if count else b""


def flag(value):
    return b"\1" if value else b"\0"


def pseudo_random(label, n):
    """Fixed bytes that look random, reproducible from their label."""
    out = b""
    counter = 0
    while len(out) < n:
        out += hashlib.sha256(f"{label}/{counter}".encode()).digest()
        counter += 1
    return out[:n]


# --- enciphered values ---------------------------------------------------------

def ev_checksum(buffer):
    total = 0x2819
    end = len(buffer) - 4
    for i in range(0, end, 2):
        high = buffer[i + 1] if i + 1 < end else 0
        total ^= buffer[i] | (high << 8)
    return total


def ev_encipher(key, value_type, payload, random_bits):
    n = len(payload) + 6
    b = bytearray(n)
    b[0] = (n ^ 0x3B) & 0xFF
    b[1] = (value_type & 3) | (random_bits & 0xFC)
    b[2:n - 4] = payload
    trailer = ((n >> 8) ^ 0xA690) & 0xFFFF
    b[n - 2:] = struct.pack("<H", trailer)
    b[n - 4:n - 2] = struct.pack("<H", ev_checksum(b))
    return bytes(c ^ key[i % len(key)] for i, c in enumerate(b))


@corpus("encrypted_value")
def encrypted_value_seeds():
    seeds = {}
    keys = {"short": b"k", "twenty": pseudo_random("key", 20).replace(b"\0", b"\1")}
    values = {
        "text-empty": (0, b""),
        "text-name": (0, "Jörg Müller, ünïcode".encode("utf-16-le")),
        "real": (1, struct.pack("<d", 7.25)),
        "int64": (2, struct.pack("<q", -42)),
        "datetime": (3, struct.pack("<d", 46000.375)),
        "datetime-unset": (3, b""),
        "text-long": (0, pseudo_random("long", 700)),
    }
    for key_name, key in keys.items():
        for value_name, (value_type, payload) in values.items():
            stored = ev_encipher(key, value_type, payload, 0xA4)
            layout = (chunk(key) + int_in_range(value_type, 0, 3) + bytes([0xA4]) +
                      int_in_range(3, 0, 0xFFFF) + bytes([0x10]) + stored)
            seeds[f"{key_name}-{value_name}"] = layout
    # Damaged: a cut value, and one under the other key.
    good = ev_encipher(keys["twenty"], 0, b"abcdef", 0)
    seeds["cut"] = chunk(keys["twenty"]) + b"\0\0\0\0\0" + good[:-1]
    seeds["other-key"] = chunk(keys["short"]) + b"\0\0\0\0\0" + good
    seeds["no-key"] = chunk(b"") + b"\0\0\0\0\0" + good
    return seeds


# --- colour schemes ------------------------------------------------------------

@corpus("color_scheme")
def color_scheme_seeds():
    return {
        "theme-1": b"FFFFFF, 141414, EEEEFF, 141478, DADAFF, 1414B4",
        "lower-0x": b"0xffffff,0x141414,0xeeeeff,0x141478,0xdadaff,0x1414b4",
        "eight-digits": b"FFFFFFFF, 00000000, 1, 2, 3, 4\n",
        "five": b"FFFFFF, 141414, EEEEFF, 141478, DADAFF",
        "seven": b"1,2,3,4,5,6,7",
        "spaces": b"  1 ,\t2 , 3\r\n, 4 , 5 , 6  ",
        "nine-digits": b"123456789, 1, 2, 3, 4, 5",
        "not-hex": b"GGGGGG, 1, 2, 3, 4, 5",
        "signs": b"+1, -1, 0x, 0x0x1, 1, 2",
        "empty-part": b"1,,2,3,4,5",
        "fullwidth": "１２３, 1, 2, 3, 4, 5".encode("utf-8"),
    }


# --- time sheet databases ----------------------------------------------------------
#
# Database files as the program makes them: the statements its creation runs
# (store/Schema.cpp), the information record enciphered with the key the
# program derives (Database::DeriveKey: the SHA-1 words of its pass phrase,
# each little-endian), a job, two employees, day records, a column layout and
# the persistent values. Older and foreign versions differ where those files
# differ. Pages of 512 bytes keep the files small for the fuzzer; one seed
# keeps the engine's default of 4096.

DB_KEY = struct.pack("<5I", *struct.unpack(">5I", hashlib.sha1(b"470315926608174253981").digest()))

DB_SCHEMA = """
CREATE TABLE `t0` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` BLOB, `f2` BLOB, `f3` BLOB, `f4` BLOB, `f5` BLOB);
CREATE TABLE `t1` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` VARCHAR(256), `f2` VARCHAR(256), `f3` BLOB, `f4` BLOB);
CREATE TABLE `t2` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` VARCHAR(512) NOT NULL, `f2` INTEGER, `f3` INTEGER,
  `f4` INTEGER, `f5` INTEGER, `f6` INTEGER, `f7` INTEGER, `f8` INTEGER, `f9` INTEGER, `fa` INTEGER, `fb` INTEGER,
  `fc` INTEGER, `fd` REAL, `fe` VARCHAR(256){colours});
CREATE TABLE `t3` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT,
  `f1` INTEGER NOT NULL REFERENCES `t2`(`f0`) ON DELETE CASCADE,
  `f2` INTEGER NOT NULL REFERENCES `t1`(`f0`) ON DELETE CASCADE, `f3` INTEGER NOT NULL, `f4` INTEGER, `f5` INTEGER,
  `f6` INTEGER, `f7` INTEGER, `f8` VARCHAR(4096), `f9` VARCHAR(512));
CREATE TABLE `t4` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT,
  `f1` INTEGER NOT NULL REFERENCES `t1`(`f0`) ON DELETE CASCADE, `f2` INTEGER, `f3` INTEGER, `f4` INTEGER,
  `f5` INTEGER, `f6` INTEGER, `f7` INTEGER, `f8` INTEGER, `f9` INTEGER,
  `fa` INTEGER NOT NULL REFERENCES `t2`(`f0`) ON DELETE CASCADE);
CREATE TABLE `t6` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` INTEGER, `f2` INTEGER, `f3` INTEGER, `f4` INTEGER,
  `f5` INTEGER);
CREATE TABLE `t5` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` INTEGER, `f2` INTEGER, `f3` INTEGER, `f4` INTEGER,
  `f5` VARCHAR(256));
CREATE INDEX `it31` ON `t3`(`f1`);
CREATE INDEX `it32` ON `t3`(`f2`);
CREATE INDEX `it33` ON `t3`(`f3`);
CREATE INDEX `it44` ON `t4`(`f1`);
CREATE INDEX `it45` ON `t4`(`fa`);
"""
DB_COLOURS = ", `ff` INTEGER, `fg` INTEGER, `fh` INTEGER, `fi` INTEGER, `fj` INTEGER, `fk` INTEGER"


def db_value(value_type, payload):
    return ev_encipher(DB_KEY, value_type, payload, 0xA4)


def db_text(text):
    return db_value(0, text.encode("utf-8"))


def db_days(when):
    """A DateTime enciphered: days since 1899-12-30 as a little-endian double; None: not set."""
    if when is None:
        return db_value(3, b"")
    days = (when - datetime.datetime(1899, 12, 30)).total_seconds() / 86400
    return db_value(3, struct.pack("<d", days))


def db_seconds(when):
    """A DateTime in an INTEGER column: wall-clock seconds since 1970."""
    return calendar.timegm(when.timetuple())


def time_sheet_db(version="1.2.3", type_tag="QMKHL", colours=True, info=True, wal=False, page_size=512):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "seed.db")
        db = sqlite3.connect(path, isolation_level=None)
        db.execute(f"PRAGMA page_size = {page_size}")
        db.executescript(DB_SCHEMA.format(colours=DB_COLOURS if colours else ""))
        made = datetime.datetime(2026, 12, 12, 10, 30)
        if info:
            db.execute("INSERT INTO `t0` (`f1`, `f2`, `f3`, `f4`, `f5`) VALUES (?, ?, ?, ?, ?)",
                       (db_text("Quillmark - Time Sheet"), db_text(version), db_text(type_tag), db_days(made),
                        db_days(None)))
        else:
            db.execute("DROP TABLE `t0`")
        nine, five = db_seconds(made.replace(hour=9, minute=0)), db_seconds(made.replace(hour=17, minute=0))
        job = [1, "Office", nine, five] + [None] * 6 + [5, 30, 300, 0.0, ""]
        if colours:
            job += [16777215, 1315860, 15658751, 1315960, 14342911, 1316020]
        db.execute(f"INSERT INTO `t2` VALUES ({', '.join('?' * len(job))})", job)
        db.execute("INSERT INTO `t1` VALUES (1, 'Lee', 'Ann', ?, ?)",
                   (db_text(hashlib.sha1(b"").hexdigest().upper()), db_days(None)))
        db.execute("INSERT INTO `t1` VALUES (2, 'Park', 'Kim', ?, ?)",
                   (db_text(hashlib.sha1(b"pw").hexdigest().upper()), db_days(None)))
        day = lambda d: db_seconds(datetime.datetime(2026, 12, d, 0, 0, 30))
        at = lambda h, m: db_seconds(made.replace(hour=h, minute=m))
        db.executemany("INSERT INTO `t3` (`f1`, `f2`, `f3`, `f4`, `f6`, `f7`, `f5`, `f9`, `f8`) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       [(1, 1, day(1), at(9, 0), at(12, 0), at(12, 30), at(17, 0), "12", "visit"),
                        (1, 1, day(2), at(9, 0), None, None, at(17, 0), "", ""),
                        (1, 2, day(1), None, None, None, None, "", "note")])
        db.execute("INSERT INTO `t4` VALUES (1, 1, 120, 60, 60, 60, 60, 40, 40, 80, 1)")
        db.execute("INSERT INTO `t6` VALUES (1, 1, 0, 0, 0, 0)")
        db.executemany("INSERT INTO `t5` (`f1`, `f2`, `f3`, `f4`, `f5`) VALUES (?, ?, ?, ?, ?)",
                       [(1, 1, 0, 0, "New Year's Day"), (2, 5, 5, 1, "Memorial Day"),
                        (1, 12, 25, 0, "Christmas Day")])
        if wal:
            db.execute("PRAGMA journal_mode = WAL")
        db.close()
        with open(path, "rb") as f:
            data = bytearray(f.read())
    # The header's "version valid for" and engine version: fixed, so that the
    # bytes do not depend on the SQLite that made them.
    data[92:100] = data[24:28] + struct.pack(">I", 3040001)
    return bytes(data)


def time_sheet_dbs():
    return {
        "current": time_sheet_db(),
        "current-4k-pages": time_sheet_db(page_size=4096),
        "v1.2.2": time_sheet_db(version="1.2.2"),
        "v1.2.1": time_sheet_db(version="1.2.1", colours=False),
        "v1.1": time_sheet_db(version="1.1", colours=False),
        "newer": time_sheet_db(version="2.0"),
        "other-type": time_sheet_db(type_tag="OTHER"),
        "no-info": time_sheet_db(info=False),
        "wal": time_sheet_db(wal=True),
    }


@corpus("databasefile")
def database_file_seeds():
    seeds = time_sheet_dbs()
    seeds["empty"] = b""
    seeds["text"] = b"Quillmark - Time Sheet\n"
    return seeds


def zip_of(entries, deflate=True):
    """An archive of (name, bytes) entries, with fixed times so that it is the same every run."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "seed.zip")
        with zipfile.ZipFile(path, "w") as archive:
            for name, data in entries:
                info = zipfile.ZipInfo(name, date_time=(2026, 12, 12, 10, 30, 0))
                info.compress_type = zipfile.ZIP_DEFLATED if deflate else zipfile.ZIP_STORED
                info.create_system = 0
                archive.writestr(info, data)
        with open(path, "rb") as f:
            return f.read()


# importcheck: the first byte picks the name ending (.db, .zip, .ZIP, .qmkhldb).
IMPORT_ENDINGS = {".db": 0, ".zip": 1, ".ZIP": 2, ".qmkhldb": 3}


@corpus("importcheck")
def import_check_seeds():
    seeds = {}
    dbs = time_sheet_dbs()
    for name, data in dbs.items():
        seeds[f"{name}-db"] = bytes([IMPORT_ENDINGS[".db"]]) + data
    # Archives as the database export writes them: the file as the one entry.
    for name in ("current", "v1.2.1", "newer", "other-type"):
        seeds[f"{name}-zip"] = (bytes([IMPORT_ENDINGS[".zip"]]) +
                                zip_of([("Quillmark_Hourlog_Dec_12_2026.db", dbs[name])]))
    good = dbs["current"]
    seeds["stored-ZIP"] = bytes([IMPORT_ENDINGS[".ZIP"]]) + zip_of([("backup.db", good)], deflate=False)
    seeds["two-entries-zip"] = bytes([IMPORT_ENDINGS[".zip"]]) + zip_of([("a.db", good), ("b.db", good)])
    seeds["climbing-entry-zip"] = bytes([IMPORT_ENDINGS[".zip"]]) + zip_of([("../../evil.db", good)])
    seeds["folder-entry-zip"] = bytes([IMPORT_ENDINGS[".zip"]]) + zip_of([("backups/", b"")])
    seeds["foreign-zip"] = bytes([IMPORT_ENDINGS[".zip"]]) + zip_of([("holiday.jpg", b"JPEG?" * 50)])
    seeds["zip-named-db"] = bytes([IMPORT_ENDINGS[".db"]]) + zip_of([("x.db", good)])
    seeds["empty-qmkhldb"] = bytes([IMPORT_ENDINGS[".qmkhldb"]])
    seeds["text-db"] = bytes([IMPORT_ENDINGS[".db"]]) + b"not a database\n"
    # Found by the fuzzer: a 1.1 file whose information reads but whose
    # conversion fails, so the replaced database is put back from the safety copy.
    broken = bytearray(dbs["v1.1"])
    broken[2536], broken[6384] = 0x3F, 0x02
    seeds["v1.1-conversion-fails-db"] = bytes([IMPORT_ENDINGS[".db"]]) + bytes(broken)
    return seeds


# --- grid commands ---------------------------------------------------------------
#
# gridcommands_fuzz.cpp reads: a locale byte, then operations of a row byte
# (row + 1), a column byte (column + 1), an operation byte and its arguments.

GRID_OPS = {"save": 0, "command": 1, "clip-text": 2, "clip-line": 3, "save-line": 4, "read-only": 5,
            "month": 6, "clear-line": 7, "clip-fails": 8}
GRID_COMMANDS = {"cut": 1, "copy": 2, "paste": 3, "delete": 4, "cut-line": 5, "copy-line": 6,
                 "paste-line": 7, "clear-line": 8, "duplicate-line": 9, "copy-month": 10}
GRID_TIMES = ["9:00 AM", "12:30 PM", "5:15 PM", "17:45", "8", "930", "12:00", "0:00", "23:59", "11:59 PM", "9a",
              "5p", "25:00", "9:60", "  7:05 ", "6.30", "18h15", "", " "]
GRID_LOCALES = ["en_US", "en_GB", "de_DE", "fr_FR", "ja_JP", "ar_EG", "ko_KR", "fi_FI"]


def g_text(text, utf16=False, repeat=None):
    data = text if isinstance(text, bytes) else text.encode("utf-16-le" if utf16 else "utf-8")
    assert len(data) < 64
    head = len(data) | (0x40 if utf16 else 0) | (0x80 if repeat is not None else 0)
    return bytes([head]) + data + (bytes([repeat]) if repeat is not None and data else b"")


def g_cell(value):
    """A cell text: an index into the typed times, None for empty, or a text."""
    if value is None:
        return b"\1"
    if isinstance(value, str) and value in GRID_TIMES:
        return bytes([0, GRID_TIMES.index(value)])
    return b"\2" + (value if isinstance(value, bytes) else g_text(value))


def g_line(cells, end=0):
    assert len(cells) == 9
    return b"\1" + b"".join(g_cell(c) for c in cells) + bytes([end])


def g_op(op, row=0, column=0, args=b""):
    return bytes([row + 1, column + 1, GRID_OPS[op]]) + args


def g_save(day, column, value):
    return g_op("save", day - 1, column, g_cell(value))


def g_command(name, day, column=0):
    return g_op("command", day - 1, column, bytes([GRID_COMMANDS[name]]))


@corpus("gridcommands")
def grid_command_seeds():
    seeds = {}
    seeds["type-a-day"] = bytes([0]) + (g_save(3, 1, "9:00 AM") + g_save(3, 2, "12:00") + g_save(3, 3, "12:30 PM") +
                                        g_save(3, 4, "5:15 PM") + g_save(3, 7, "42") +
                                        g_save(3, 8, "met the client's team") + g_save(3, 1, None))
    seeds["empty-a-day"] = bytes([0]) + (g_save(1, 1, None) + g_save(1, 2, None) + g_save(1, 3, None) +
                                         g_save(1, 4, None) + g_save(1, 7, " ") + g_save(1, 8, None))
    seeds["unreadable-times"] = bytes([0]) + (g_save(2, 1, "25:00") + g_save(2, 4, "9:60") + g_save(5, 1, "x") +
                                              g_save(5, 0, "9:00") + g_save(5, 5, "8") + g_save(40, 1, "9"))
    seeds["line-commands"] = bytes([0]) + (g_command("copy-line", 1) + g_command("paste-line", 5) +
                                           g_command("duplicate-line", 5) + g_command("duplicate-line", 7) +
                                           g_command("cut-line", 2) + g_command("paste-line", 9) +
                                           g_command("clear-line", 9) + g_command("copy-month", 1))
    seeds["cell-commands"] = bytes([0]) + (g_command("copy", 1, 1) + g_command("paste", 8, 4) +
                                           g_command("cut", 1, 8) + g_command("paste", 25, 8) +
                                           g_command("delete", 12, 1) + g_command("copy", 25, 8) +
                                           g_command("paste", 26, 8) + g_command("paste", 25, 8))
    holiday_line = ["Fri, December 25, 2026", "8:00", "", "", "4:00 PM", "8", "0", "", "Christmas Day: visit"]
    seeds["pasted-lines"] = bytes([0]) + (
        g_op("clip-line", 0, 0, g_line(holiday_line, 2)) + g_command("paste-line", 24) +
        g_command("paste-line", 10) +
        g_op("clip-line", 0, 0, g_line(["", "7", "", "", "3p", "", "", "a\tb", "c"], 1)) +
        g_command("paste-line", 11) +
        g_op("clip-line", 0, 0, g_line(["", "oops", "", "", "", "", "", "", ""])) + g_command("paste-line", 1) +
        g_op("clip-text", 0, 0, g_text("9:00\t17:00")) + g_command("paste-line", 12) +
        g_op("save-line", 13, 0, g_line(["", "9", "", "", "17", "", "", "x", "y"])[:-1] + b"\0"))
    seeds["read-only"] = bytes([0]) + (g_op("read-only") + g_save(1, 1, "8") + g_command("cut-line", 1) +
                                       g_command("paste", 2, 1) + g_op("clear-line", 0) + g_op("read-only") +
                                       g_save(1, 1, "8"))
    seeds["months-and-people"] = bytes([0]) + (g_op("month", 0, 0, bytes([2, 0, 2])) + g_save(1, 8, "New Year") +
                                               g_op("month", 0, 0, bytes([1, 1, 3])) + g_save(29, 1, "9") +
                                               g_op("month", 0, 0, bytes([0, 0, 0])) + g_save(1, 1, "9") +
                                               g_op("month", 0, 0, bytes([3, 0, 0])) + g_save(1, 1, "7:00"))
    seeds["long-and-odd-texts"] = bytes([0]) + (
        g_save(6, 7, g_text("0123456789abcdef", repeat=255)) + g_save(6, 8, g_text("Überstunden ", repeat=255)) +
        g_save(7, 8, g_text(b"\x3d\xd8\x00\xde\x3d\xd8", utf16=True)) + g_save(7, 7, "it's; DROP TABLE `t3`") +
        g_save(8, 8, "line\r\nbreak\x01\x07") + g_save(9, 8, "\u00a0\u2003"))
    seeds["clipboard-fails"] = bytes([0]) + (g_op("clip-fails") + g_command("cut", 1, 1) + g_command("cut-line", 2) +
                                             g_op("clip-fails") + g_command("cut", 1, 1))
    seeds["german"] = bytes([GRID_LOCALES.index("de_DE")]) + (g_save(3, 1, "17:30") + g_save(3, 4, "9") +
                                                              g_command("copy-line", 3) + g_command("paste-line", 4))
    # Found by the fuzzer: blanks other than spaces left a record that held nothing.
    seeds["blank-texts"] = bytes([0]) + (g_save(12, 1, None) + g_save(12, 8, "\n") + g_save(4, 7, "\t") +
                                         g_save(5, 8, "\u3000") + g_save(1, 7, "\r\n"))
    seeds["japanese"] = bytes([GRID_LOCALES.index("ja_JP")]) + (g_save(3, 1, "午前9:00") + g_save(3, 4, "17:00"))
    return seeds
# --- holiday list files ------------------------------------------------------

HOLI_HEADER = ('; Holidays defined in "Quillmark - Time Sheet" v.1.2.3\n'
               '; (Saved on 12/6/2026 9:58:44 AM)\n'
               '; (User Locale: English_United States.1252)\n'
               '; (Country Code: 1)\n\n')
BOM = b"\xef\xbb\xbf"


@corpus("holiday_file")
def holiday_file_seeds():
    us = ('1,0,0,1,1,"New Year\'s Day"\n2,2,1,1,1,"Martin Luther King Day"\n'
          '2,2,1,2,1,"Presidents\' Day"\n2,5,1,5,1,"Memorial Day"\n1,0,0,7,4,"Independence Day"\n'
          '2,0,1,9,1,"Labor Day"\n2,3,4,11,1,"Thanksgiving Day"\n1,0,0,12,25,"Christmas"\n')
    return {
        "saved-us": BOM + (HOLI_HEADER + us).encode(),
        "no-bom-crlf": (HOLI_HEADER + us).replace("\n", "\r\n").encode(),
        "quotes-commas": BOM + '2,1,0,11,9,"Day of the Dead, Part ""2"""\n1,0,0,7,4,,"x"\n'.encode(),
        "unquoted-name": b"  1,0,0,7,4,  Fourth  \n1,0,0,12,25\n",
        "undated": BOM + b'2,5,1,-1,-1,"Y"\n1,0,0,2,31,"Feb 31"\n1,3,6,2,29,"Leap"\n',
        "odd-numbers": b'1,,x,3x,2,"N"\n1,+0,-0,  12 ,25,"spaced"\n1,0,0,99999999999,1,"big"\n',
        "unicode-names": BOM + '1,0,0,5,17,"Grunnlovsdag 🇳🇴"\n1,0,0,10,3,"Tag der Deutschen Einheit"\n'
                                '1,0,0,1,7,"Рождество\tХристово"\n'.encode(),
        "bad-kind": b'1,0,0,1,1,"Good"\n3,0,0,1,1,"X"\n',
        "bad-month": b'1,0,0,13,1,"X"\n',
        "four-fields": b'1,0,0,12\n',
        "comments-only": b"; one\n\n   ; two\n\t\n",
        "quote-edge": b'1,0,0,1,1,"\n1,0,0,1,2,""""\n1,0,0,1,3,"a""\n1,0,0,1,4,a"b"c\n',
        "invalid-utf8": b'1,0,0,1,1,"\xff\xfe\xc3"\n',
    }


# --- typed and pasted times ------------------------------------------------------

# Indexes into QLocale::matchingLocales(AnyLanguage, AnyScript, AnyTerritory)
# of Debian 12's Qt 6.4 (624 locales, so two bytes pick one); another Qt
# lists them in another order, which makes these other locales, still seeds.
TIME_LOCALES = {"ar_EG": 12, "bg_BG": 65, "zh_TW": 89, "en_US": 112, "fr_CA": 236, "de_DE": 306,
                "hi_IN": 324, "ja_JP": 341, "ko_KR": 361, "nds_DE": 381, "fa_IR": 448, "es_US": 545}


def time_input(locale, column, row, chosen, text):
    out = int_in_range(TIME_LOCALES[locale], 0, 623) + int_in_range(column, 1, 4)
    for cell in row:
        hour, minute = cell if cell else (24, 0)
        out += int_in_range(hour, 0, 24) + int_in_range(minute, 0, 59)
    out += int_in_range(chosen[0], 0, 23) + int_in_range(chosen[1], 0, 59)
    return out + text.encode("utf-8")


@corpus("time_text")
def time_text_seeds():
    empty_row = [None] * 4
    morning = [(8, 0), (12, 0), None, None]
    cases = {
        "en-nine": ("en_US", 1, empty_row, (9, 0), "9"),
        "en-one-after-lunch": ("en_US", 4, morning, (17, 30), "1"),
        "en-pm": ("en_US", 2, morning, (0, 0), "12:30 pm"),
        "en-am-dots": ("en_US", 1, empty_row, (23, 59), "7:05 a.m."),
        "en-shown": ("en_US", 3, morning, (12, 0), "12:45 PM"),
        "en-seconds": ("en_US", 4, morning, (6, 7), "5:30:15"),
        "en-24": ("en_US", 4, [(20, 0), None, None, None], (1, 1), "24:00"),
        "de": ("de_DE", 1, empty_row, (7, 45), "7.45"),
        "de-blank": ("de_DE", 1, empty_row, (7, 45), "   "),
        "fr-ca": ("fr_CA", 4, morning, (13, 5), "13 h 05"),
        "nds": ("nds_DE", 1, empty_row, (9, 15), "Kl. 9.15"),
        "bg": ("bg_BG", 2, morning, (12, 0), "12:30 ч."),
        "zh-tw": ("zh_TW", 1, empty_row, (9, 0), "上午9:00"),
        "ko": ("ko_KR", 4, morning, (18, 0), "오후 6:00"),
        "ja": ("ja_JP", 1, empty_row, (0, 0), "0:00"),
        "ar-digits": ("ar_EG", 1, empty_row, (21, 0), "٩:٠٠ م"),
        "fa-digits": ("fa_IR", 4, morning, (17, 0), "۱۷:۳۰"),
        "hi": ("hi_IN", 1, empty_row, (10, 0), "10:00 am"),
        "es-us": ("es_US", 4, morning, (16, 0), "4:00 p.m."),
        "junk": ("en_US", 1, empty_row, (0, 0), "9:7x"),
        "fullwidth": ("ja_JP", 1, empty_row, (0, 0), "１２：３０"),
    }
    return {name: time_input(*case) for name, case in cases.items()}


# --- the settings file -----------------------------------------------------------

def settings_input(work_area, direct, ini):
    """work_area: (x, y, w, h) or None; direct: four sides; ini: the file."""
    out = flag(work_area is not None)
    if work_area:
        x, y, w, h = work_area
        out += (int_in_range(x, -5000, 5000) + int_in_range(y, -5000, 5000) +
                int_in_range(w, 200, 10000) + int_in_range(h, 200, 10000))
    for side in direct:
        out += int_in_range(side, -2**31, 2**31 - 1)
    return out + ini.encode("utf-8")


@corpus("settings")
def settings_seeds():
    full_hd = (0, 0, 1920, 1040)
    unset = [-2**31] * 4
    exit_values = ("[Settings]\nSelEmployeeID=2\nSelSiteID=1\nDatabaseFolderPath=/home/ann/Time Sheets\n"
                   "mwmax=0\nmwl=100\nmwr=1300\nmwt=50\nmwb=950\n")
    return {
        "empty": settings_input(None, unset, ""),
        "exit-values": settings_input(full_hd, [100, 50, 1300, 950], exit_values),
        "off-screen": settings_input((1920, 0, 1280, 1024), [-3000, -3000, -100, -100],
                                     "[Settings]\nmwl=-3000\nmwr=-100\nmwt=-3000\nmwb=-100\nmwmax=1\n"),
        "reversed": settings_input(full_hd, [500, 500, 100, 100],
                                   "[Settings]\nmwl=500\nmwr=100\nmwt=500\nmwb=100\n"),
        "extremes": settings_input((-1280, -200, 1280, 1024), [-2**31 + 1, -2**31 + 1, 2**31 - 1, 2**31 - 1],
                                   "[Settings]\nmwl=-2147483647\nmwr=4294967295\nmwt=-99999999999\nmwb=2147483647\n"),
        "half-stored": settings_input(full_hd, [-2**31, 10, 400, -2**31], "[Settings]\nmwr=400\nmwt=10\n"),
        "new-job-defaults": settings_input(full_hd, unset,
            "[Settings]\nUseMandatoryLunch=1\nMandatoryLunchMin=-30\nMinWrkDayMin4MandatoryLunch=360\n"
            "WorkdayInWeekdays=9:00:00 AM\nWorkdayOutWeekdays=5:00:00 PM\nAutobill4Holidays=1\n"
            "AutoHrsHoliday=8.00\nRenameItemized=1\nItemizedName=Mileage\nPrntOnlyDaysWrkd=1\n"),
        "printing": settings_input(full_hd, unset,
            "[Settings]\nHourlogPrintingFontName=DejaVu Sans\nHourlogPrintingTblSpacing=2\n"
            "HourlogPrintingFontSz=9\nHourlogPrintingIncDtTm=0\nHourlogPrintingFillCmntCol=0\n"),
        "odd-numbers": settings_input(full_hd, unset,
            "[Settings]\nAutoHrsHoliday=1e400\nHourlogPrintingFontSzf=inf\nSelEmployeeID=abc\n"
            "SelSiteID=0x10\nmwl=1.5\n"),
        "variants": settings_input(full_hd, unset,
            "[Settings]\nDatabaseFolderPath=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\aQPointF)\n"
            "ItemizedName=@ByteArray(abc)\nmwl=@Rect(1 2 3 4)\nSelSiteID=\"12\"\n"),
        "escapes": settings_input(full_hd, unset,
            "[Settings]\nDatabaseFolderPath=\"C:\\\\Users\\\\ann\\\\Time, Sheets\"\n"
            "ItemizedName=a\\tb\\x263a;comment\n%U00E9t%E9=1\n[Settings\nbroken\n"),
        "other-sections": settings_input(full_hd, unset,
            "[General]\nmwl=5\n[Settings/Sub]\nmwl=6\n[Settings]\nmwl=7\nmwl=8\n"),
    }


# --- the job form ---------------------------------------------------------------------

def job_form_input(locale, switches, used, answer_yes, through_settings, times, texts):
    """times: four (begin, end) pairs of "H:MM" or None; texts: name, threshold
    hours and minutes, lunch hours and minutes, holiday hours, Itemized title."""
    out = int_in_range(TIME_LOCALES[locale], 0, 623) + bytes([switches, used])
    out += flag(answer_yes) + flag(through_settings)
    for pair in times:
        for t in pair:
            minutes = 24 * 60 if t is None else int(t.split(":")[0]) * 60 + int(t.split(":")[1])
            out += int_in_range(minutes, 0, 24 * 60)
    return out + b"".join(chunk(t) for t in texts)


@corpus("job_form")
def job_form_seeds():
    office = [("9:00", "17:00"), ("9:00", "13:00"), (None, None), ("9:00", "17:00")]
    lunch, autobill, rename, only_worked, default, colours = 1, 2, 4, 8, 16, 32
    return {
        "plain": job_form_input("en_US", colours, 0b0001, True, True, office,
                                ["Main Street Office", "6", "0", "1", "0", "8.00", "Mileage"]),
        "every-switch": job_form_input("en_US", 0xFF, 0b1111, True, True, office,
                                       ["  Harbour  ", "", "30", "", "45", "7.5", "Parking fees"]),
        "lunch-too-long": job_form_input("de_DE", lunch, 0b0011, False, False, office,
                                         ["Lager", "0", "0", "5", "0", "8,00", ""]),
        "lunch-too-long-yes": job_form_input("de_DE", lunch | colours, 0b0011, True, True, office,
                                             ["Lager", "0", "0", "5", "0", "1.234,50", ""]),
        "no-name": job_form_input("en_US", 0, 0b0001, True, False, office, ["  \t ", "", "", "", "", "", ""]),
        "no-begin": job_form_input("en_US", 0, 0b0100, True, False, office, ["Night", "", "", "", "", "", ""]),
        "negative": job_form_input("fr_CA", lunch | autobill, 0b0001, True, False, office,
                                   ["Bureau", "-1", "0", "1", "0", "-3", ""]),
        "large-holiday": job_form_input("fa_IR", autobill | colours, 0b0001, True, True, office,
                                        ["دفتر", "", "", "", "", "۲۵٫۵", "هزینه"]),
        "huge-numbers": job_form_input("en_US", lunch | autobill, 0b0001, True, True, office,
                                       ["Big", "99999999999", "99999999999", "35791394", "7", "1e300", ""]),
        "long-names": job_form_input("ja_JP", rename | colours, 0b0001, True, True, office,
                                     ["名" * 600, "", "", "", "", "", "項目" * 200 + "😀"]),
        "controls": job_form_input("en_US", rename, 0b0001, True, True, office,
                                   ["Tab\there\x7f\x1b[31m", "", "", "", "", "", "a\rb\u2028c"]),
    }


# --- CSV fields ---------------------------------------------------------------------

@corpus("csv_field")
def csv_field_seeds():
    def line(fields):
        return flag(False) + b"\0".join(f.encode("utf-8") for f in fields)
    return {
        "plain": line(["42", "Main Street Office", "09:00:00", "8.000000", "Mileage"]),
        "specials": line(["", " ", "a,b", "a;b", "say \"hi\"", "\"", "tab\there", "two\r\nlines", "lf\nonly"]),
        "quote-edges": line(['"quoted"', '""', '"', 'a""b', 'x"', '"y']),
        "unicode": line(["Jörg Müller", "Ünïcödé, with comma", "😀", "\u2028", "\u00a0nbsp"]),
        "formula-like": line(["=SUM(A1:A9)", "+1", "-1", "@cmd", "'quoted"]),
        "utf16-lone-surrogate": flag(True) + b"a\0\x00\xd8b\0",
    }


# --- zip archives ----------------------------------------------------------------------

ZIP_DATE = (2026, 12, 6, 9, 58, 44)


def zip_bytes(entries):
    """entries: (name, data, unix_mode or None, flag_bits); stored, so the
    bytes do not depend on the zlib at hand."""
    import io
    import warnings
    import zipfile
    warnings.filterwarnings("ignore", "Duplicate name")
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as z:
        for name, data, mode, flag_bits in entries:
            info = zipfile.ZipInfo(name.replace("\0", "\x01NUL"), ZIP_DATE)
            info.create_system = 3 if mode is not None else 0
            info.external_attr = (mode << 16) if mode is not None else 0x20
            info.flag_bits |= flag_bits
            z.writestr(info, data)
    raw = out.getvalue()
    # zipfile cuts a name at a NUL; put the NUL in afterwards.
    return raw.replace(b"\x01NUL", b"\x00NUL")


def zip_raw(entries):
    return b"\0" + zip_bytes(entries)


def zip_built(entries, changes=()):
    """Mode 1: entries of (name, kind bits, content), then (offset, byte) changes."""
    out = b"\1" + int_in_range(len(entries), 0, 6)
    for name, kind, content in entries:
        out += chunk(name) + bytes([kind]) + chunk(content)
    out += int_in_range(len(changes), 0, 4)
    for offset, value in changes:
        out += int_in_range(offset, 0, 0xFFFF) + bytes([value])
    return out


def zip_round(name, content):
    return b"\2" + chunk(name) + content


@corpus("zip")
def zip_seeds():
    db = b"SQLite format 3\0" + pseudo_random("db", 300)
    unix, dos = 0o100644, None
    link, folder = 0o120777, 0o40755
    unix_made, link_kind, folder_kind, stored_kind, encrypted_kind = 1, 1 | 2, 1 | 4, 8, 16
    return {
        "export": zip_raw([("Quillmark_Hourlog_Dec_06_2026.db", db, unix, 0)]),
        "folders": zip_raw([("sheets/", b"", folder, 0), ("sheets/2026/december.csv", b"a,b\r\n", unix, 0),
                            ("sheets\\2027\\january.csv", b"c\r\n", dos, 0)]),
        "climb": zip_raw([("ok.txt", b"ok", unix, 0), ("../evil.txt", b"evil", unix, 0)]),
        "climb-deep": zip_raw([("a/b/../../../evil.txt", b"evil", unix, 0)]),
        "climb-backslash": zip_raw([("..\\..\\evil.txt", b"evil", dos, 0)]),
        "absolute": zip_raw([("/tmp/evil.txt", b"evil", unix, 0), ("\\\\server\\share\\x", b"x", dos, 0)]),
        "drive": zip_raw([("C:\\Windows\\evil.txt", b"evil", dos, 0), ("C:../evil.txt", b"evil", dos, 0)]),
        "symlink": zip_raw([("link", b"../outside", link, 0)]),
        "through-planted-link": zip_raw([("link/canary", b"overwritten", unix, 0), ("link", b"x", unix, 0)]),
        "encrypted": zip_raw([("secret.db", b"\x01" * 40, unix, 1)]),
        "duplicate": zip_raw([("same.txt", b"first", unix, 0), ("same.txt", b"second", unix, 0)]),
        "file-then-folder": zip_raw([("x", b"file", unix, 0), ("x/y", b"below a file", unix, 0)]),
        "dots": zip_raw([(".", b"dot", unix, 0), ("./", b"", folder, 0), ("./a/./b", b"b", unix, 0)]),
        "empty-name": zip_raw([("", b"nameless", unix, 0)]),
        "nul-name": zip_raw([("evil\0.txt", b"nul", unix, 0)]),
        "truncated": zip_raw([("Quillmark_Hourlog_Dec_06_2026.db", db, unix, 0)])[:200],
        "not-a-zip": b"\0" + b"PK\3\4 this is not an archive",
        "built-export": zip_built([("Quillmark_Hourlog_Dec_06_2026.db", unix_made, db[:200].replace(b"\0", b"\1"))]),
        "built-hostile": zip_built([("ok/fine.txt", unix_made, b"fine"), ("../../evil", 0, b"evil"),
                                    ("link", link_kind, b"../outside"), ("dir/", folder_kind, b""),
                                    ("stored.bin", stored_kind, b"\xff" * 100),
                                    ("locked", encrypted_kind, b"locked")]),
        "built-damaged": zip_built([("a.txt", 0, b"hello hello hello hello"), ("b.txt", stored_kind, b"bbbb")],
                                   [(14, 0xFF), (40, 0x00), (90, 0x41)]),
        "round-export": zip_round("Quillmark_Hourlog_Dec_06_2026.db", db),
        "round-unicode": zip_round("Arbeitszeit März ü 😀.holi", "1,0,0,12,25,\"Weihnachten\"\n".encode()),
        "round-empty": zip_round(".hidden", b""),
        "round-stored": zip_round("backup.zip", pseudo_random("zip", 500)),
    }


# --- writing and checking -----------------------------------------------------

def expected(name):
    files = MAKERS[name]()
    for file_name, data in files.items():
        assert "/" not in file_name and not file_name.startswith(".")
        assert isinstance(data, bytes), (name, file_name)
    return files


def write(name):
    folder = os.path.join(CORPUS, name)
    os.makedirs(folder, exist_ok=True)
    files = expected(name)
    for old in os.listdir(folder):
        if old not in files:
            os.remove(os.path.join(folder, old))
    for file_name, data in files.items():
        with open(os.path.join(folder, file_name), "wb") as out:
            out.write(data)
    print(f"{name}: {len(files)} files")


def check(name):
    folder = os.path.join(CORPUS, name)
    files = expected(name)
    problems = []
    present = set(os.listdir(folder)) if os.path.isdir(folder) else set()
    for extra in sorted(present - set(files)):
        problems.append(f"{name}/{extra}: not made by make_corpus.py")
    for file_name, data in sorted(files.items()):
        path = os.path.join(folder, file_name)
        if file_name not in present:
            problems.append(f"{name}/{file_name}: missing")
        else:
            with open(path, "rb") as existing:
                if existing.read() != data:
                    problems.append(f"{name}/{file_name}: differs from what make_corpus.py makes")
    return problems


def main(args):
    if args[:1] == ["--check"]:
        problems = []
        for name in sorted(MAKERS):
            problems += check(name)
        if os.path.isdir(CORPUS):
            for folder in sorted(os.listdir(CORPUS)):
                if folder not in MAKERS:
                    problems.append(f"{folder}: a corpus folder no maker writes")
        for problem in problems:
            print(problem, file=sys.stderr)
        if problems:
            print("run tests/fuzz/make_corpus.py to rewrite the corpus", file=sys.stderr)
            return 1
        print(f"{len(MAKERS)} corpus folders as make_corpus.py makes them")
        return 0
    names = args or sorted(MAKERS)
    for name in names:
        if name not in MAKERS:
            print(f"no maker for {name}", file=sys.stderr)
            return 2
        write(name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

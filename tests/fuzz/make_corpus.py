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

import hashlib
import os
import struct
import sys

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

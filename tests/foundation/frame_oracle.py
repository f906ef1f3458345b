#!/usr/bin/env python3
"""Independent encoder of room signalling frames, for the frame tests.

Each stdin line: "<key hex> <counter> <type> <body hex or ->" followed by any
of "version=V n=N pad=P" to force a header field, or "cut=C" to keep only the
first C enciphered bytes (for malformed or unusual frames). Prints
the frame as hex, one line per input line.

Frame: 03 02 01 | version u8 | counter u16 | type u8 | N u16 | pad u16 |
N enciphered bytes | 06 05 04, little-endian. The body is zero-filled to
whole 16-byte blocks and enciphered with AES-ECB; pad = N - body length.
"""
import struct
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


def frame(key, counter, enc_type, body, version=1, n=None, pad=None, cut=None):
    filled = body + b"\0" * (-len(body) % 16)
    if filled:
        enc = Cipher(algorithms.AES(key), modes.ECB()).encryptor()
        sealed = enc.update(filled) + enc.finalize()
    else:
        sealed = b""
    if cut is not None:
        sealed = sealed[:cut]
    n_field = len(sealed) if n is None else n
    pad_field = len(sealed) - len(body) if pad is None else pad
    head = struct.pack("<3sBHBHH", b"\x03\x02\x01", version, counter, enc_type, n_field, pad_field)
    return head + sealed + b"\x06\x05\x04"


def main():
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        key = bytes.fromhex(parts[0])
        counter = int(parts[1])
        enc_type = int(parts[2])
        body = b"" if parts[3] == "-" else bytes.fromhex(parts[3])
        overrides = {k: int(v) for k, v in (p.split("=") for p in parts[4:])}
        print(frame(key, counter, enc_type, body, **overrides).hex())


main()

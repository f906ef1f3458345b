#!/usr/bin/env python3
"""Independent AES-ECB oracle for the cipher tests.

Reads lines "<key hex> <body hex>" on stdin and prints, per line, the body
zero-filled to a whole number of 16-byte blocks and enciphered with AES-ECB
under the key (128/192/256 by key length), as hex. An empty body prints "-".
"""
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


def main():
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        key = bytes.fromhex(parts[0])
        body = bytes.fromhex(parts[1]) if len(parts) > 1 else b""
        if len(body) % 16:
            body += b"\0" * (16 - len(body) % 16)
        enc = Cipher(algorithms.AES(key), modes.ECB()).encryptor()
        out = enc.update(body) + enc.finalize()
        print(out.hex() if out else "-")


main()

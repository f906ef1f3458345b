#!/usr/bin/env python3
"""Independent AES-128-ECB for the media control payloads, for tests.

Reads lines "enc|dec <key hex> <body hex>" on stdin and prints the result as hex per line
("-" for empty). enc zero-fills the body to whole 16-byte blocks first.
"""
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

for line in sys.stdin:
    parts = line.split()
    if not parts:
        continue
    mode, key = parts[0], bytes.fromhex(parts[1])
    body = bytes.fromhex(parts[2]) if len(parts) > 2 else b""
    cipher = Cipher(algorithms.AES(key), modes.ECB())
    if mode == "enc":
        if len(body) % 16:
            body += b"\0" * (16 - len(body) % 16)
        out = cipher.encryptor().update(body)
    else:
        out = cipher.decryptor().update(body)
    print(out.hex() if out else "-")

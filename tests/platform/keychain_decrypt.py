"""Independent reader of the keychain file: decrypts it with AES-256-GCM and prints one
line per item as hex(service) hex(account) hex(value)."""
import struct
import sys

from cryptography.hazmat.primitives.ciphers.aead import AESGCM

items_path, key_path = sys.argv[1], sys.argv[2]
blob = open(items_path, "rb").read()
key = open(key_path, "rb").read()
assert len(key) == 32, "key must be 32 bytes"
header, nonce, sealed = blob[:5], blob[5:17], blob[17:]
assert header == b"KVKC\x01", header
plain = AESGCM(key).decrypt(nonce, sealed, header)

pos = 0


def take(n):
    global pos
    chunk = plain[pos:pos + n]
    assert len(chunk) == n
    pos += n
    return chunk


(count,) = struct.unpack("<I", take(4))
for _ in range(count):
    parts = []
    for _ in range(3):
        (length,) = struct.unpack("<I", take(4))
        parts.append(take(length).hex())
    print(" ".join(parts))
assert pos == len(plain)

#!/usr/bin/env python3
"""Writes a zip archive with Python's own zipfile module (an independent maker of the fixtures).

Usage: make_zip.py <out.zip>, with a JSON list of entries on stdin; each entry is
{"name": ..., "text": ... | "hex": ..., "deflate": bool, "symlink": bool, "size_claim": int}.
"size_claim" rewrites the entry's declared uncompressed size in both headers (a lying header);
"flip_crc" corrupts the stored checksum.
"""
import json
import struct
import sys
import zipfile


def main():
    out = sys.argv[1]
    entries = json.load(sys.stdin)
    with zipfile.ZipFile(out, "w") as z:
        for e in entries:
            info = zipfile.ZipInfo(e["name"], date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED if e.get("deflate") else zipfile.ZIP_STORED
            if e.get("symlink"):
                info.create_system = 3
                info.external_attr = (0o120777 << 16)
            data = bytes.fromhex(e["hex"]) if "hex" in e else e.get("text", "").encode()
            z.writestr(info, data)
    patches = [e for e in entries if "size_claim" in e or e.get("flip_crc")]
    if not patches:
        return
    raw = bytearray(open(out, "rb").read())
    for e in patches:
        name = e["name"].encode()
        # Local header: signature PK\3\4; central header: PK\1\2. Patch every header naming the entry.
        for sig, crc_at, usize_at, name_len_at, name_at in ((b"PK\x03\x04", 14, 22, 26, 30),
                                                            (b"PK\x01\x02", 16, 24, 28, 46)):
            pos = raw.find(sig)
            while pos >= 0:
                (nlen,) = struct.unpack_from("<H", raw, pos + name_len_at)
                if raw[pos + name_at:pos + name_at + nlen] == name:
                    if "size_claim" in e:
                        struct.pack_into("<I", raw, pos + usize_at, e["size_claim"])
                    if e.get("flip_crc"):
                        (crc,) = struct.unpack_from("<I", raw, pos + crc_at)
                        struct.pack_into("<I", raw, pos + crc_at, crc ^ 0xFFFFFFFF)
                pos = raw.find(sig, pos + 4)
    open(out, "wb").write(raw)


if __name__ == "__main__":
    main()

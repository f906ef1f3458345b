#!/usr/bin/env python3
"""Independent encoder of the engine's RTP-shaped datagrams, for tests.

Reads one JSON object per line on stdin and prints the datagram it describes as hex:
  version (default 3), p (bool), x (bool), cc (int, CSRC entries written as zeros unless
  "csrc" lists them), m (bool), pt, seq, ts, ssrc,
  profile, extlen (signed, in bytes), extdata (hex; default extlen zero bytes when >= 0),
  payload (hex), truncate (keep only the first n bytes of the result).
Header fields are little-endian, unlike RFC 3550.
"""
import json
import struct
import sys


def build(d):
    cc = d.get("cc", 0)
    b0 = (d.get("version", 3) << 6) | (0x20 if d.get("p") else 0) | (0x10 if d.get("x") else 0) | cc
    b1 = (0x80 if d.get("m") else 0) | d.get("pt", 0)
    out = struct.pack("<BBHII", b0, b1, d.get("seq", 0), d.get("ts", 0), d.get("ssrc", 0))
    csrc = d.get("csrc", [0] * cc)
    out += b"".join(struct.pack("<I", c) for c in csrc)
    if d.get("x"):
        extlen = d.get("extlen", 0)
        out += struct.pack("<hh", d.get("profile", 0), extlen)
        out += bytes.fromhex(d["extdata"]) if "extdata" in d else bytes(max(extlen, 0))
    out += bytes.fromhex(d.get("payload", ""))
    if "truncate" in d:
        out = out[: d["truncate"]]
    return out


for line in sys.stdin:
    line = line.strip()
    if line:
        print(build(json.loads(line)).hex())

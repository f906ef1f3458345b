#!/usr/bin/env python3
"""Independent writer of the media servers' control payloads, for tests.

Reads one JSON object per line on stdin: {"type": <packet type>, <field>: <value>, ...,
"truncate": n (optional)} and prints the payload as hex. Missing fields are 0. Layouts
are little-endian, unaligned, in the order the media servers use.
"""
import json
import struct
import sys

LAYOUTS = {
    30: [("H", "type"), ("i", "roomId"), ("q", "userId"), ("i", "sessionKey"), ("B", "fixedA"),
         ("B", "fixedB"), ("H", "fixedC"), ("H", "mediaVersion"), ("B", "micType"), ("h", "mic"),
         ("32s", "reserved")],
    31: [("H", "type"), ("i", "roomId"), ("q", "userId"), ("B", "result"), ("i", "serverA"),
         ("H", "serverB"), ("B", "serverC"), ("H", "serverD"), ("i", "jitterDelay"), ("B", "micType"),
         ("h", "mic")],
    32: [("H", "type"), ("i", "roomId"), ("q", "userId"), ("i", "sessionKey"), ("B", "operation"),
         ("I", "bandwidth"), ("B", "micType"), ("h", "mic")],
    33: [("H", "type"), ("i", "roomId"), ("q", "userId"), ("B", "operation"), ("I", "serverData"),
         ("B", "result"), ("B", "micType"), ("h", "mic")],
    35: [("H", "type"), ("i", "valueA"), ("q", "valueB"), ("i", "valueC"), ("H", "valueD")],
    38: [("H", "type"), ("q", "userId"), ("I", "sendTime"), ("B", "micType"), ("h", "mic")],
    40: [("H", "type"), ("q", "userId"), ("i", "ssrc"), ("H", "sequence")],
    44: [("H", "type"), ("q", "valueA"), ("i", "valueB"), ("H", "valueC"), ("I", "valueD"), ("h", "valueE"),
         ("H", "valueF")],
    45: [("H", "type"), ("q", "valueA"), ("I", "valueB")],
    80: [("H", "type"), ("i", "serverId"), ("i", "roomId"), ("q", "userId"), ("i", "sessionKey"),
         ("I", "sendTime")],
    81: [("H", "type"), ("i", "serverId"), ("i", "serverA"), ("q", "serverB"), ("I", "sendTime")],
    90: [("H", "type"), ("i", "roomId"), ("q", "userId"), ("i", "sessionKey"), ("H", "bandwidth"),
         ("I", "sendTime"), ("H", "listenFlag"), ("h", "reportKind"), ("H", "delay"), ("B", "micType"),
         ("h", "mic"), ("h", "count")],
}


def build(d):
    out = b""
    for fmt, name in LAYOUTS[d["type"]]:
        value = d.get(name, 0)
        if fmt.endswith("s"):
            value = bytes.fromhex(value) if value else b""
        out += struct.pack("<" + fmt, value)
    for ch in d.get("channels", []):
        out += struct.pack("<iiiii", *ch)
    if "truncate" in d:
        out = out[: d["truncate"]]
    return out


for line in sys.stdin:
    line = line.strip()
    if line:
        print(build(json.loads(line)).hex())

"""Prints 1 when some interface other than loopback is up, running and has an IPv4/IPv6 address
(what the Linux reachability source calls Wi-Fi), else 0. Reads iproute2's JSON, an account of
the interfaces independent of getifaddrs."""
import json
import subprocess

IFF_UP, IFF_LOOPBACK = 0x1, 0x8

links = json.loads(subprocess.run(["ip", "-j", "addr"], check=True, capture_output=True, text=True).stdout)
reachable = False
for link in links:
    flags = set(link.get("flags", []))
    if "LOOPBACK" in flags or "UP" not in flags:
        continue
    # IFF_RUNNING is the kernel's "operationally up"; an interface without carrier state reports UNKNOWN.
    if link.get("operstate") not in ("UP", "UNKNOWN"):
        continue
    if any(a.get("family") in ("inet", "inet6") for a in link.get("addr_info", [])):
        reachable = True
print(1 if reachable else 0)

#!/usr/bin/env python3
"""Writes a zip archive with Python's zipfile, for the chat page bundle tests: the entries come
as JSON on standard input, [{"name": ..., "data": ...} | {"name": ..., "link": target} |
{"name": ...folder/}], and the archive goes to the path given as the only argument."""
import json
import stat
import sys
import zipfile


def main():
    entries = json.load(sys.stdin)
    with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
        for e in entries:
            info = zipfile.ZipInfo(e['name'])
            info.create_system = 3  # Unix, so the mode bits below are read
            if 'link' in e:
                info.external_attr = (stat.S_IFLNK | 0o777) << 16
                z.writestr(info, e['link'])
            elif e['name'].endswith('/'):
                info.external_attr = (stat.S_IFDIR | 0o755) << 16
                z.writestr(info, '')
            else:
                info.external_attr = (stat.S_IFREG | 0o644) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, e.get('data', ''))


if __name__ == '__main__':
    main()

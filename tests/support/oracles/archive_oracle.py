#!/usr/bin/env python3
"""Independent reference for zip and LZMA-alone files, on Python's own
zipfile and lzma modules (standard library only).

  make ARCHIVE SPEC.json    write entries: [{"name", "data", "dir", "link", "stored"}]
  list ARCHIVE              print the entry names in archive order, as JSON
  read ARCHIVE [PASSWORD]   print {name: hex of the bytes} of every file entry, as JSON
  lzma-pack IN OUT          LZMA-alone with end marker and unknown size (lzma.FORMAT_ALONE)
  lzma-unpack IN OUT        decode an LZMA-alone file
"""
import json
import lzma
import stat
import sys
import zipfile


def make(archive, spec_path):
    with open(spec_path, encoding="utf-8") as f:
        spec = json.load(f)
    with zipfile.ZipFile(archive, "w") as z:
        for e in spec:
            info = zipfile.ZipInfo(e["name"], date_time=(2020, 1, 2, 3, 4, 6))
            info.compress_type = zipfile.ZIP_STORED if e.get("stored") else zipfile.ZIP_DEFLATED
            if e.get("link"):
                info.create_system = 3
                info.external_attr = (stat.S_IFLNK | 0o777) << 16
            elif e.get("dir"):
                info.external_attr = (stat.S_IFDIR | 0o755) << 16 | 0x10
            else:
                info.create_system = 3
                info.external_attr = (stat.S_IFREG | 0o644) << 16
            z.writestr(info, e.get("data", "").encode("utf-8"))


def main(argv):
    cmd = argv[1]
    if cmd == "make":
        make(argv[2], argv[3])
    elif cmd == "list":
        with zipfile.ZipFile(argv[2]) as z:
            print(json.dumps([i.filename for i in z.infolist()]))
    elif cmd == "read":
        pwd = argv[3].encode("utf-8") if len(argv) > 3 else None
        out = {}
        with zipfile.ZipFile(argv[2]) as z:
            for i in z.infolist():
                if not i.is_dir():
                    out[i.filename] = z.read(i, pwd=pwd).hex()
        print(json.dumps(out))
    elif cmd == "lzma-pack":
        with open(argv[2], "rb") as f:
            data = f.read()
        with open(argv[3], "wb") as f:
            f.write(lzma.compress(data, format=lzma.FORMAT_ALONE))
    elif cmd == "lzma-unpack":
        with open(argv[2], "rb") as f:
            data = f.read()
        with open(argv[3], "wb") as f:
            f.write(lzma.decompress(data, format=lzma.FORMAT_ALONE))
    else:
        sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main(sys.argv)

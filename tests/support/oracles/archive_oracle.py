#!/usr/bin/env python3
"""Independent reference for zip and LZMA-alone files, on Python's own
zipfile and lzma modules (standard library only).

  make ARCHIVE SPEC.json    write entries: [{"name", "data", "dir", "link", "stored",
                            "zeros": N (N zero bytes instead of data, streamed),
                            "declared": N (then claim N bytes inflated in both headers)}]
  list ARCHIVE              print the entry names in archive order, as JSON
  read ARCHIVE [PASSWORD]   print {name: hex of the bytes} of every file entry, as JSON
  lzma-pack IN OUT          LZMA-alone with end marker and unknown size (lzma.FORMAT_ALONE)
  lzma-unpack IN OUT        decode an LZMA-alone file
"""
import json
import lzma
import stat
import struct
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
            if "zeros" in e:
                left = e["zeros"]
                with z.open(info, "w", force_zip64=left >= 1 << 31) as f:
                    chunk = bytes(1 << 20)
                    while left > 0:
                        f.write(chunk[: min(left, len(chunk))])
                        left -= len(chunk)
            else:
                z.writestr(info, e.get("data", "").encode("utf-8"))
    declared = [(e["name"], e["declared"]) for e in spec if "declared" in e]
    if declared:
        lie_about_sizes(archive, dict(declared))


def lie_about_sizes(archive, sizes):
    """Rewrites the uncompressed size of the named entries in their local
    and central headers (32-bit fields), keeping everything else."""
    with zipfile.ZipFile(archive) as z:
        infos = [(i.filename, i.header_offset) for i in z.infolist() if i.filename in sizes]
        cd_offset = z.start_dir
    with open(archive, "r+b") as f:
        data = bytearray(f.read())
        for name, offset in infos:
            struct.pack_into("<I", data, offset + 22, sizes[name])
        at = cd_offset
        while data[at : at + 4] == b"PK\x01\x02":
            n, m, k = struct.unpack_from("<HHH", data, at + 28)
            name = bytes(data[at + 46 : at + 46 + n]).decode("utf-8")
            if name in sizes:
                struct.pack_into("<I", data, at + 24, sizes[name])
            at += 46 + n + m + k
        f.seek(0)
        f.write(data)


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

#!/usr/bin/env python3
"""bench/samepatch.py A B

Compares two patch executables of the same project built at different
times by the same program path (the configuration names the program):
the stub before the archive byte for byte but for its last word, the
patch's length, then every archive entry
(names, order, compression method, sizes, content). A build writes three
things of its own into the configuration file: the patch's GUID (also the
archive's password, so the encrypted bytes of an entry differ by their
random header and the comparison is made after decryption), its private
temporary folder's name (qvbuild_XXXXXX) and the build time; those are
masked (the time as one run of at most 8 differing bytes) and everything
else must be equal. Exit status 0 when the patches are the same.
"""
import re
import sys
import zipfile

GUID = re.compile(rb"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")
TEMP = re.compile(rb"qvbuild_[A-Za-z0-9]{6}")


def stub_size(zf):
    return min(i.header_offset for i in zf.infolist())


def password(zf):
    for i in zf.infolist():
        if not i.flag_bits & 1:
            m = GUID.search(zf.read(i))
            if m:
                return m.group(0)
    return None


def masked(data):
    return TEMP.sub(b"qvbuild_XXXXXX", GUID.sub(b"0" * 36, data))


def differing_runs(a, b):
    runs, start = [], None
    for i in range(max(len(a), len(b))):
        same = i < len(a) and i < len(b) and a[i] == b[i]
        if not same and start is None:
            start = i
        elif same and start is not None:
            runs.append((start, i))
            start = None
    if start is not None:
        runs.append((start, max(len(a), len(b))))
    return runs


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    a_path, b_path = sys.argv[1:]
    with open(a_path, "rb") as f:
        a_bytes = f.read()
    with open(b_path, "rb") as f:
        b_bytes = f.read()
    za, zb = zipfile.ZipFile(a_path), zipfile.ZipFile(b_path)
    problems = []
    sa, sb = stub_size(za), stub_size(zb)
    # The stub ends with the patch's length, which follows the archive's.
    lengths_ok = all(int.from_bytes(d[s - 4:s], "little") == len(d) for d, s in ((a_bytes, sa), (b_bytes, sb)))
    if a_bytes[:sa - 4] != b_bytes[:sb - 4] or (a_bytes[sa - 4:sa] != b_bytes[sb - 4:sb] and not lengths_ok):
        problems.append(f"stubs differ ({sa} and {sb} bytes)")
    ia, ib = za.infolist(), zb.infolist()
    if [i.filename for i in ia] != [i.filename for i in ib]:
        problems.append("entry lists differ")
    pa, pb = password(za), password(zb)
    masked_entries = 0
    for x, y in zip(ia, ib):
        if x.filename != y.filename:
            continue
        if x.compress_type != y.compress_type:
            problems.append(f"{x.filename}: compression methods differ")
        if (x.file_size, x.compress_size, x.CRC) != (y.file_size, y.compress_size, y.CRC):
            if x.flag_bits & 1 or y.flag_bits & 1:
                problems.append(f"{x.filename}: sizes or CRCs differ")
                continue
        da, db = za.read(x, pa), zb.read(y, pb)
        if da == db:
            continue
        ma, mb = masked(da), masked(db)
        runs = differing_runs(ma, mb)
        if len(ma) == len(mb) and len(runs) <= 1 and all(e - s <= 8 for s, e in runs):
            masked_entries += 1
            continue
        problems.append(f"{x.filename}: contents differ in {len(runs)} places")
    for p in problems:
        print(p)
    if problems:
        return 1
    print(f"same: stub {sa} bytes, {len(ia)} entries ({masked_entries} equal after masking the build's GUID, "
          f"temporary folder and time)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

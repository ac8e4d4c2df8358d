#!/usr/bin/env bash
# Makes the version pairs the benchmark runs on, in DIR (default
# ${TMPDIR:-/tmp}/qv-pairs):
#   7zz-old / 7zz-new     usr/bin/7zz of the two newest 7zip packages
#   curl-old / curl-new   libcurl.so.4.8.0 of the two newest libcurl4 packages
#   xul-old / xul-new     libxul.so of the two newest firefox-esr packages
#                         (about 140-180 MB, releases far apart)
#   large-old / large-new about 128 MiB of real files, and the same with
#                         seeded edits (inserts, deletes, replacements, moves)
# Prints the versions it took; when a package has only one version, says so
# and makes no pair of it.
set -euo pipefail
dir=${1:-${TMPDIR:-/tmp}/qv-pairs}
mkdir -p "$dir"
cd "$dir"

pair_from_debs() {  # package, path inside the package, name
    local pkg=$1 path=$2 name=$3
    mapfile -t versions < <(apt-cache madison "$pkg" | awk -F'|' '{gsub(/ /,"",$2); print $2}' | sort -uV -r | head -2)
    if [ ${#versions[@]} -lt 2 ]; then
        echo "$pkg: only ${#versions[@]} version available (${versions[*]:-none}); no pair"
        return 0
    fi
    local new=${versions[0]} old=${versions[1]}
    for v in "$old" "$new"; do
        local sub="deb-$pkg-$v"
        if [ ! -d "$sub" ]; then
            mkdir -p "$sub.dl"
            (cd "$sub.dl" && apt-get download -qq "$pkg=$v")
            dpkg-deb -x "$sub.dl"/*.deb "$sub"
            rm -rf "$sub.dl"
        fi
    done
    cp "deb-$pkg-$old/$path" "$name-old"
    cp "deb-$pkg-$new/$path" "$name-new"
    echo "$name: $pkg $old -> $new ($(stat -c %s "$name-old") -> $(stat -c %s "$name-new") bytes)"
}

pair_from_debs 7zip usr/bin/7zz 7zz
pair_from_debs libcurl4 usr/lib/x86_64-linux-gnu/libcurl.so.4.8.0 curl
pair_from_debs firefox-esr usr/lib/firefox-esr/libxul.so xul

if [ ! -f large-new ]; then
    python3 - <<'PY'
import os, random
random.seed(20240611)
# Real files: the shared libraries and programs of this system, in a fixed order.
files = []
for root in ("/usr/lib/x86_64-linux-gnu", "/usr/bin", "/usr/lib"):
    for dp, dn, fn in os.walk(root):
        dn.sort()
        for f in sorted(fn):
            p = os.path.join(dp, f)
            if os.path.isfile(p) and not os.path.islink(p) and os.path.getsize(p) > 4096:
                files.append(p)
data = bytearray()
want = 128 << 20
for p in files:
    if len(data) >= want:
        break
    with open(p, "rb") as fh:
        data += fh.read(min(os.path.getsize(p), want - len(data)))
old = bytes(data)
new = bytearray(old)
for _ in range(3000):
    pos = random.randrange(len(new))
    n = random.choice((1, 4, 16, 100, 1000, 20000))
    kind = random.randrange(4)
    if kind == 0:
        new[pos:pos] = random.randbytes(n)
    elif kind == 1:
        del new[pos:pos + n]
    elif kind == 2:
        new[pos:pos + n] = random.randbytes(min(n, len(new) - pos))
    else:
        piece = new[pos:pos + n]
        del new[pos:pos + n]
        to = random.randrange(len(new) + 1)
        new[to:to] = piece
open("large-old", "wb").write(old)
open("large-new", "wb").write(new)
PY
fi
echo "large: $(stat -c %s large-old) -> $(stat -c %s large-new) bytes (real files with 3000 seeded edits)"
echo "pairs in $dir"

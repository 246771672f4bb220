"""The three collections the --info bench reads, generated on demand and kept between runs.

a: 2,000 images of 4 KB to 4 MB (most small, a few large, as a collection has them; some
   NES 2.0, some archaic, some broken), about 0.8 GB;
b: 100,000 images of 24 to 40 KB (a set of small games), about 3.3 GB;
c: 4,000 images of 1 to 4 MB (a set of large ones), about 10.7 GB.

Counts are multiplied by a scale (BENCH_INFO_SCALE) so that a short run is possible; sizes stay
as they are. A set is written once below the folder given (BENCH_INFO_DIR) and kept there with
a stamp naming its count, so that later runs read it from the page cache at once.
"""

import os
import random

# name: (images at scale 1, folders, how the sizes are drawn)
SETS = {"a": (2000, 60), "b": (100000, 100), "c": (4000, 40)}
POOL = os.urandom((4 << 20) + (1 << 16))


def _size_a(rng):
    prg_banks = [1, 1, 1, 2, 2, 2, 4, 4, 8, 8, 8, 16, 16, 32, 255]
    chr_banks = [0, 0, 0, 1, 1, 2, 4, 8, 16, 32]
    prg, chr_ = rng.choice(prg_banks), rng.choice(chr_banks)
    return prg, chr_


def _size_b(rng):
    # 24, 32 or 40 KB: one or two program banks and one video bank, or two program banks alone.
    return rng.choice([(1, 1), (2, 0), (2, 1)])


def _size_c(rng):
    # 1 to 4 MB, the program ROM up to the 255 banks an iNES header counts.
    total = rng.randrange(1 << 20, (4 << 20) + 1, 8192)
    chr_ = rng.choice([0, 16, 32, 64, 128, 255])
    prg = max(1, min(255, (total - chr_ * 8192) // 16384))
    return prg, chr_


SIZE_OF = {"a": _size_a, "b": _size_b, "c": _size_c}


def _header(kind, prg, chr_):
    if kind == 0:  # broken: no magic
        return b"NES\0" + bytes(12)
    if kind < 4:  # archaic: a signature in bytes 7-15
        return b"NES\x1a" + bytes([prg, chr_, 0x41]) + b"DiskDude!"
    if kind < 8:  # NES 2.0
        return b"NES\x1a" + bytes([prg, chr_, 0x42, 0x08, 0x10, 0, 0x07, 0x07, 0, 0, 0, 1])
    return b"NES\x1a" + bytes([prg, chr_, 0x10, 0]) + bytes(8)


def make_set(root, name, scale):
    """The folder of set `name` at `scale` below root, written if it is not there yet; with its
    file count and byte total."""
    base, folders = SETS[name]
    count = max(1, int(base * scale))
    where = os.path.join(root, "%s-%d" % (name, count))
    stamp = os.path.join(where, ".complete")
    if os.path.exists(stamp):
        files, total = open(stamp).read().split()
        return where, int(files), int(total)
    rng = random.Random(2026 + ord(name))
    total = 0
    for i in range(count):
        folder = os.path.join(where, "roms", "Set %02d" % (i % folders))
        os.makedirs(folder, exist_ok=True)
        prg, chr_ = SIZE_OF[name](rng)
        body = min(prg * 16384 + chr_ * 8192, (4 << 20) - 16)
        kind = i % 20
        header = _header(kind, prg, chr_)
        if name == "a" and kind == 1:  # cut short at 4 KB
            body = 4096 - 16
        offset = rng.randrange(1 << 16)
        with open(os.path.join(folder, "Game %06d (USA).nes" % i), "wb") as f:
            f.write(header + POOL[offset:offset + body])
        total += len(header) + body
    with open(stamp, "w") as f:
        f.write("%d %d\n" % (count, total))
    return where, count, total

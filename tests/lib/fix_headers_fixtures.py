"""Trees of cartridge images and small ROM databases for the --fix-headers tests, written here
from the formats' documentation: a headered Logiqx XML DAT (the `header` attribute holds the 16
bytes the file should start with; size and digests cover the whole right file) and an NES 2.0
XML database (size and digests of the ROM after header and trainer, and the board's facts).

  python3 fix_headers_fixtures.py tree ROOT        the tree the e2e test works on
  python3 fix_headers_fixtures.py many ROOT N      N images that all need a new header
  python3 fix_headers_fixtures.py right ROOT N     N images whose headers are right
  python3 fix_headers_fixtures.py disagree ROOT    ROOT/other.xml, at odds with the tree's DAT

Each writes ROOT/roms, ROOT/logiqx.xml, ROOT/nes20db.xml and ROOT/expected.json: per image
(path relative to ROOT) its old bytes, and the new bytes in NES 2.0 and iNES 1.0 form (hex).
"""
import hashlib, json, os, sys, zlib


def body(size, seed):
    state = seed * 2654435761 + 1
    out = bytearray(size)
    for i in range(size):
        state = (state * 1103515245 + 12345) & 0xFFFFFFFF
        out[i] = state >> 24
    return bytes(out)


def nes2(mapper, prg, chr_, vertical=False, battery=False, submapper=0, timing=0):
    b6 = ((mapper & 0x0F) << 4) | (1 if vertical else 0) | (2 if battery else 0)
    b7 = (mapper & 0xF0) | 0x08
    b8 = (submapper << 4) | (mapper >> 8)
    return bytes([0x4E, 0x45, 0x53, 0x1A, prg // 16384, chr_ // 8192, b6, b7, b8, 0, 0, 0,
                  timing, 0, 0, 0])


def ines(mapper, prg, chr_, vertical=False, battery=False):
    b6 = ((mapper & 0x0F) << 4) | (1 if vertical else 0) | (2 if battery else 0)
    return bytes([0x4E, 0x45, 0x53, 0x1A, prg // 16384, chr_ // 8192, b6, mapper & 0xF0]) + bytes(8)


def hexs(data):
    return " ".join("%02X" % b for b in data)


class Fixture:
    def __init__(self, root):
        self.root = root
        self.logiqx = []
        self.nes20 = []
        self.expected = {}

    def image(self, rel, old_header, data):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(old_header + data)
        return path

    def by_nes20db(self, rel, old_header, mapper, prg, chr_, seed, vertical=False, submapper=0,
                   timing=0, known_as=None):
        data = body(prg + chr_, seed)
        self.image(rel, old_header, data)
        self.nes20.append((known_as or rel, mapper, submapper, prg, chr_, vertical, timing, data))
        fits = mapper < 256 and submapper == 0 and timing == 0
        self.expected[rel] = {"old": old_header.hex(),
                              "nes2": nes2(mapper, prg, chr_, vertical, submapper=submapper,
                                           timing=timing).hex(),
                              "ines": ines(mapper, prg, chr_, vertical).hex() if fits else None}

    def by_attribute(self, rel, old_header, right_header, size, seed, name=None):
        data = body(size, seed)
        self.image(rel, old_header, data)
        whole = right_header + data
        self.logiqx.append((name or os.path.basename(rel), right_header, whole))
        self.expected[rel] = {"old": old_header.hex(), "nes2": right_header.hex(),
                              "ines": right_header.hex()}

    def write(self):
        with open(os.path.join(self.root, "logiqx.xml"), "w") as f:
            f.write('<?xml version="1.0"?>\n<datafile>\n  <header><name>Test - NES (headered)'
                    '</name></header>\n')
            for i, (name, header, whole) in enumerate(self.logiqx):
                f.write('  <game name="Game %d">\n    <rom name="%s" size="%d" crc="%08X" '
                        'sha1="%s" header="%s" status="verified"/>\n  </game>\n'
                        % (i, name, len(whole), zlib.crc32(whole),
                           hashlib.sha1(whole).hexdigest().upper(), hexs(header)))
            f.write("</datafile>\n")
        with open(os.path.join(self.root, "nes20db.xml"), "w") as f:
            f.write("<?xml version=\"1.0\"?>\n<nes20db>\n")
            for name, mapper, sub, prg, chr_, vertical, timing, data in self.nes20:
                f.write("  <!-- Test\\%s -->\n  <game>\n" % name.replace("/", "\\"))
                f.write('    <prgrom size="%d" crc32="%08X" sha1="%s"/>\n'
                        % (prg, zlib.crc32(data[:prg]), hashlib.sha1(data[:prg]).hexdigest().upper()))
                if chr_:
                    f.write('    <chrrom size="%d" crc32="%08X" sha1="%s"/>\n'
                            % (chr_, zlib.crc32(data[prg:]), hashlib.sha1(data[prg:]).hexdigest().upper()))
                else:
                    f.write('    <chrram size="8192"/>\n')
                f.write('    <rom size="%d" crc32="%08X" sha1="%s"/>\n'
                        % (len(data), zlib.crc32(data), hashlib.sha1(data).hexdigest().upper()))
                f.write('    <pcb mapper="%d" submapper="%d" mirroring="%s" battery="0"/>\n'
                        % (mapper, sub, "V" if vertical else "H"))
                f.write('    <console type="0" region="%d"/>\n  </game>\n' % timing)
            f.write("</nes20db>\n")
        with open(os.path.join(self.root, "expected.json"), "w") as f:
            json.dump(self.expected, f, indent=1, sort_keys=True)


JUNK = b"DiskDude!"


def tree(root):
    fx = Fixture(root)
    # Mapper 4 written as 0 with "DiskDude!" junk; the database says mapper 4, vertical.
    fx.by_nes20db("roms/a_fix.nes", ines(0, 32768, 8192)[:7] + JUNK, 4, 32768, 8192, 1,
                  vertical=True)
    # An iNES 1.0 header with the wrong mirroring; the headered DAT gives the right bytes.
    fx.by_attribute("roms/sub/b_attr.nes", ines(1, 16384, 8192), ines(1, 16384, 8192, True),
                    16384 + 8192, 2)
    # Right already, in iNES 1.0 form: left alone.
    fx.by_nes20db("roms/c_right.nes", ines(2, 32768, 0), 2, 32768, 0, 3)
    # A mapper iNES 1.0 cannot say.
    fx.by_nes20db("roms/e_big_mapper.nes", ines(44, 65536, 8192), 300, 65536, 8192, 5)
    # The wrong mirroring, and PAL timing, which iNES 1.0 cannot say.
    fx.by_nes20db("roms/f_pal.nes", ines(1, 16384, 8192), 1, 16384, 8192, 6, vertical=True,
                  timing=1)
    # No database knows it.
    fx.image("roms/d_unknown.nes", ines(0, 16384, 0), body(16384, 4))
    fx.write()


def many(root, n, right=False):
    fx = Fixture(root)
    for i in range(n):
        mapper = i % 5
        old = nes2(mapper, 32768, 8192) if right else ines(mapper, 32768, 8192)[:7] + JUNK
        fx.by_nes20db("roms/d%02d/g%04d.nes" % (i % 7, i), old, mapper, 32768, 8192, 100 + i)
    fx.write()


def disagreeing(root):
    """ROOT/other.xml: a headered DAT that knows roms/sub/b_attr.nes with another header (its
    digests those of that header and the file's data), so that the entries disagree."""
    fx = Fixture(root)
    data = open(os.path.join(root, "roms/sub/b_attr.nes"), "rb").read()[16:]
    header = ines(1, 16384, 8192, True)[:6] + bytes([0x19]) + bytes(9)
    fx.logiqx.append(("b_attr.nes", header, header + data))
    fx.root = os.path.join(root, "other")
    os.makedirs(fx.root, exist_ok=True)
    fx.write()
    os.replace(os.path.join(fx.root, "logiqx.xml"), os.path.join(root, "other.xml"))
    for name in os.listdir(fx.root):
        os.remove(os.path.join(fx.root, name))
    os.rmdir(fx.root)


if __name__ == "__main__":
    kind, root = sys.argv[1], sys.argv[2]
    if kind == "disagree":
        disagreeing(root)
    elif kind == "tree":
        tree(root)
    else:
        many(root, int(sys.argv[3]), right=(kind == "right"))

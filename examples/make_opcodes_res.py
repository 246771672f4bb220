#!/usr/bin/env python3
"""Writes OPCODES.RES, the opcode resource file marvoc reads as C:OPCODES.RES.

Usage: python3 examples/make_opcodes_res.py [output path]   (default: examples/OPCODES.RES)

The file is a sequence of two-line records ended by the line "#EOF"; lines end with CR LF.
A record's key line holds the opcode byte itself as a raw character (only its first byte
counts), its text line the mnemonic and addressing mode. The line rules of the reader decide
which bytes can be keys:
  - 0x00 (BRK) cannot: NUL bytes are dropped from a line, so its key line would be empty;
  - 0x0D (ORA abs) cannot: a CR ends the line, so its key line would be empty;
  - 0x0A (ASL A) can with a filler byte: a LF stays in the line and a CR directly behind a LF
    does not end it, so the key line is LF, "x", CR, LF; the CR after the "x" ends it;
  - 0x1A would end the file, but it is not an opcode.
Every other official opcode gets its record, in increasing byte order.
"""

import pathlib
import sys

# The 151 official NMOS 6502 opcodes: byte -> (mnemonic, addressing mode in short notation;
# "" for implied).
OFFICIAL_OPCODES = {
    0x69: ("ADC", "#"), 0x65: ("ADC", "zp"), 0x75: ("ADC", "zp,X"), 0x6D: ("ADC", "abs"),
    0x7D: ("ADC", "abs,X"), 0x79: ("ADC", "abs,Y"), 0x61: ("ADC", "(zp,X)"),
    0x71: ("ADC", "(zp),Y"),
    0x29: ("AND", "#"), 0x25: ("AND", "zp"), 0x35: ("AND", "zp,X"), 0x2D: ("AND", "abs"),
    0x3D: ("AND", "abs,X"), 0x39: ("AND", "abs,Y"), 0x21: ("AND", "(zp,X)"),
    0x31: ("AND", "(zp),Y"),
    0x0A: ("ASL", "A"), 0x06: ("ASL", "zp"), 0x16: ("ASL", "zp,X"), 0x0E: ("ASL", "abs"),
    0x1E: ("ASL", "abs,X"),
    0x90: ("BCC", "rel"), 0xB0: ("BCS", "rel"), 0xF0: ("BEQ", "rel"), 0x30: ("BMI", "rel"),
    0xD0: ("BNE", "rel"), 0x10: ("BPL", "rel"), 0x50: ("BVC", "rel"), 0x70: ("BVS", "rel"),
    0x24: ("BIT", "zp"), 0x2C: ("BIT", "abs"),
    0x00: ("BRK", ""),
    0x18: ("CLC", ""), 0xD8: ("CLD", ""), 0x58: ("CLI", ""), 0xB8: ("CLV", ""),
    0xC9: ("CMP", "#"), 0xC5: ("CMP", "zp"), 0xD5: ("CMP", "zp,X"), 0xCD: ("CMP", "abs"),
    0xDD: ("CMP", "abs,X"), 0xD9: ("CMP", "abs,Y"), 0xC1: ("CMP", "(zp,X)"),
    0xD1: ("CMP", "(zp),Y"),
    0xE0: ("CPX", "#"), 0xE4: ("CPX", "zp"), 0xEC: ("CPX", "abs"),
    0xC0: ("CPY", "#"), 0xC4: ("CPY", "zp"), 0xCC: ("CPY", "abs"),
    0xC6: ("DEC", "zp"), 0xD6: ("DEC", "zp,X"), 0xCE: ("DEC", "abs"), 0xDE: ("DEC", "abs,X"),
    0xCA: ("DEX", ""), 0x88: ("DEY", ""),
    0x49: ("EOR", "#"), 0x45: ("EOR", "zp"), 0x55: ("EOR", "zp,X"), 0x4D: ("EOR", "abs"),
    0x5D: ("EOR", "abs,X"), 0x59: ("EOR", "abs,Y"), 0x41: ("EOR", "(zp,X)"),
    0x51: ("EOR", "(zp),Y"),
    0xE6: ("INC", "zp"), 0xF6: ("INC", "zp,X"), 0xEE: ("INC", "abs"), 0xFE: ("INC", "abs,X"),
    0xE8: ("INX", ""), 0xC8: ("INY", ""),
    0x4C: ("JMP", "abs"), 0x6C: ("JMP", "(abs)"),
    0x20: ("JSR", "abs"),
    0xA9: ("LDA", "#"), 0xA5: ("LDA", "zp"), 0xB5: ("LDA", "zp,X"), 0xAD: ("LDA", "abs"),
    0xBD: ("LDA", "abs,X"), 0xB9: ("LDA", "abs,Y"), 0xA1: ("LDA", "(zp,X)"),
    0xB1: ("LDA", "(zp),Y"),
    0xA2: ("LDX", "#"), 0xA6: ("LDX", "zp"), 0xB6: ("LDX", "zp,Y"), 0xAE: ("LDX", "abs"),
    0xBE: ("LDX", "abs,Y"),
    0xA0: ("LDY", "#"), 0xA4: ("LDY", "zp"), 0xB4: ("LDY", "zp,X"), 0xAC: ("LDY", "abs"),
    0xBC: ("LDY", "abs,X"),
    0x4A: ("LSR", "A"), 0x46: ("LSR", "zp"), 0x56: ("LSR", "zp,X"), 0x4E: ("LSR", "abs"),
    0x5E: ("LSR", "abs,X"),
    0xEA: ("NOP", ""),
    0x09: ("ORA", "#"), 0x05: ("ORA", "zp"), 0x15: ("ORA", "zp,X"), 0x0D: ("ORA", "abs"),
    0x1D: ("ORA", "abs,X"), 0x19: ("ORA", "abs,Y"), 0x01: ("ORA", "(zp,X)"),
    0x11: ("ORA", "(zp),Y"),
    0x48: ("PHA", ""), 0x08: ("PHP", ""), 0x68: ("PLA", ""), 0x28: ("PLP", ""),
    0x2A: ("ROL", "A"), 0x26: ("ROL", "zp"), 0x36: ("ROL", "zp,X"), 0x2E: ("ROL", "abs"),
    0x3E: ("ROL", "abs,X"),
    0x6A: ("ROR", "A"), 0x66: ("ROR", "zp"), 0x76: ("ROR", "zp,X"), 0x6E: ("ROR", "abs"),
    0x7E: ("ROR", "abs,X"),
    0x40: ("RTI", ""), 0x60: ("RTS", ""),
    0xE9: ("SBC", "#"), 0xE5: ("SBC", "zp"), 0xF5: ("SBC", "zp,X"), 0xED: ("SBC", "abs"),
    0xFD: ("SBC", "abs,X"), 0xF9: ("SBC", "abs,Y"), 0xE1: ("SBC", "(zp,X)"),
    0xF1: ("SBC", "(zp),Y"),
    0x38: ("SEC", ""), 0xF8: ("SED", ""), 0x78: ("SEI", ""),
    0x85: ("STA", "zp"), 0x95: ("STA", "zp,X"), 0x8D: ("STA", "abs"), 0x9D: ("STA", "abs,X"),
    0x99: ("STA", "abs,Y"), 0x81: ("STA", "(zp,X)"), 0x91: ("STA", "(zp),Y"),
    0x86: ("STX", "zp"), 0x96: ("STX", "zp,Y"), 0x8E: ("STX", "abs"),
    0x84: ("STY", "zp"), 0x94: ("STY", "zp,X"), 0x8C: ("STY", "abs"),
    0xAA: ("TAX", ""), 0xA8: ("TAY", ""), 0xBA: ("TSX", ""), 0x8A: ("TXA", ""),
    0x9A: ("TXS", ""), 0x98: ("TYA", ""),
}

CRLF = b"\r\n"
UNKEYABLE = {0x00, 0x0D}  # an empty key line either way
LINE_FEED = 0x0A


def key_line(opcode):
    if opcode == LINE_FEED:
        # The LF stays in the line; the filler keeps the CR from coming directly after it.
        return bytes([opcode]) + b"x"
    return bytes([opcode])


def text_line(opcode):
    mnemonic, mode = OFFICIAL_OPCODES[opcode]
    return f"{mnemonic} {mode}".rstrip().encode("ascii")


def resource_bytes():
    out = bytearray()
    for opcode in sorted(OFFICIAL_OPCODES):
        if opcode in UNKEYABLE:
            continue
        out += key_line(opcode) + CRLF + text_line(opcode) + CRLF
    out += b"#EOF" + CRLF
    return bytes(out)


def main():
    assert len(OFFICIAL_OPCODES) == 151
    default = pathlib.Path(__file__).resolve().parent / "OPCODES.RES"
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    target.write_bytes(resource_bytes())


if __name__ == "__main__":
    main()

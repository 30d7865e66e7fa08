#!/usr/bin/env python3
"""Fails when an entry of the program's import address tables does not lead
into its code: a delay-loaded function whose stub the linker dropped keeps
the entry 0, and the program's first call of it jumps to address 0.

    check_import_tables.py <nm> <objdump> <program.exe>

In the file an ordinary import's entry holds the offset of the function's
name (the loader replaces it), a delay import's entry the address of its
stub; an entry of 0 is neither."""
import re
import struct
import subprocess
import sys


def sections(objdump, exe):
    """name -> (virtual address, size, file offset)"""
    out = subprocess.run([objdump, "-h", exe], check=True, capture_output=True, text=True).stdout
    found = {}
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 6 and re.fullmatch(r"\d+", fields[0]):
            found[fields[1]] = (int(fields[3], 16), int(fields[2], 16), int(fields[5], 16))
    return found


def main():
    nm, objdump, exe = sys.argv[1:4]
    table = sections(objdump, exe)
    text_start, text_size, _ = table[".text"]
    headers = subprocess.run([objdump, "-p", exe], check=True, capture_output=True, text=True).stdout
    image_base = int(re.search(r"ImageBase\s+([0-9a-fA-F]+)", headers).group(1), 16)
    image = open(exe, "rb").read()
    symbols = subprocess.run([nm, exe], check=True, capture_output=True, text=True).stdout
    checked, bad = 0, []
    for line in symbols.splitlines():
        fields = line.split()
        if len(fields) != 3 or not fields[2].startswith("__imp__") or fields[1] not in "DdIi":
            continue
        address = int(fields[0], 16)
        for name, (start, size, offset) in table.items():
            if start <= address < start + size:
                value = struct.unpack_from("<I", image, offset + address - start)[0]
                if value == 0:
                    bad.append(f"{fields[2]} = 0 (in {name})")
                elif value >= image_base:  # an address: a delay import's stub
                    checked += 1
                    if not text_start <= value < text_start + text_size:
                        bad.append(f"{fields[2]} = {value:#x} (in {name})")
                break
    print(f"{checked} delay-import entries checked in {exe}")
    if checked == 0:
        print("no delay-import entries found: the check would see nothing")
        return 1
    if bad:
        print("entries that do not lead to their stub:\n  " + "\n  ".join(bad))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# What the built tarvelon.exe carries for the system, read from its PE headers and resources:
# the application icon "MAINICON" (Russian, one 32 x 32 image in 16 colours, the committed
# tarvelon.ico), the version information with the project's version, the manifest (resource 1 of
# type 24) asking for the common controls 6.0 and per-monitor DPI awareness, the GUI subsystem,
# and the hardening flags: ASLR with high entropy and DEP.
# Usage: check_exe.py TARVELON.EXE ICON.ico VERSION
import re
import struct
import sys

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
failures = []


def check(condition, what):
    print(("ok: " if condition else "FAIL: ") + what)
    if not condition:
        failures.append(what)


exe_path, icon_path, version = sys.argv[1:4]
data = open(exe_path, "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
assert data[pe:pe + 4] == b"PE\0\0", "not a PE file"
sections_count, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
optional = pe + 24
check(struct.unpack_from("<H", data, optional)[0] == 0x20B, "a 64-bit program (PE32+)")
subsystem, characteristics = struct.unpack_from("<HH", data, optional + 68)
check(subsystem == 2, "the Windows GUI subsystem: no console window")
for flag, name in ((0x20, "HIGH_ENTROPY_VA"), (0x40, "DYNAMIC_BASE"), (0x100, "NX_COMPAT")):
    check(bool(characteristics & flag), f"DLL characteristics: {name}")
resource_rva = struct.unpack_from("<I", data, optional + 112 + 2 * 8)[0]
sections = []
for index in range(sections_count):
    header = pe + 24 + optional_size + 40 * index
    virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", data, header + 8)
    sections.append((rva, max(virtual_size, raw_size), raw_offset))


def offset_of(rva):
    for start, size, raw in sections:
        if start <= rva < start + size:
            return raw + rva - start
    raise ValueError(f"RVA {rva:#x} in no section")


base = offset_of(resource_rva)


def name_at(offset):
    length = struct.unpack_from("<H", data, base + offset)[0]
    return data[base + offset + 2:base + offset + 2 + 2 * length].decode("utf-16-le")


def entries(directory):
    named, numbered = struct.unpack_from("<HH", data, base + directory + 12)
    for index in range(named + numbered):
        key, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * index)
        yield (name_at(key & 0x7FFFFFFF) if key & 0x80000000 else key), target


def resources():
    """(type, name, language) -> bytes"""
    found = {}
    for kind, names in entries(0):
        for name, languages in entries(names & 0x7FFFFFFF):
            for language, leaf in entries(languages & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, base + leaf)
                found[(kind, name, language)] = data[offset_of(rva):offset_of(rva) + size]
    return found


found = resources()
groups = {(name, language): body for (kind, name, language), body in found.items() if kind == RT_GROUP_ICON}
check(("MAINICON", 1049) in groups, f"the icon group MAINICON in Russian (found {sorted(groups)})")
if ("MAINICON", 1049) in groups:
    group = groups[("MAINICON", 1049)]
    count = struct.unpack_from("<H", group, 4)[0]
    width, height, colours, _, planes, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6)
    check(count == 1 and (width, height) == (32, 32) and (colours == 16 or bits == 4),
          f"one image of 32 x 32 pixels in 16 colours ({count} images, {width} x {height}, {colours} colours, {bits} bits)")
    icon_file = open(icon_path, "rb").read()
    file_offset = struct.unpack_from("<I", icon_file, 6 + 12)[0]
    file_size = struct.unpack_from("<I", icon_file, 6 + 8)[0]
    images = [body for (kind, name, _), body in found.items() if kind == RT_ICON and name == icon_id]
    check(images == [icon_file[file_offset:file_offset + file_size]], "the image is the committed tarvelon.ico's")

versions = [body for (kind, _, _), body in found.items() if kind == RT_VERSION]
check(len(versions) == 1, "one version resource")
if versions:
    text = versions[0].decode("utf-16-le", errors="replace")
    # Each value follows its key after the padding to four bytes.
    def value(key):
        match = re.search(key + "\0+([^\0]*)\0", text)
        return match.group(1) if match else None
    check(value("ProductVersion") == version and value("FileVersion") == version,
          f"file and product version {version}")
    check(value("ProductName") == "Тарвелон", "product name Тарвелон")
    fixed = versions[0].find(struct.pack("<I", 0xFEEF04BD))
    major_minor = struct.unpack_from("<HH", versions[0], fixed + 8)
    parts = [int(part) for part in version.split(".")] + [0, 0]
    check(fixed > 0 and major_minor == (parts[1], parts[0]), "the numeric version is the project's")

manifests = {name: body for (kind, name, _), body in found.items() if kind == RT_MANIFEST}
check(list(manifests) == [1], f"one manifest, resource 1 (found {list(manifests)})")
manifest = manifests.get(1, b"").decode("utf-8", errors="replace")
check('name="Microsoft.Windows.Common-Controls"' in manifest and 'version="6.0.0.0"' in manifest,
      "the manifest asks for the common controls 6.0")
check("PerMonitorV2" in manifest and "true/pm" in manifest, "the manifest declares per-monitor DPI awareness")
sys.exit(1 if failures else 0)

#!/usr/bin/env python3
"""The layer check: every `#include "<folder>/..."` under src must point to a folder the including
folder may build on. A folder builds on folders of lower tiers and on the folders of its own tier
its row names (no cycles); the shell's rooms are ordered steps of tier 4, so a room includes only
the rooms before it. The service folder's rooms are ordered likewise within tier 5 (SERVICE_ROOMS):
each builds on the rooms before it, and the folder's top (its screen registrations) on them all. The
fiscal printers' rooms (ECF_ROOMS) are ordered from their top (the driver base) up, the brands'
folders build on them all and on the brands their row names, and the drivers' top (the registration)
on every brand. A
folder's tests/ may also include what its test program links (TEST_LINKS).

Usage: layers.py [source folder]   (default: the repository's src). Prints each offending include
as "<file>:<line>: ..." and exits 1; exits 0 when every include keeps the tiers.
"""

import os
import re
import sys

# The tier-5 folders the service rooms build on, and the rooms in their order.
SERVICE_BUILDS_ON = ["sales/caixa", "sales", "fiscal/emission"]
SERVICE_ROOMS = ["service/mesa", "service/touch", "service/delivery", "service/producao"]

# The fiscal printers' rooms in their order: the top (the driver base and the kits), then each room
# building on those before it (ECF_ROOMS); the brands' folders build on them all and on the brands
# their row names (ECF_BRANDS, in order), and the drivers' top (the registration) on every brand.
ECF_ROOMS = ["ecf", "ecf/emulacao", "ecf/componente", "ecf/paf"]
ECF_BRANDS = {
    "bematech": [], "daruma": [], "dataregis": [], "epson": [],
    "escecf": ["bematech", "daruma", "epson"],  # its fiscal-memory files are made by those brands' drivers
    "fiscnet": [], "icash": [], "mecaf": [], "ncr": [], "schalter": [], "sweda": [], "urano": [], "yanco": [],
}

# folder: (tier, folders of the same tier it builds on)
FOLDERS = {
    "base": (1, []),

    "ui": (2, []),
    "report": (2, []),
    "devices": (2, []),
    "devices/screens": (2, ["devices", "ui"]),
    "fiscal/model": (2, []),

    "fiscal/transport": (3, []),
    "fiscal/sat": (3, ["fiscal/transport"]),
    "tef": (3, []),
    "tef/screens": (3, ["tef"]),
    **{room: (3, ECF_ROOMS[:i]) for i, room in enumerate(ECF_ROOMS)},
    **{"ecf/drivers/" + b: (3, ECF_ROOMS + ["ecf/drivers/" + o for o in bases]) for b, bases in ECF_BRANDS.items()},
    "ecf/drivers": (3, ECF_ROOMS + ["ecf/drivers/" + b for b in ECF_BRANDS]),
    "ecf/screens": (3, ["ecf"]),
    "fiscal/printing": (3, ["fiscal/transport", "fiscal/sat"]),
    "report/screens": (3, []),

    # shell, in rooms
    "shell/db": (4.1, []),
    "shell/forms": (4.2, []),
    "shell/access": (4.3, []),
    "shell/venda": (4.4, []),
    "shell/printing": (4.5, []),
    "shell/tools": (4.6, []),
    "shell/gerador": (4.7, []),
    "shell/configuracao": (4.75, []),
    "shell/menu": (4.8, []),

    "catalog": (5, []),
    "finance": (5, ["sales/caixa", "sales"]),
    "sales/caixa": (5, []),
    "sales": (5, ["sales/caixa", "fiscal/emission"]),  # the fiscal menu binds the coupon's printer bridge
    # service, in rooms
    **{room: (5, SERVICE_BUILDS_ON + SERVICE_ROOMS[:i]) for i, room in enumerate(SERVICE_ROOMS)},
    "service": (5, SERVICE_BUILDS_ON + SERVICE_ROOMS),
    "invoices": (5, []),
    "fiscal/emission": (5, []),

    "app": (6, []),
}

# folder: what its test program links besides what the folder builds on
TEST_LINKS = {
    "ecf": ECF_ROOMS[1:],  # one test program for the top and its rooms
    # a brand's test program links every driver (the registration); the LF serial-port refusal is
    # proven on the brands that share it
    **{"ecf/drivers/" + b: ["ecf/drivers"] for b in ECF_BRANDS},
    "ecf/drivers/schalter": ["ecf/drivers", "ecf/drivers/mecaf", "ecf/drivers/sweda"],
    "fiscal/model": ["fiscal/transport"],  # the model's tests sign what they write
    "fiscal/printing": ["report/screens"],  # the prints shown in the report preview
    "shell/printing": ["shell/menu"],       # the coupon's preview opens through the shell's registrations
    "shell/gerador": ["shell/menu"],        # the reports' entries of the main window's ribbon
    "catalog": ["sales", "finance"],        # a payment form saved here pays a closing; every register's road
    "finance": ["service/mesa"],            # the table and delivery closings take the credit-sale dialog
    "service/mesa": ["service"],            # the screens open through the folder's registrations
    "service/delivery": ["service", "finance"],  # likewise; an online order's buyer registered through
                                                 # the customer screen
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    """The known folder holding `path` (the longest match), or None."""
    best = None
    for f in FOLDERS:
        if (path == f or path.startswith(f + "/")) and (best is None or len(f) > len(best)):
            best = f
    return best


def allowed(source, target, in_tests):
    if source == target:
        return True
    tier, same = FOLDERS[source]
    if in_tests and target in TEST_LINKS.get(source, []):
        return True
    target_tier = FOLDERS[target][0]
    return target_tier < tier or (target_tier == tier and target in same)


def check(src):
    tops = {d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d))}
    faults = []
    for dirpath, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            source = folder_of(rel)
            if source is None:
                faults.append(f"{full}:1: the folder of this file has no row in the layer table")
                continue
            in_tests = rel.startswith(source + "/tests/")
            with open(full, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    inc = m.group(1)
                    if inc.split("/")[0] not in tops or "/" not in inc:
                        continue  # a file of the folder itself or of the test harness, by name
                    target = folder_of(inc)
                    if target is None:
                        faults.append(f"{full}:{number}: \"{inc}\" is in a folder with no row in the layer table")
                    elif not allowed(source, target, in_tests):
                        faults.append(f"{full}:{number}: {source} (tier {FOLDERS[source][0]}) may not include "
                                      f"\"{inc}\" of {target} (tier {FOLDERS[target][0]})")
    return faults


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "src")
    faults = check(src)
    for f in faults:
        print(f, file=sys.stderr)
    if faults:
        print(f"layers: {len(faults)} include(s) against the tiers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

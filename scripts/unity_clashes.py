#!/usr/bin/env python3
"""The sources that compile on their own, outside the unity batches (cmake/Speed.cmake).

A unity batch compiles several .cpp files of one target as one translation unit, so what each file
keeps to itself (names in its anonymous namespace or declared `static`, macros it defines) is seen by
the files after it. A file that defines such a name that another file of the same target defines too,
or that defines a macro at file level, compiles on its own (a file-level `using namespace vantre` is
harmless: every file of the program lives in that namespace). This script finds them and keeps cmake/UnitySeparate.cmake, the list CMake reads.

Usage: unity_clashes.py            prints the list
       unity_clashes.py --write    writes cmake/UnitySeparate.cmake
       unity_clashes.py --check    exits 1 (saying what to run) when the file is not up to date
"""

import collections
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "cmake", "UnitySeparate.cmake")

# Files that clash through what their headers declare (two headers defining one unscoped enumerator,
# for instance), which the scan of the files themselves cannot see: relative to the repository.
EXTRA = [
    # test files whose helpers clash with names their headers bring through `using namespace`
    "src/base/tests/DataPacketTest.cpp",
    "src/devices/screens/tests/IdentificadorChamadaTest.cpp",
    "src/devices/screens/tests/PosPrinterTesteTest.cpp",
    "src/fiscal/emission/tests/RequisicoesSATTest.cpp",
    "src/fiscal/model/tests/DistDFeIntTest.cpp",
    "src/fiscal/model/tests/EventoNFeTest.cpp",
    "src/fiscal/model/tests/MensagensTest.cpp",
    "src/fiscal/model/tests/NFeLeituraTest.cpp",
    "src/fiscal/model/tests/NFeReaderTest.cpp",
    "src/fiscal/model/tests/NFeWriterTest.cpp",
    "src/fiscal/model/tests/SchemaTest.cpp",
    "src/fiscal/printing/tests/ExtratoCFeTest.cpp",
    "src/fiscal/printing/tests/NFCeA4Test.cpp",
    "src/fiscal/printing/tests/cfe_relatorio/ExtratoFortesTest.cpp",
    "src/fiscal/sat/tests/SATComponenteTest.cpp",
    "src/fiscal/transport/tests/AssinaturaTest.cpp",
    "src/fiscal/transport/tests/AutorizacaoTest.cpp",
    "src/fiscal/transport/tests/ConsultaTest.cpp",
    "src/fiscal/transport/tests/DistribuicaoTest.cpp",
    "src/fiscal/transport/tests/EnvEventoTest.cpp",
    "src/fiscal/transport/tests/EnvioTest.cpp",
    "src/fiscal/transport/tests/InutilizacaoTest.cpp",
    "src/fiscal/transport/tests/ServicosTest.cpp",
    "src/fiscal/transport/tests/StatusServicoTest.cpp",
    "src/invoices/tests/EditoresNotaEntradaTest.cpp",
    "src/invoices/tests/EditoresNotaSaidaTest.cpp",
    "src/invoices/tests/TelasNotaEntradaTest.cpp",
    "src/sales/tests/DevolucaoVendaTest.cpp",
    "src/service/mesa/tests/LancamentoMesaTest.cpp",
    "src/shell/configuracao/tests/DispositivosTest.cpp",
    "src/shell/printing/tests/TicketProducaoTest.cpp",
    "src/tef/tests/TEFBaneseTest.cpp",
    "src/tef/tests/TEFCapptaTest.cpp",
    "src/tef/tests/TEFCliSiTefTest.cpp",
    "src/tef/tests/TEFVeSPagueTest.cpp",
]

NAME_PATTERNS = [
    re.compile(r"^(?:static |inline )*(?:constexpr |const )*(?:[\w:<>,\*&]+ )+\**&?(\w+)\s*\("),
    re.compile(r"^(?:static )?(?:struct|class|enum(?: class)?|union)\s+(\w+)\s*(?:final\s*)?[:{]"),
    re.compile(r"^(?:static )?(?:constexpr |const |inline )+[\w:<>]+(?: const)?\*? (\w+)\s*(?:=|\[|\{)"),
    re.compile(r"^static [\w:<>]+\*? (\w+)\s*(?:=|\[|\{|;)"),
    re.compile(r"^(?:thread_local |std::atomic<[\w:]+> )?(?:[\w:]+(?:<[\w:<>, \*]*>)?[\s\*&]+)+(\w+)\s*(?:=|\[|\{|;)"),
    re.compile(r"^using (\w+) ="),
]
VARIABLE = 4  # the pattern of plain variables: never on a class, struct, template or alias line
ANON_OPEN = re.compile(r"^namespace\s*\{")
NAMED_OPEN = re.compile(r"^namespace\s+[\w:]+\s*\{")
FILE_LEVEL = re.compile(r"^#\s*define\s+\w+")
# A using-directive of another namespace than the program's own reaches every file after it.
USING = re.compile(r"^\s*using namespace (?!vantre(?:::test)?;)")


def targets():
    """Groups of sources that make one target: a folder with a CMakeLists.txt holds its library's
    sources (subfolders without one of their own included) and, apart, its tests/ program's."""
    groups = collections.defaultdict(list)
    cmake_dirs = set()
    for top in ("src", "tests"):
        for d, _, names in os.walk(os.path.join(ROOT, top)):
            if "CMakeLists.txt" in names:
                cmake_dirs.add(os.path.relpath(d, ROOT))
    for top in ("src", "tests/e2e"):
        for d, _, names in os.walk(os.path.join(ROOT, top)):
            rel = os.path.relpath(d, ROOT)
            for n in names:
                if not n.endswith(".cpp"):
                    continue
                parts = rel.split("/")
                kind = "lib"
                if "tests" in parts:
                    i = parts.index("tests")
                    owner, kind = "/".join(parts[:i]), "tests"
                else:
                    owner = rel
                while owner not in cmake_dirs and "/" in owner:
                    owner = owner.rsplit("/", 1)[0]
                groups[(owner, kind)].append(os.path.join(rel, n))
    return groups


def scan(path):
    """The names the file keeps to itself, and whether it defines macros or opens namespaces."""
    names, file_level = set(), False
    anon = 0
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
        for line in f:
            if ANON_OPEN.match(line):
                anon += 1
                continue
            if NAMED_OPEN.match(line):
                continue
            if anon and line.strip() in ("}  // namespace", "} // namespace", "}  // anonymous namespace"):
                anon -= 1
                continue
            if USING.match(line):
                file_level = True
                continue
            if FILE_LEVEL.match(line):
                file_level = True
                continue
            if line[:1] in (" ", "\t", "}", "/", "#", "\n") or line.startswith(("return", "TEST", "namespace")):
                continue
            if not anon and not line.startswith("static "):
                # In a named namespace, a type or alias defined in a source is its own as well: another
                # source of the target defining one of that name would clash in a batch.
                if not re.match(r"(struct|class|enum|union|using)\b", line):
                    continue
                for i in (1, 5):
                    m = NAME_PATTERNS[i].match(line)
                    if m:
                        names.add(m.group(1))
                continue
            declaration = re.match(r"(class|struct|enum|union|template|typedef|using|extern|friend)\b", line) or " : " in line
            for i, p in enumerate(NAME_PATTERNS):
                if i == VARIABLE and declaration:
                    continue
                m = p.match(line)
                if m and m.group(1) not in ("main", "operator"):
                    names.add(m.group(1))
    return names, file_level


def separate():
    result = set(EXTRA)
    for _, files in sorted(targets().items()):
        defs = collections.defaultdict(set)
        for f in files:
            names, file_level = scan(f)
            if file_level:
                result.add(f)
            for n in names:
                defs[n].add(f)
        alone = set()
        while True:
            clash = {n: fs - alone - result for n, fs in defs.items() if len(fs - alone - result) > 1}
            if not clash:
                break
            count = collections.Counter(x for fs in clash.values() for x in fs)
            alone.add(sorted(count.items(), key=lambda kv: (-kv[1], kv[0]))[0][0])
        result |= alone
    return sorted(result)


def render(files):
    lines = ["# Generated by scripts/unity_clashes.py --write: the sources that compile on their own, outside",
             "# the unity batches (cmake/Speed.cmake). Do not edit; run the script again after a change.",
             "set(VANTRE_UNITY_SEPARATE"]
    lines += [f"  {f}" for f in files]
    lines.append(")")
    return "\n".join(lines) + "\n"


def main():
    text = render(separate())
    if "--write" in sys.argv:
        with open(OUT, "w") as f:
            f.write(text)
    elif "--check" in sys.argv:
        current = open(OUT).read() if os.path.exists(OUT) else ""
        if current != text:
            print("cmake/UnitySeparate.cmake is not up to date: run python3 scripts/unity_clashes.py --write")
            return 1
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#pragma once
// Where the build puts what the tests use (stand-in libraries, simulator programs) and where their
// data lies in the repository. The folders are compiled into one small generated file of the build
// (CaminhosTeste.cpp.in), never onto the compiler's command line: the command lines of the tests'
// sources then read the same in every clone, and the compiler cache serves them all.

#include <string>

namespace vantre::test {

std::string NaPastaBuild(const std::string& relativo);  // <build folder>/<relativo>
std::string NasFontes(const std::string& relativo);     // <repository>/<relativo>

}  // namespace vantre::test

#define VANTRE_PROGRAM_EXE (::vantre::test::NaPastaBuild("bin/vantre"))
#define VANTRE_SETUP_EXE (::vantre::test::NaPastaBuild("bin/vantre-setup"))
#define VANTRE_SAT_STANDIN_DIR (::vantre::test::NaPastaBuild("sat_standin"))
#define VANTRE_TEF_STANDIN_DIR (::vantre::test::NaPastaBuild("tef_standin"))
#define VANTRE_TEFSIM_EXE (::vantre::test::NaPastaBuild("tef_simulado/vantre_tefsim"))
#define VANTRE_VESPAGUE_SIM_EXE (::vantre::test::NaPastaBuild("tef_standin/vantre_vespague_sim"))
#define VANTRE_CLISITEF_SIMULADO_DIR (::vantre::test::NaPastaBuild("clisitef_simulado"))
#define VANTRE_PGWEB_DIR (::vantre::test::NaPastaBuild("pgweb_simulada"))
#define VANTRE_FAKE_PRINTER_LIBS (::vantre::test::NaPastaBuild("src/devices/fake_printer_libs"))
#define VANTRE_PROGRAM_SCHEMAS_DIR (::vantre::test::NaPastaBuild("bin/Schemas"))
#define VANTRE_DEVICES_TEST_DATA (::vantre::test::NasFontes("src/devices/tests/data"))
#define VANTRE_INVOICES_TEST_DATA (::vantre::test::NasFontes("src/invoices/tests/data"))
#define VANTRE_PRINTING_TEST_DATA (::vantre::test::NasFontes("src/fiscal/printing/tests/data"))
#define VANTRE_TRANSPORT_TEST_DATA (::vantre::test::NasFontes("src/fiscal/transport/tests/data"))
#define VANTRE_IBGE_DATA (::vantre::test::NasFontes("data/ibge/DAZaIBGE.txt"))
// The official data kept in the repository's data/: the NF-e schema packages, one folder each, and
// the authorities' files the endpoint table is made from.
#define VANTRE_NFE_PACOTES (::vantre::test::NasFontes("data/nfe-schemas"))
#define VANTRE_NFE_SCHEMAS (::vantre::test::NasFontes("data/nfe-schemas/PL_009_V4"))
#define VANTRE_SEFAZ_DATA (::vantre::test::NasFontes("data/sefaz"))

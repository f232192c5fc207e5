# GerarECF.Emitir of a 10-line counter sale on the non-fiscal emulator printing to a file port, on
# the tests' PostgreSQL.
vantre_bench(fiscal SOURCES ${CMAKE_CURRENT_LIST_DIR}/fiscal_emission_ecf_bench.cpp
  LIBS vantre_fiscal_emission vantre_shell_test_support vantre_test_support)

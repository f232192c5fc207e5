# The SAT request executor: one sale issued through the stand-in device library, and apart from it
# the executor's per-call set-up (the component, its library loaded, the device's status read);
# GerarCFe.Autorizar of a 10-line sale on the tests' PostgreSQL.
vantre_bench(fiscal SOURCES ${CMAKE_CURRENT_LIST_DIR}/fiscal_emission_cfe_bench.cpp
  LIBS vantre_fiscal_emission vantre_shell_test_support vantre_test_sat vantre_test_support
  DEPENDS vantre_standin_SAT)

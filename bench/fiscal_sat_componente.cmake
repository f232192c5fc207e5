# The SAT component: one sale sent through the stand-in device library and one integrator
# command answered at once by the integrator peer.
vantre_bench(fiscal SOURCES ${CMAKE_CURRENT_LIST_DIR}/fiscal_sat_componente_bench.cpp
  LIBS vantre_fiscal_sat vantre_test_sat vantre_test_support
  DEPENDS vantre_standin_SAT)

# The SAT component: one sale sent through the stand-in device library and one integrator
# command answered at once by the integrator peer.
vantre_bench(fiscal_sat_componente_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fiscal_sat_componente_bench.cpp
  LIBS vantre_fiscal_sat vantre_test_sat vantre_test_support)
if(VANTRE_BENCH)
  target_compile_definitions(fiscal_sat_componente_bench PRIVATE VANTRE_SAT_STANDIN_DIR="${CMAKE_BINARY_DIR}/sat_standin")
  add_dependencies(fiscal_sat_componente_bench vantre_standin_SAT)
endif()

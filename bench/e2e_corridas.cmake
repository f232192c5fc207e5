# The randomised runs of several workstations (tests/e2e/CorridasEstacoesTest.cpp: two waiters and
# two cashiers on shared tables; two counter windows of one workstation on shared sales with their
# NFC-e) for a minute each (VANTRE_CORRIDA_SEGUNDOS to change it), run as the test program on the
# cluster of scripts/bench.sh; their figures become the benchmark's counters, a broken rule an error.
if(TARGET vantre_e2e_corridas_tests)
  vantre_bench(e2e SOURCES "${CMAKE_CURRENT_LIST_DIR}/e2e_corridas_bench.cpp" DEPENDS vantre_e2e_corridas_tests)
endif()

# The fiscal printers' command transport: one command and its reply over a pseudo-terminal, log on.
if(TARGET vantre_test_ecf)
  vantre_bench(ecf SOURCES ${CMAKE_CURRENT_LIST_DIR}/ecf_transporte_bench.cpp LIBS vantre_ecf vantre_test_ecf vantre_test_support)
endif()

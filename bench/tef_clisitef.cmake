# The CliSiTef manager: a 30-command dialogue with the stand-in CliSiTef library.
if(TARGET vantre_test_tef)
  vantre_bench(tef SOURCES ${CMAKE_CURRENT_LIST_DIR}/tef_clisitef_bench.cpp
    LIBS vantre_tef vantre_test_tef vantre_test_support)
endif()

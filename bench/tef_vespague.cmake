# The V&SPague manager: one card payment against the loopback client stand-in.
if(TARGET vantre_test_tef)
  vantre_bench(tef SOURCES ${CMAKE_CURRENT_LIST_DIR}/tef_vespague_bench.cpp LIBS vantre_tef vantre_test_tef vantre_test_support)
endif()

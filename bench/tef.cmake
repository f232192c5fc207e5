# The card-payment component: a card payment and its confirmation against the simulated manager
# program, and the reading of a long response file.
if(TARGET vantre_test_tef)
  vantre_bench(tef SOURCES ${CMAKE_CURRENT_LIST_DIR}/tef_bench.cpp LIBS vantre_tef vantre_test_tef vantre_test_support)
endif()

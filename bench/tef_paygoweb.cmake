# The PayGo Web library interface: reading the results of a transaction from the stand-in library
# and decoding them into the manager's response.
if(TARGET vantre_test_tef)
  vantre_bench(tef SOURCES ${CMAKE_CURRENT_LIST_DIR}/tef_paygoweb_bench.cpp LIBS vantre_tef vantre_test_tef vantre_test_support)
endif()

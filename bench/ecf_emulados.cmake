# The emulated fiscal printers: a 100-item coupon on the virtual printer (memory on disk) and on the
# non-fiscal emulator printing to a file port, one atomic memory write per item.
if(TARGET vantre_test_ecf)
  vantre_bench(ecf SOURCES ${CMAKE_CURRENT_LIST_DIR}/ecf_emulados_bench.cpp LIBS vantre_ecf vantre_test_ecf vantre_test_support)
endif()

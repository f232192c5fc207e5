# Golden files of the receipt-printer tests, and a stand-in of the vendor printer libraries: one
# shared object of our own exporting the functions the hooks call, built under both names the hooks
# look for (HprtPrinter.so, InterfaceEpsonNF.so) in a folder of its own.
foreach(name HprtPrinter InterfaceEpsonNF)
  add_library(vantre_fake_${name} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tests/FakePrinterLib.cpp)
  set_target_properties(vantre_fake_${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name} SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fake_printer_libs)
  add_dependencies(vantre_devices_tests vantre_fake_${name})
endforeach()
# The image reader under libFuzzer: cmake -DVANTRE_FUZZ=ON with clang, then run bin/vantre_bmp_fuzz.
option(VANTRE_FUZZ "Build the fuzz targets (clang)" OFF)
if(VANTRE_FUZZ)
  add_executable(vantre_bmp_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/BmpFuzz.cpp)
  target_compile_options(vantre_bmp_fuzz PRIVATE -fsanitize=fuzzer,address)
  target_link_options(vantre_bmp_fuzz PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(vantre_bmp_fuzz PRIVATE vantre_devices)
endif()

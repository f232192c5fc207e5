# The workstation settings store: reads with a warm cache and after the file changed.
vantre_bench(base SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_bench.cpp LIBS vantre_base)

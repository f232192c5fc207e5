# The workstation settings store: reads with a warm cache and after the file changed.
vantre_bench(store_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/store_bench.cpp LIBS vantre_base)

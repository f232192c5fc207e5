# The fiscal field writer and reader: a 50-item document's worth of fields written and read back.
vantre_bench(fiscal_model_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fiscal_model_bench.cpp LIBS vantre_fiscal_model)

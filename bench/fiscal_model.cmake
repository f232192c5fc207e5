# The fiscal field writer and reader: a 50-item document's worth of fields written and read back.
vantre_bench(fiscal SOURCES ${CMAKE_CURRENT_LIST_DIR}/fiscal_model_bench.cpp LIBS vantre_fiscal_model)

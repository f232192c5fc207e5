# The NF-e reader: a 100-item NFC-e read back from its XML.
vantre_bench(fiscal_model_nfer_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fiscal_model_nfer_bench.cpp LIBS vantre_fiscal_model)

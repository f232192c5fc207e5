# The NF-e reader: a 100-item NFC-e read back from its XML.
vantre_bench(fiscal SOURCES ${CMAKE_CURRENT_LIST_DIR}/fiscal_model_nfer_bench.cpp LIBS vantre_fiscal_model)

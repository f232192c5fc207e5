# The NF-e model and writer: a 4-item and a 100-item NFC-e built and written to XML.
vantre_bench(fiscal SOURCES ${CMAKE_CURRENT_LIST_DIR}/fiscal_model_nfe_bench.cpp LIBS vantre_fiscal_model)

# The A4 DANFE: a 50-item NF-e laid out in portrait and written as PDF.
vantre_bench(fiscal SOURCES ${CMAKE_CURRENT_LIST_DIR}/fiscal_printing_danfe_bench.cpp LIBS vantre_fiscal_printing)

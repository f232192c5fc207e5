# The NFC-e receipt on the 80 mm report roll: a 4-item NFC-e with its QR code laid out and written as PDF.
vantre_bench(fiscal SOURCES ${CMAKE_CURRENT_LIST_DIR}/fiscal_printing_relatorio_bench.cpp
  LIBS vantre_fiscal_printing)

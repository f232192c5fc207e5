# The NFC-e receipt: a 40-item NFC-e with its QR code from the document to the printer's bytes.
vantre_bench(fiscal SOURCES ${CMAKE_CURRENT_LIST_DIR}/fiscal_printing_bench.cpp LIBS vantre_fiscal_printing)

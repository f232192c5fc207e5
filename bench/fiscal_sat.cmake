# The CF-e writer and reader, with the NF-e writer and reader on an NFC-e of as many items in the
# same run as their yardstick.
vantre_bench(fiscal SOURCES ${CMAKE_CURRENT_LIST_DIR}/fiscal_sat_bench.cpp LIBS vantre_fiscal_sat vantre_fiscal_model)

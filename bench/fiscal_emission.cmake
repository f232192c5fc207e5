# The NFC-e request of a sale: its component set up from the workstation store, the document built,
# generated, checked against the business rules, signed with its QR code, validated against the
# official schema and saved (the offline issue, which stops before the send).
if(TARGET vantre_test_https AND TARGET vantre_fiscal_emission)
  vantre_bench(fiscal
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/fiscal_emission_bench.cpp"
    LIBS vantre_fiscal_emission vantre_test_https)
endif()

# The NFC-e request of a sale: its component set up from the workstation store, the document built,
# generated, checked against the business rules, signed with its QR code, validated against the
# official schema and saved (the offline issue, which stops before the send).
if(TARGET vantre_test_https AND TARGET vantre_fiscal_emission)
  vantre_bench(fiscal_emission_bench
    SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/fiscal_emission_bench.cpp"
    LIBS vantre_fiscal_emission vantre_test_https)
  target_compile_definitions(fiscal_emission_bench PRIVATE
    VANTRE_SCHEMAS_DIR="${CMAKE_SOURCE_DIR}/../shared/data/nfe-schemas/PL_009_V4")
endif()

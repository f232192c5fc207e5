# The NFC-e road of a sale through the NF-e component (generate, business rules, sign with the QR
# code, schema check, save) for 4 and 100 items, one raw RSA-2048 signature for scale, and a new
# component's first endpoint lookup.
if(TARGET vantre_test_https)
  vantre_bench(fiscal
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/fiscal_transport_component_bench.cpp"
    LIBS vantre_fiscal_transport vantre_test_https
    DEPENDS vantre_fiscal_transport_schemas)
endif()

# Signing and validating NFC-e documents against one raw RSA-2048 signature.
if(TARGET vantre_test_https)
  vantre_bench(fiscal
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/fiscal_transport_bench.cpp"
    LIBS vantre_fiscal_transport vantre_test_https
    DEPENDS vantre_fiscal_transport_schemas)
endif()

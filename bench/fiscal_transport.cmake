# Signing and validating NFC-e documents against one raw RSA-2048 signature.
if(TARGET vantre_test_https)
  vantre_bench(vantre_fiscal_transport_bench
    SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/fiscal_transport_bench.cpp"
    LIBS vantre_fiscal_transport vantre_test_https)
  target_compile_definitions(vantre_fiscal_transport_bench PRIVATE
    VANTRE_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/src/fiscal/transport/tests/data"
    VANTRE_SCHEMAS_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Schemas")
  add_dependencies(vantre_fiscal_transport_bench vantre_fiscal_transport_schemas)
endif()

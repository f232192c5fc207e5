# The NFC-e road of a sale through the NF-e component (generate, business rules, sign with the QR
# code, schema check, save) for 4 and 100 items, one raw RSA-2048 signature for scale, and a new
# component's first endpoint lookup.
if(TARGET vantre_test_https)
  vantre_bench(fiscal_transport_component_bench
    SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/fiscal_transport_component_bench.cpp"
    LIBS vantre_fiscal_transport vantre_test_https)
  target_compile_definitions(fiscal_transport_component_bench PRIVATE
    VANTRE_SCHEMAS_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Schemas")
  add_dependencies(fiscal_transport_component_bench vantre_fiscal_transport_schemas)
endif()

# One cancellation through the component's EnviarEvento against the loopback authority (each event
# signed, the batch and its detail validated, HTTPS with the client certificate, the answer read,
# the procEventoNFe built and saved) and, in the same run, the raw HTTPS round trip of the same
# envelope through the facade.
if(TARGET vantre_test_sefaz)
  vantre_bench(fiscal
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/fiscal_transport_eventos_bench.cpp"
    LIBS vantre_fiscal_transport vantre_test_sefaz vantre_test_support)
endif()

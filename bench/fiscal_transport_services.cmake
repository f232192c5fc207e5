# One synchronous NFC-e through the component's Enviar against the loopback authority (sign with the
# QR code, validate, HTTPS with the client certificate, answer, protocol joined, nfeProc saved) and,
# in the same run, the raw HTTPS round trip of the same envelope through the facade.
if(TARGET vantre_test_sefaz)
  vantre_bench(fiscal
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/fiscal_transport_services_bench.cpp"
    LIBS vantre_fiscal_transport vantre_test_sefaz vantre_test_support)
endif()

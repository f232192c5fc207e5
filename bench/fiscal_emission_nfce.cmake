# The NFC-e of a counter sale on a local database holding the schema (VANTRE_PGHOST, VANTRE_PGPORT,
# VANTRE_PGUSER, VANTRE_PGDATABASE; default "vantre_template"), writing and removing company 83:
# the sale's rows read up to the write-ahead before the send (number reserved in the ledger,
# document built, signed and validated), and the whole issue against the loopback authority
# (answer, sale and ledger stored, lines and payments, receipt on a file printer), with its p95.
if(TARGET vantre_test_sefaz AND TARGET vantre_fiscal_emission)
  vantre_bench(fiscal
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/fiscal_emission_nfce_bench.cpp"
    LIBS vantre_fiscal_emission vantre_test_sefaz vantre_test_https vantre_test_support
    INCLUDES "${CMAKE_SOURCE_DIR}/src/fiscal/emission/tests")
endif()

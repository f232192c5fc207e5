# The outgoing NF-e of a 50-line invoice on a local database holding the schema (VANTRE_PGHOST,
# VANTRE_PGPORT, VANTRE_PGUSER, VANTRE_PGDATABASE; default "vantre_template"), writing and removing
# company 84: from the tables to the signed, validated and stored document, against its signing,
# file write and schema validation alone in the same run.
if(TARGET vantre_test_sefaz AND TARGET vantre_invoices)
  vantre_bench(invoices
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/invoices_nfe_bench.cpp"
    LIBS vantre_invoices vantre_test_sefaz vantre_test_https vantre_test_support
    INCLUDES "${CMAKE_SOURCE_DIR}/src/invoices/tests")
endif()

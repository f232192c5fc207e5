# The fiscal documents console and the monthly export on a local database holding the schema
# (VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER, VANTRE_PGDATABASE; default "vantre_template"),
# writing and removing company 84: the console's list of a month of 10,000 NFC-e (goal: 50 ms),
# and the export of a month of 1,000 NFC-e with their XML, receipt PDFs, the month's reports and
# the archives (goal: 10 s), the documents copied from one authorised at the loopback authority.
if(TARGET vantre_test_sefaz AND TARGET vantre_fiscal_emission AND TARGET vantre_finance)
  vantre_bench(fiscal
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/fiscal_emission_console_bench.cpp"
    LIBS vantre_fiscal_emission vantre_finance vantre_test_sefaz vantre_test_https vantre_test_support
    INCLUDES "${CMAKE_SOURCE_DIR}/src/fiscal/emission/tests")
endif()

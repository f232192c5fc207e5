# A counter closing paid by card through the simulated file-exchange manager (a program of the test
# support, answering at once), and the card protocol's own statements, on a local database holding
# the schema (VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER, VANTRE_PGDATABASE; default database
# "vantre_template"). Writes and removes company 95.
if(TARGET vantre_test_tef)
  vantre_bench(sales SOURCES ${CMAKE_CURRENT_LIST_DIR}/sales_cartao_bench.cpp
    LIBS vantre_sales vantre_fiscal_emission vantre_test_tef)
endif()

# The reprint and cancellation list and the returns search over a month of 10,000 closed sales, on a
# local database holding the schema (VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER, VANTRE_PGDATABASE;
# default database "vantre_template"). Writes and removes company 93.
vantre_bench(sales SOURCES ${CMAKE_CURRENT_LIST_DIR}/sales_reimpressao_bench.cpp LIBS vantre_sales)

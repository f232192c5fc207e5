# One item launch on the counter sale (code entry to the persisted line with the sale's total) on
# a local database holding the schema (VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER,
# VANTRE_PGDATABASE; default database "vantre_template"). Writes and removes company 92.
vantre_bench(sales SOURCES ${CMAKE_CURRENT_LIST_DIR}/sales_balcao_bench.cpp LIBS vantre_sales)

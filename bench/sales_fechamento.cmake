# One cash closing of a 10-line counter sale without a fiscal document, on a local database holding
# the schema (VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER, VANTRE_PGDATABASE; default database
# "vantre_template"). Writes and removes company 94.
vantre_bench(sales SOURCES ${CMAKE_CURRENT_LIST_DIR}/sales_fechamento_bench.cpp LIBS vantre_sales)

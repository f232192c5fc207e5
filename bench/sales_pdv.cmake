# The checkout's hot paths on a local database holding the schema (VANTRE_PGHOST, VANTRE_PGPORT,
# VANTRE_PGUSER, VANTRE_PGDATABASE; default database "vantre_template"): one item launch (the
# scanned code to the persisted line with the sale's total), and a tab of 30 lines taken over
# into the checkout sale. Writes and removes company 93.
vantre_bench(sales SOURCES ${CMAKE_CURRENT_LIST_DIR}/sales_pdv_bench.cpp LIBS vantre_sales)

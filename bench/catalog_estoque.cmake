# The stock adjustment of a batch of 100 lines (one transaction) and the query of the stock report
# "Estoque atual" over 20,000 products with balances in two sectors each, on a local database
# holding the schema (VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER, VANTRE_PGDATABASE; default
# database "vantre_template"). Writes and removes company 94.
vantre_bench(catalog SOURCES ${CMAKE_CURRENT_LIST_DIR}/catalog_estoque_bench.cpp LIBS vantre_catalog)

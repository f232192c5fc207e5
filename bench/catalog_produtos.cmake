# The product list of a company with 20,000 products searched keystroke by keystroke, and a
# product saved with its promotion, on a local database holding the schema (VANTRE_PGHOST,
# VANTRE_PGPORT, VANTRE_PGUSER, VANTRE_PGDATABASE; default database "vantre_template"). Writes and
# removes company 95.
vantre_bench(catalog SOURCES ${CMAKE_CURRENT_LIST_DIR}/catalog_produtos_bench.cpp LIBS vantre_catalog)

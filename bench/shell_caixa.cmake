# The summary of a cash register shift with 2,000 closed sales (two payments each, a few
# cancelled), supplies and withdrawals, on a local database holding the schema (VANTRE_PGHOST,
# VANTRE_PGPORT, VANTRE_PGUSER, VANTRE_PGDATABASE; default database "vantre_template"). Writes and
# removes company 92.
vantre_bench(shell SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_caixa_bench.cpp LIBS vantre_sales_caixa)

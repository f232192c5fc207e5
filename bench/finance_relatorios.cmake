# The sales report of the products sold over a month of 20,000 sale lines and the accumulated
# financial chart over 13 months, on a local database holding the schema (VANTRE_PGHOST,
# VANTRE_PGPORT, VANTRE_PGUSER, VANTRE_PGDATABASE; default database "vantre_template"). Writes and
# removes company 95 and user 95.
vantre_bench(finance SOURCES ${CMAKE_CURRENT_LIST_DIR}/finance_relatorios_bench.cpp LIBS vantre_finance)

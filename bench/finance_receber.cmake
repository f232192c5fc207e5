# The receivables of a company: one settlement of 20 receivables, and the receivables control's list
# of 10,000 receivables with their interest, on a local database holding the schema (VANTRE_PGHOST,
# VANTRE_PGPORT, VANTRE_PGUSER, VANTRE_PGDATABASE; default database "vantre_template"). Writes and
# removes company 95.
vantre_bench(finance SOURCES ${CMAKE_CURRENT_LIST_DIR}/finance_receber_bench.cpp LIBS vantre_finance)

# A closed sale of 50 lines imported into a new outgoing invoice (lines, taxes, totals, the match
# to the sale's total), on a local database holding the schema (VANTRE_PGHOST, VANTRE_PGPORT,
# VANTRE_PGUSER, VANTRE_PGDATABASE; default database "vantre_template"). Writes and removes company 94.
vantre_bench(invoices SOURCES ${CMAKE_CURRENT_LIST_DIR}/invoices_importacao_bench.cpp
  LIBS vantre_invoices)

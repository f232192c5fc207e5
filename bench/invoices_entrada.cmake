# A supplier's NF-e of 990 lines loaded from its file and matched to the company's products (half by
# the supplier's links, half by bar code), and the loaded note written as an incoming invoice, on a
# local database holding the schema (VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER,
# VANTRE_PGDATABASE; default database "vantre_template"). Writes and removes company 95.
vantre_bench(invoices SOURCES ${CMAKE_CURRENT_LIST_DIR}/invoices_entrada_bench.cpp
  LIBS vantre_invoices)

# Choosing a bank account in the ledger (its clearing, the month's list and the forecast) with 5,000
# postings and 20,000 card credits, and paying 50 payables at once, on a local database holding the
# schema (VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER, VANTRE_PGDATABASE; default database
# "vantre_template"). Writes and removes company 95.
vantre_bench(finance SOURCES ${CMAKE_CURRENT_LIST_DIR}/finance_pagar_bench.cpp LIBS vantre_finance)

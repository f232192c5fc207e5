# The customer list of a company with 50,000 customers searched by name, on a local database
# holding the schema (VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER, VANTRE_PGDATABASE; default
# database "vantre_template"). Writes and removes company 93.
vantre_bench(finance SOURCES ${CMAKE_CURRENT_LIST_DIR}/finance_clientes_bench.cpp LIBS vantre_finance)

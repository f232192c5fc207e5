# One table closing as "Confirma" runs it: a 20-line table with cover, service charge and two
# advance payments, closed in cash with change, no fiscal document, on a local database holding
# the schema (VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER, VANTRE_PGDATABASE; default database
# "vantre_template"). Writes and removes company 95.
vantre_bench(service SOURCES ${CMAKE_CURRENT_LIST_DIR}/service_fechamento_bench.cpp LIBS vantre_service)

# The table map's refresh of 200 tables (query and panel model) and one line launch of order entry
# (code to committed line with the sale's total), alone and with seven other connections launching
# on the same table, on a local database holding the schema (VANTRE_PGHOST, VANTRE_PGPORT,
# VANTRE_PGUSER, VANTRE_PGDATABASE; default database "vantre_template"). Writes and removes
# company 93.
vantre_bench(service SOURCES ${CMAKE_CURRENT_LIST_DIR}/service_mesa_bench.cpp LIBS vantre_service)

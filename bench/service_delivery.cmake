# The delivery monitor's refresh beside 20,000 finished orders, and the phone search of a caller
# among 20,000 customers, on a local database holding the schema (VANTRE_PGHOST, VANTRE_PGPORT,
# VANTRE_PGUSER, VANTRE_PGDATABASE; default database "vantre_template"). Writes and removes
# company 94.
vantre_bench(service SOURCES ${CMAKE_CURRENT_LIST_DIR}/service_delivery_bench.cpp LIBS vantre_service)

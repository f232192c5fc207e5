# The touch map's refresh of 200 tables with the line counts of every sale (its one query and the
# tiles), and one order of 10 lines from the touch pad (2 with options) written whole with the
# sale's total, on a local database holding the schema (VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER,
# VANTRE_PGDATABASE; default database "vantre_template"). Writes and removes company 93.
vantre_bench(service SOURCES ${CMAKE_CURRENT_LIST_DIR}/service_touch_bench.cpp LIBS vantre_service)

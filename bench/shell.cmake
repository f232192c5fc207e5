# AbreSQL of a one-row query on a local database (VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER,
# VANTRE_PGDATABASE; default database "postgres").
vantre_bench(shell SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_bench.cpp LIBS vantre_shell_db)

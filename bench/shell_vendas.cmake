# The sale total recomputed on a 50-line sale, and one line inserted with its total, on a local
# database holding the schema (VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER, VANTRE_PGDATABASE;
# default database "vantre_template"). Writes and removes company 91.
vantre_bench(shell SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_vendas_bench.cpp LIBS vantre_shell_db)

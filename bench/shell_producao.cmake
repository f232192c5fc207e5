# The production timer's idle tick with 100,000 printed lines and 2,000 sales, on a local database
# holding the schema (VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER, VANTRE_PGDATABASE; default
# database "vantre_template"; writes and removes company 93), and the text of a 30-line ticket.
vantre_bench(shell SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_producao_bench.cpp LIBS vantre_shell_printing)

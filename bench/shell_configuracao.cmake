# The settings screen: its loading (every key of the workstation store into the controls, the
# company row) and the confirmation's workstation writes (three rewrites of the store and the
# company row), on a local database holding the schema (VANTRE_PGHOST, VANTRE_PGPORT,
# VANTRE_PGUSER, VANTRE_PGDATABASE; default database "vantre_template"). Writes and removes
# company 94 and user 94.
vantre_bench(shell SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_configuracao_bench.cpp
  LIBS vantre_shell_configuracao)

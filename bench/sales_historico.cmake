# The statements behind the daily screens (the receivables control, the returns search, the shift
# summary and the month of shifts) over a year of history, at 10,000 and at 100,000 sales, on a
# local database holding the schema (VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER,
# VANTRE_PGDATABASE; default database "vantre_template"). Writes and removes company 97.
vantre_bench(sales SOURCES ${CMAKE_CURRENT_LIST_DIR}/sales_historico_bench.cpp
  LIBS vantre_sales vantre_sales_caixa vantre_finance)

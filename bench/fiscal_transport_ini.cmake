# The NF-e's INI form of a 100-item NFC-e: writing it (GerarNFeIni) and reading it back into a new
# entry with its closing XML generation (LoadFromIni), against one XML generation of the same
# document in the same run.
vantre_bench(fiscal
  SOURCES "${CMAKE_CURRENT_LIST_DIR}/fiscal_transport_ini_bench.cpp"
  LIBS vantre_fiscal_transport)

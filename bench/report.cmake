# The report engine: a 3-page A4 listing and an 80 mm receipt to PDF in memory, fonts warm.
vantre_bench(report SOURCES ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp LIBS vantre_report)

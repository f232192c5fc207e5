# The report engine: a 3-page A4 listing and an 80 mm receipt to PDF in memory, fonts warm.
vantre_bench(report_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/report_bench.cpp LIBS vantre_report)

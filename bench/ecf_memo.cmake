# The fiscal printer's periphery: the paper-roll memo's echo of one item in plain text, and the
# payment-means report of a month built from 1,000 payment lines.
if(TARGET vantre_ecf)
  vantre_bench(ecf SOURCES ${CMAKE_CURRENT_LIST_DIR}/ecf_memo_bench.cpp LIBS vantre_ecf)
endif()

# The receipt printer: a 40-line tagged receipt with a QR code turned into ESC/POS bytes.
vantre_bench(devices SOURCES ${CMAKE_CURRENT_LIST_DIR}/devices_pos_bench.cpp LIBS vantre_devices)

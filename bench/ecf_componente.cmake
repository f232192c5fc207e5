# The fiscal printer component: a 20-item coupon through the component beside the same printer
# steps sent straight to the driver, log off and on.
if(TARGET vantre_test_ecf)
  vantre_bench(ecf SOURCES ${CMAKE_CURRENT_LIST_DIR}/ecf_componente_bench.cpp LIBS vantre_ecf vantre_test_ecf vantre_test_support)
endif()

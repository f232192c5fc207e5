# The precompiled headers (cmake/pch), each compiled once by a target of its own with the options of
# the targets that reuse it (vantre_precompila_alvo, from vantre_finaliza_alvos):
#  - the libraries that link Qt Widgets reuse Telas.h (a screen's source 7.1 s -> 3.9 s);
#  - the test programs reuse TestesQt.h when they link Qt Widgets, Testes.h when they do not.
# Qt's optional modules (Test, Charts) stay out of them: the macros those define on a target's
# command line (QT_TESTLIB_LIB ...) are not read by these headers, so one header fits every target.
add_library(vantre_pch_telas STATIC EXCLUDE_FROM_ALL "${CMAKE_CURRENT_LIST_DIR}/pch/Vazio.cpp")
target_compile_options(vantre_pch_telas PRIVATE ${VANTRE_WARNINGS})
target_link_libraries(vantre_pch_telas PRIVATE Qt6::Widgets)
target_precompile_headers(vantre_pch_telas PRIVATE "${CMAKE_CURRENT_LIST_DIR}/pch/Telas.h")
if(VANTRE_TESTS)
  foreach(pch vantre_test_pch vantre_test_pch_qt)
    add_executable(${pch} EXCLUDE_FROM_ALL "${CMAKE_CURRENT_LIST_DIR}/pch/Vazio.cpp")
    target_compile_options(${pch} PRIVATE ${VANTRE_TEST_OPTIONS})
    target_link_libraries(${pch} PRIVATE GTest::gmock GTest::gtest)
  endforeach()
  target_precompile_headers(vantre_test_pch PRIVATE "${CMAKE_CURRENT_LIST_DIR}/pch/Testes.h")
  target_link_libraries(vantre_test_pch_qt PRIVATE Qt6::Widgets)
  target_precompile_headers(vantre_test_pch_qt PRIVATE "${CMAKE_CURRENT_LIST_DIR}/pch/TestesQt.h")
endif()

# vantre_precompila_alvo(<target>): the precompiled header the library or test program reuses.
function(vantre_precompila_alvo t)
  get_target_property(tipo ${t} TYPE)
  vantre_liga_qt(${t} qt)
  if(tipo STREQUAL "EXECUTABLE")
    if(qt)
      target_precompile_headers(${t} REUSE_FROM vantre_test_pch_qt)
    else()
      target_precompile_headers(${t} REUSE_FROM vantre_test_pch)
    endif()
  elseif(qt)
    target_precompile_headers(${t} REUSE_FROM vantre_pch_telas)
  endif()
endfunction()

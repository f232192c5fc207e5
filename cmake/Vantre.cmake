# Helpers shared by every folder's CMakeLists.txt.

# -Wmaybe-uninitialized is off: GCC 12 reports false positives inside std::variant and std::optional
# at -O2 (initializer lists of Variant values), which would bury the real warnings.
set(VANTRE_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers -Wno-maybe-uninitialized)

# vantre_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One static library per source folder; its headers are included as "<folder>/<File>.h" from src/.
function(vantre_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_compile_options(${target} PRIVATE ${VANTRE_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# vantre_test(<target> LABEL <subsystem> SOURCES ... LIBS ...)
# One GoogleTest executable per folder, registered with ctest as one test with its subsystem label.
# Tests run from the build folder with QT_QPA_PLATFORM=offscreen; tests/support reads the private
# PostgreSQL cluster from VANTRE_PGHOST / VANTRE_PGPORT / VANTRE_PGTEMPLATE. The build folder is the
# working directory, so a test's __FILE__ finds its golden files whether the compiler saw the source
# by its absolute path or (ccache's base_dir) by one relative to the build folder.
function(vantre_test target)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT VANTRE_TESTS OR NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${VANTRE_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} vantre_test_support GTest::gmock GTest::gtest_main)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 1200)
  endif()
  # Tests run from the build folder's root, the folder the compiler ran in: a source path that ccache
  # wrote relative to it (its base_dir setting) still names the same file.
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1 WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
  set_tests_properties(${target} PROPERTIES
    LABELS "${ARG_LABEL}"
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VANTRE_SOURCE_DIR=${CMAKE_SOURCE_DIR};VANTRE_BINARY_DIR=${CMAKE_BINARY_DIR};VANTRE_SHARED_DIR=${CMAKE_SOURCE_DIR}/../shared")
endfunction()

# vantre_bench(<target> SOURCES ... LIBS ...)
function(vantre_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VANTRE_BENCH)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${VANTRE_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# vantre_modelos_relatorio(<target> <source subfolder> <program subfolder> <comment>): installs the
# report templates (*.fr3) of the calling folder's <source subfolder> into
# <program folder>/<program subfolder>, where the business may edit them, again whenever one
# changes; <target> depends on them.
function(vantre_modelos_relatorio target origem destino comentario)
  file(GLOB modelos CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${origem}/*.fr3")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_modelos.stamp")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${destino}"
    COMMAND ${CMAKE_COMMAND} -E copy ${modelos} "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${destino}"
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${modelos}
    COMMENT "${comentario}")
  add_custom_target(${target}_modelos ALL DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_modelos)
endfunction()

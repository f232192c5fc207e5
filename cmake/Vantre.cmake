# Helpers shared by every folder's CMakeLists.txt.

# -Wmaybe-uninitialized is off: GCC 12 reports false positives inside std::variant and std::optional
# at -O2 (initializer lists of Variant values), which would bury the real warnings. Clang has no such
# warning and would name the unknown option in every file.
set(VANTRE_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
  $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)

# vantre_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One static library per source folder; its headers are included as "<folder>/<File>.h" from src/.
function(vantre_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY VANTRE_LIBRARY_TARGETS ${target})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_compile_options(${target} PRIVATE ${VANTRE_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# vantre_test(<target> LABEL <subsystem> SOURCES ... LIBS ... [SHARDS <n>] [TIMEOUT <s>] [SCREEN <w>x<h>])
# One GoogleTest executable per folder, registered with ctest with its subsystem label. Tests run from
# the build folder with QT_QPA_PLATFORM=offscreen; tests/support reads the private PostgreSQL cluster
# from VANTRE_PGHOST / VANTRE_PGPORT / VANTRE_PGTEMPLATE. The build folder is the working directory,
# so a test's __FILE__ finds its golden files whether the compiler saw the source by its absolute path
# or (ccache's base_dir) by one relative to the build folder.
# The sources compile in unity batches on the tests' precompiled header (cmake/Speed.cmake). A program
# that runs longer than about 4 minutes on one core is registered as SHARDS ctest entries
# <target>_<i>, each running its share of the cases (GoogleTest sharding) in a process, and so a
# database, of its own. SCREEN gives the offscreen platform one screen of that size instead of its
# 800x800 (a JSON file of the platform's in the build folder), for screens that follow the screen.
function(vantre_test target)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT;SHARDS;SCREEN" "SOURCES;LIBS" ${ARGN})
  if(NOT VANTRE_TESTS OR NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${VANTRE_TEST_OPTIONS})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} vantre_test_support GTest::gmock GTest::gtest_main)
  set_property(GLOBAL APPEND PROPERTY VANTRE_TEST_TARGETS ${target})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 1200)
  endif()
  set(plataforma offscreen)
  if(ARG_SCREEN)
    string(REGEX MATCH "^([0-9]+)x([0-9]+)$" medidas "${ARG_SCREEN}")
    if(NOT medidas)
      message(FATAL_ERROR "vantre_test(${target}): SCREEN must be <width>x<height>, not ${ARG_SCREEN}")
    endif()
    set(config "${CMAKE_BINARY_DIR}/offscreen-${ARG_SCREEN}.json")
    file(WRITE "${config}" "{\"screens\": [{\"name\": \"tela\", \"x\": 0, \"y\": 0, \"width\": ${CMAKE_MATCH_1}, "
      "\"height\": ${CMAKE_MATCH_2}, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n")
    set(plataforma "offscreen:configfile=${config}")
  endif()
  set(ambiente "QT_QPA_PLATFORM=${plataforma};VANTRE_SOURCE_DIR=${CMAKE_SOURCE_DIR};VANTRE_BINARY_DIR=${CMAKE_BINARY_DIR}")
  # Tests run from the build folder's root, the folder the compiler ran in: a source path that ccache
  # wrote relative to it (its base_dir setting) still names the same file.
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1 WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
    set_tests_properties(${target} PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${ambiente}")
  else()
    math(EXPR ultimo "${ARG_SHARDS} - 1")
    foreach(i RANGE ${ultimo})
      add_test(NAME ${target}_${i} COMMAND ${target} --gtest_brief=1 WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
      set_tests_properties(${target}_${i} PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "${ambiente};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}")
    endforeach()
  endif()
endfunction()

# vantre_liga_qt(<target> <result>): whether the target links Qt Widgets, directly or through the
# libraries it links.
function(vantre_liga_qt alvo resultado)
  set(${resultado} FALSE PARENT_SCOPE)
  set(pendentes ${alvo})
  set(vistos "")
  while(pendentes)
    list(POP_FRONT pendentes t)
    if(t IN_LIST vistos)
      continue()
    endif()
    list(APPEND vistos ${t})
    if(t STREQUAL "Qt6::Widgets")
      set(${resultado} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(tipo ${t} TYPE)
    get_target_property(importado ${t} IMPORTED)
    if(importado)
      continue()
    endif()
    set(libs "")
    if(NOT tipo STREQUAL "INTERFACE_LIBRARY")
      get_target_property(l ${t} LINK_LIBRARIES)
      if(l)
        list(APPEND libs ${l})
      endif()
    endif()
    get_target_property(l ${t} INTERFACE_LINK_LIBRARIES)
    if(l)
      list(APPEND libs ${l})
    endif()
    foreach(x IN LISTS libs)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" x "${x}")
      if(TARGET ${x})
        list(APPEND pendentes ${x})
      endif()
    endforeach()
  endwhile()
endfunction()

# vantre_bench(<subsystem> SOURCES ... LIBS ... [DEPENDS ...] [INCLUDES ...])
# Adds a benchmark's sources to its subsystem's benchmark program (bench/CMakeLists.txt builds them).
function(vantre_bench programa)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEPENDS;INCLUDES" ${ARGN})
  if(NOT VANTRE_BENCH)
    return()
  endif()
  get_property(programas GLOBAL PROPERTY VANTRE_BENCH_PROGRAMS)
  if(NOT programa IN_LIST programas)
    set_property(GLOBAL APPEND PROPERTY VANTRE_BENCH_PROGRAMS ${programa})
  endif()
  foreach(k SOURCES LIBS DEPENDS INCLUDES)
    set_property(GLOBAL APPEND PROPERTY VANTRE_BENCH_${programa}_${k} ${ARG_${k}})
  endforeach()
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

# vantre_finaliza_alvos(): called once at the end of the top folder, when every target's sources and
# links are known: the unity batches (cmake/Speed.cmake) and the precompiled headers (cmake/Pch.cmake)
# of every library and test program.
function(vantre_finaliza_alvos)
  get_property(bibliotecas GLOBAL PROPERTY VANTRE_LIBRARY_TARGETS)
  get_property(testes GLOBAL PROPERTY VANTRE_TEST_TARGETS)
  foreach(t IN LISTS bibliotecas testes)
    vantre_unity_alvo(${t})
    vantre_precompila_alvo(${t})
  endforeach()
endfunction()

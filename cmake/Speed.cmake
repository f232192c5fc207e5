# How fast the build is. CI builds a clean clone on as few as 2 cores within its time budget, so each
# lever here was measured on this code base before it was kept. Before them, a full build cost 158
# CPU-minutes of compiler steps: the tests' sources 46 %, the libraries' 42 %, the benchmarks 4 %,
# links 4 %; a test file took 15-45 s, nearly all of it GoogleTest/GMock, Qt and the support headers
# parsed and instantiated again in every file.

# The compiler cache, shared by every clone of the repository on the machine. Paths under the
# repository become relative before they are hashed (base_dir), the compiler's working folder is not
# hashed (hash_dir), and debug information names files relative to the repository root
# (-fdebug-prefix-map below), so a clean clone in another folder built after the work tree compiles
# almost nothing. Sources that embed their own path keep working from any folder: __FILE__ is then
# relative to the build folder, where the tests run. The cache holds about eight full builds in its
# 5 GB (one build is some 0.6 GB); scripts/build.sh says when the cache folder cannot be written and
# builds uncached, and scripts/test.sh prints the build's hit rate (ccache-stats.log).
option(VANTRE_CCACHE "Compile through ccache" ON)
find_program(CCACHE_PROGRAM ccache)
if(VANTRE_CCACHE AND CCACHE_PROGRAM)
  set(vantre_launcher "${CMAKE_COMMAND}" -E env
    "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=true CCACHE_MAXSIZE=5G
    "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
    "CCACHE_STATSLOG=${CMAKE_BINARY_DIR}/ccache-stats.log" "${CCACHE_PROGRAM}")
  set(CMAKE_C_COMPILER_LAUNCHER ${vantre_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${vantre_launcher})
endif()
add_compile_options("-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.")
# __FILE__ names the source relative to the build folder, as ccache's base_dir makes it for a source
# compiled on its own. In a unity batch the sources are included by their absolute path, and every
# TEST's __FILE__ then made a batch's preprocessed text differ from one clone to another: no test
# batch was ever found in the cache (a warm clean clone recompiled 52 batches).
file(RELATIVE_PATH vantre_fontes_do_build "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
if(vantre_fontes_do_build STREQUAL "")
  set(vantre_fontes_do_build ".")
endif()
add_compile_options("-fmacro-prefix-map=${CMAKE_SOURCE_DIR}=${vantre_fontes_do_build}")

# Debug information: line tables and function names (-g1) give a readable stack on a crash and cost
# a quarter less compiling than full information (a test file 21 s -> 15.7 s, a screen 10.3 s ->
# 7.4 s). -DVANTRE_DEBUG_INFO=-g brings the full information back; scripts/run.sh builds the program
# without any.
set(VANTRE_DEBUG_INFO "-g1" CACHE STRING "Debug information of RelWithDebInfo builds (-g1 or -g)")
if(CMAKE_CXX_FLAGS_RELWITHDEBINFO STREQUAL "-O2 -g -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 ${VANTRE_DEBUG_INFO} -DNDEBUG")
endif()
if(CMAKE_C_FLAGS_RELWITHDEBINFO STREQUAL "-O2 -g -DNDEBUG")
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 ${VANTRE_DEBUG_INFO} -DNDEBUG")
endif()

# The linker: mold, else lld, else the system's default (one line says which). Links of the test
# programs were most of the link time.
option(VANTRE_FAST_LINKER "Link with mold or lld when present" ON)
if(VANTRE_FAST_LINKER)
  include(CheckLinkerFlag)
  set(vantre_linker "")
  foreach(ld mold lld)
    check_linker_flag(CXX "-fuse-ld=${ld}" VANTRE_HAVE_LD_${ld})
    if(VANTRE_HAVE_LD_${ld})
      set(vantre_linker ${ld})
      break()
    endif()
  endforeach()
  if(vantre_linker)
    add_link_options("-fuse-ld=${vantre_linker}")
    message(STATUS "Linker: ${vantre_linker}")
  else()
    message(STATUS "Linker: neither mold nor lld is installed; linking with the default linker")
  endif()
endif()

# Unity batches: the sources of a library or test program compile 8 at a time as one translation
# unit, the headers parsed and the templates instantiated once per batch (four closing tests: 84 s
# apart, 14 s together). A source that keeps to itself a name another source of its target uses too
# (in its anonymous namespace, or `static`), or that defines a macro, compiles on its own: those are
# listed in cmake/UnitySeparate.cmake, which scripts/unity_clashes.py writes and scripts/test.sh checks.
# With the libraries in batches too, a cold build of everything took 21:44 on 2 cores (tests and
# benchmarks' build included in scripts/test.sh: 32 minutes). Batches of 16 saved only 5 % more
# of the program's build and brought new clashes: 8 it stays. What is left is code generation: a
# precompiled standard library saved 5 % of a library batch, so the libraries without screens go
# without one.
include("${CMAKE_CURRENT_LIST_DIR}/UnitySeparate.cmake")
set(VANTRE_UNITY_BATCH 8)
function(vantre_unity_alvo t)
  set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VANTRE_UNITY_BATCH})
  get_target_property(fontes ${t} SOURCES)
  get_target_property(pasta ${t} SOURCE_DIR)
  foreach(f IN LISTS fontes)
    get_filename_component(abs "${f}" ABSOLUTE BASE_DIR "${pasta}")
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${abs}")
    if(rel IN_LIST VANTRE_UNITY_SEPARATE)
      set_source_files_properties("${abs}" TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# The test programs compile at -O1 (test code is not what is measured; -O2 costs a fifth more), on a
# precompiled header of GoogleTest, GMock, the standard library and, for the programs with screens,
# the Qt classes the tests use (cmake/Pch.cmake; a third less again). In a batch every test file is
# an included file, so GCC's warning about anonymous-namespace types in headers would fire on every
# fixture: it is off for the tests.
set(VANTRE_TEST_OPTIONS ${VANTRE_WARNINGS} $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage> -O1)

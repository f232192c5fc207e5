# Every library of the system comes from Debian packages (scripts/deps.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PostgreSQL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(fmt REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Charts)
# Qt's keywords are off (Q_SIGNALS, Q_SLOTS, Q_EMIT instead): its macros `emit`, `signals` and `slots`
# would otherwise rewrite our own identifiers of those names (the NF-e's issuer `emit`) wherever a Qt
# header is included, as the screens' precompiled header does.
add_compile_definitions(QT_NO_KEYWORDS)
if(VANTRE_TESTS)
  find_package(GTest REQUIRED)
  # Qt's test module defines the target's source and build folders (QT_TESTCASE_SOURCEDIR,
  # QT_TESTCASE_BUILDDIR) for QFINDTESTDATA, which no test uses: absolute paths on the command line
  # would keep a clean clone from reusing the compiler cache of another folder.
  find_package(Qt6 REQUIRED COMPONENTS Test)
  set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
endif()
if(VANTRE_BENCH)
  find_package(benchmark REQUIRED)
endif()

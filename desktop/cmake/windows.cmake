# The Windows program, cross-built beside the Linux one with mingw-w64 and tested under wine
# (tests/windows/). Left out, with a notice, where the cross compiler or wine is missing.
option(TARVANE_WINDOWS "Cross-build the Windows program and test it under wine" ON)
set(TARVANE_WINDOWS_TACHES 4 CACHE STRING "Parallel jobs of the Windows build (it runs its own ninja)")
find_program(TARVANE_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(TARVANE_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(TARVANE_WINE64 wine64)
find_program(TARVANE_AUTORECONF autoreconf)

if(TARVANE_WINDOWS AND TARVANE_MINGW_CXX AND TARVANE_WINE64 AND TARVANE_AUTORECONF)
  include(ExternalProject)
  set(windows_binaire ${CMAKE_BINARY_DIR}/windows)

  # brotli (file serving) and libsodium (update signatures) have no mingw build in Debian: they
  # are built here from Debian's own source packages, static, into one prefix the Windows
  # build is given as TARVANE_TIERS. Each is fetched and built once per build folder.
  set(tiers ${CMAKE_BINARY_DIR}/windows-tiers)
  set(tiers_prefixe ${tiers}/prefixe)
  set(sources_debian ${CMAKE_SOURCE_DIR}/../outils/sources-debian.sh)
  ExternalProject_Add(tiers_brotli
    PREFIX ${tiers}/brotli
    SOURCE_DIR ${tiers}/sources/brotli
    DOWNLOAD_COMMAND ${sources_debian} brotli <SOURCE_DIR>
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64.cmake
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_INSTALL_PREFIX=${tiers_prefixe}
      -DBROTLI_DISABLE_TESTS=ON
      -Wno-dev
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> -j ${TARVANE_WINDOWS_TACHES}
    BUILD_BYPRODUCTS ${tiers_prefixe}/lib/libbrotlidec-static.a
    LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
  ExternalProject_Add(tiers_sodium
    PREFIX ${tiers}/sodium
    SOURCE_DIR ${tiers}/sources/sodium
    DOWNLOAD_COMMAND ${sources_debian} libsodium <SOURCE_DIR>
    # Debian's source carries no generated configure script.
    PATCH_COMMAND ${TARVANE_AUTORECONF} -fi <SOURCE_DIR>
    CONFIGURE_COMMAND <SOURCE_DIR>/configure --host=x86_64-w64-mingw32 --prefix=${tiers_prefixe}
      --disable-shared --enable-static --enable-minimal --disable-dependency-tracking
      CC=x86_64-w64-mingw32-gcc-posix
    BUILD_COMMAND make -j ${TARVANE_WINDOWS_TACHES}
    INSTALL_COMMAND make install
    BUILD_BYPRODUCTS ${tiers_prefixe}/lib/libsodium.a
    LOG_PATCH ON LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

  ExternalProject_Add(tarvane_windows
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${windows_binaire}
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64.cmake
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DCADRICIEL_EMPAQUETER=$<TARGET_FILE:cadriciel-empaqueter>
      -DCADRICIEL_PERMISSIONS=$<TARGET_FILE:cadriciel-permissions>
      -DTARVANE_REGLAGES=$<TARGET_FILE:tarvane-reglages>
      -DTARVANE_WEB_DIST=${TARVANE_WEB_DIST}
      -DTARVANE_TIERS=${tiers_prefixe}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> -j ${TARVANE_WINDOWS_TACHES}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    DEPENDS cadriciel-empaqueter cadriciel-permissions tarvane-reglages tiers_brotli tiers_sodium)

  add_test(NAME windows-wine
           COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/windows/essai_windows.py)
  set_tests_properties(windows-wine PROPERTIES TIMEOUT 240 PROCESSORS 2 ENVIRONMENT
    "WINE64=${TARVANE_WINE64};TARVANE_WINDOWS=${windows_binaire}/shell/tarvane.exe;TARVANE_WINDOWS_ESSAI=${windows_binaire}/shell/tarvane-essai.exe;TARVANE_SONDE=${windows_binaire}/tests/windows/sonde.exe;TARVANE_UNITES_WINDOWS=${windows_binaire}/tests/windows/essais-unitaires.exe;TARVANE_WEB_DIST=${TARVANE_WEB_DIST}")
else()
  message(STATUS "Windows program left out: needs x86_64-w64-mingw32-g++-posix, wine64 and autoreconf (outils/installer.sh)")
endif()

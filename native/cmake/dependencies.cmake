# Third-party libraries. On Linux they come from Debian's packages. For Windows
# the C libraries are compiled here from the sources of Debian's source packages,
# which scripts/setup.sh --windows unpacks into QUILLON_WINDOWS_DEPS (never into the repository).

if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
  add_library(quillon_utf8proc INTERFACE)
  target_link_libraries(quillon_utf8proc INTERFACE PkgConfig::UTF8PROC)

  find_package(PNG REQUIRED)
  add_library(quillon_png INTERFACE)
  target_link_libraries(quillon_png INTERFACE PNG::PNG)

  find_package(nlohmann_json 3 REQUIRED)
  add_library(quillon_json INTERFACE)
  target_link_libraries(quillon_json INTERFACE nlohmann_json::nlohmann_json)

  # Debian's cpp-httplib is the split form: declarations in the header, the
  # code in the shared library, built with the definitions its cflags carry.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  add_library(quillon_httplib INTERFACE)
  target_link_libraries(quillon_httplib INTERFACE PkgConfig::HTTPLIB)

  pkg_check_modules(MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd)
  add_library(quillon_microhttpd INTERFACE)
  target_link_libraries(quillon_microhttpd INTERFACE PkgConfig::MICROHTTPD)

  pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
  add_library(quillon_brotlidec INTERFACE)
  target_link_libraries(quillon_brotlidec INTERFACE PkgConfig::BROTLIDEC)

  if(QUILLON_BUILD_TESTS)
    find_package(GTest REQUIRED)
  endif()
  if(QUILLON_BUILD_BENCH)
    find_package(benchmark REQUIRED)
  endif()
else()
  set(QUILLON_WINDOWS_DEPS "" CACHE PATH "Unpacked Debian source packages for the Windows build")
  if(NOT IS_DIRECTORY "${QUILLON_WINDOWS_DEPS}")
    message(FATAL_ERROR "QUILLON_WINDOWS_DEPS must name the folder that scripts/setup.sh --windows fills")
  endif()

  file(GLOB UTF8PROC_DIR LIST_DIRECTORIES true "${QUILLON_WINDOWS_DEPS}/utf8proc-*")
  add_library(quillon_utf8proc STATIC "${UTF8PROC_DIR}/utf8proc.c")
  target_compile_definitions(quillon_utf8proc PUBLIC UTF8PROC_STATIC)
  target_include_directories(quillon_utf8proc SYSTEM PUBLIC "${UTF8PROC_DIR}")

  file(GLOB ZLIB_DIR LIST_DIRECTORIES true "${QUILLON_WINDOWS_DEPS}/zlib-*")
  set(ZLIB_SOURCES adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback
      inffast inflate inftrees trees uncompr zutil)
  list(TRANSFORM ZLIB_SOURCES PREPEND "${ZLIB_DIR}/")
  list(TRANSFORM ZLIB_SOURCES APPEND ".c")
  add_library(quillon_zlib STATIC ${ZLIB_SOURCES})
  target_include_directories(quillon_zlib SYSTEM PUBLIC "${ZLIB_DIR}")

  file(GLOB LIBPNG_DIR LIST_DIRECTORIES true "${QUILLON_WINDOWS_DEPS}/libpng-*")
  set(LIBPNG_SOURCES png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil
      pngset pngtrans pngwio pngwrite pngwtran pngwutil)
  list(TRANSFORM LIBPNG_SOURCES PREPEND "${LIBPNG_DIR}/")
  list(TRANSFORM LIBPNG_SOURCES APPEND ".c")
  set(LIBPNG_CONFIG_DIR "${CMAKE_BINARY_DIR}/libpng-config")
  configure_file("${LIBPNG_DIR}/scripts/pnglibconf.h.prebuilt" "${LIBPNG_CONFIG_DIR}/pnglibconf.h" COPYONLY)
  add_library(quillon_libpng STATIC ${LIBPNG_SOURCES})
  target_compile_definitions(quillon_libpng PRIVATE PNG_ARM_NEON_OPT=0)
  target_include_directories(quillon_libpng SYSTEM PUBLIC "${LIBPNG_DIR}" "${LIBPNG_CONFIG_DIR}")
  target_link_libraries(quillon_libpng PUBLIC quillon_zlib)
  add_library(quillon_png INTERFACE)
  target_link_libraries(quillon_png INTERFACE quillon_libpng)

  # nlohmann-json is header-only; expose just its folder, not the rest of /usr/include.
  set(JSON_INCLUDE_DIR "${CMAKE_BINARY_DIR}/json-include")
  file(MAKE_DIRECTORY "${JSON_INCLUDE_DIR}")
  file(CREATE_LINK /usr/include/nlohmann "${JSON_INCLUDE_DIR}/nlohmann" SYMBOLIC)
  add_library(quillon_json INTERFACE)
  target_include_directories(quillon_json SYSTEM INTERFACE "${JSON_INCLUDE_DIR}")

  # The source package's httplib.h is the whole header-only library.
  file(GLOB HTTPLIB_DIR LIST_DIRECTORIES true "${QUILLON_WINDOWS_DEPS}/cpp-httplib-*")
  set(HTTPLIB_INCLUDE_DIR "${CMAKE_BINARY_DIR}/httplib-include")
  configure_file("${HTTPLIB_DIR}/httplib.h" "${HTTPLIB_INCLUDE_DIR}/httplib.h" COPYONLY)
  add_library(quillon_httplib INTERFACE)
  target_include_directories(quillon_httplib SYSTEM INTERFACE "${HTTPLIB_INCLUDE_DIR}")
  target_link_libraries(quillon_httplib INTERFACE ws2_32)

  # GNU libmicrohttpd is built with its own autotools, into the build folder
  # (the unpacked source stays untouched), as a static library without TLS.
  include(ExternalProject)
  file(GLOB MICROHTTPD_DIR LIST_DIRECTORIES true "${QUILLON_WINDOWS_DEPS}/libmicrohttpd-*")
  if(NOT IS_DIRECTORY "${MICROHTTPD_DIR}")
    message(FATAL_ERROR "No libmicrohttpd source in ${QUILLON_WINDOWS_DEPS}: run scripts/setup.sh --windows")
  endif()
  set(MICROHTTPD_PREFIX "${CMAKE_BINARY_DIR}/libmicrohttpd")
  string(REGEX REPLACE "-gcc(-posix)?$" "" MICROHTTPD_HOST "${CMAKE_C_COMPILER}")
  get_filename_component(MICROHTTPD_HOST "${MICROHTTPD_HOST}" NAME)
  ExternalProject_Add(microhttpd_build
    SOURCE_DIR "${MICROHTTPD_DIR}"
    BINARY_DIR "${MICROHTTPD_PREFIX}/build"
    INSTALL_DIR "${MICROHTTPD_PREFIX}"
    CONFIGURE_COMMAND "${MICROHTTPD_DIR}/configure" --host=${MICROHTTPD_HOST} "CC=${CMAKE_C_COMPILER}"
      --prefix=<INSTALL_DIR> --enable-static --disable-shared --disable-https --disable-doc
      --disable-examples --disable-curl --disable-nls --quiet
    BUILD_COMMAND make -C src/microhttpd
    INSTALL_COMMAND make -C src/microhttpd install && make -C src/include install
    BUILD_BYPRODUCTS "${MICROHTTPD_PREFIX}/lib/libmicrohttpd.a")
  file(MAKE_DIRECTORY "${MICROHTTPD_PREFIX}/include")
  add_library(quillon_microhttpd STATIC IMPORTED GLOBAL)
  set_target_properties(quillon_microhttpd PROPERTIES
    IMPORTED_LOCATION "${MICROHTTPD_PREFIX}/lib/libmicrohttpd.a"
    INTERFACE_INCLUDE_DIRECTORIES "${MICROHTTPD_PREFIX}/include"
    INTERFACE_LINK_LIBRARIES ws2_32)
  add_dependencies(quillon_microhttpd microhttpd_build)

  # Only Brotli's decoder: the assets are compressed on the build machine.
  file(GLOB BROTLI_DIR LIST_DIRECTORIES true "${QUILLON_WINDOWS_DEPS}/brotli-*")
  file(GLOB BROTLIDEC_SOURCES "${BROTLI_DIR}/c/common/*.c" "${BROTLI_DIR}/c/dec/*.c")
  add_library(quillon_brotlidec STATIC ${BROTLIDEC_SOURCES})
  target_include_directories(quillon_brotlidec SYSTEM PUBLIC "${BROTLI_DIR}/c/include")

  if(QUILLON_BUILD_TESTS)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  endif()
  # Static executables, so that Wine needs no MinGW runtime DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# Third-party libraries as imported targets, the same names on every toolchain:
#   qv::pugixml  XML reader and writer (linked)
#   qv::rapidjson  JSON reader (headers only)
#   qv::sqlite3  headers only: the engine loads SQLite at run time by name; tests that need
#                the DLL next to them get it through QV_SQLITE_DLL.
# Native builds take Debian's -dev packages; Windows builds take what scripts/deps.sh made
# under QV_DEPS_DIR.
if(QV_WIN)
  if(NOT QV_DEPS_DIR OR NOT EXISTS ${QV_DEPS_DIR}/lib/libpugixml.a)
    message(FATAL_ERROR "Windows libraries missing under '${QV_DEPS_DIR}': run scripts/deps.sh")
  endif()
  add_library(qv::pugixml STATIC IMPORTED GLOBAL)
  set_target_properties(qv::pugixml PROPERTIES
    IMPORTED_LOCATION ${QV_DEPS_DIR}/lib/libpugixml.a
    INTERFACE_INCLUDE_DIRECTORIES ${QV_DEPS_DIR}/include)
  add_library(qv::sqlite3 INTERFACE IMPORTED GLOBAL)
  set_target_properties(qv::sqlite3 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${QV_DEPS_DIR}/include)
  set(QV_SQLITE_DLL ${QV_DEPS_DIR}/bin/sqlite3.dll CACHE INTERNAL "")
else()
  find_package(pugixml REQUIRED)
  add_library(qv::pugixml ALIAS pugixml::pugixml)
  add_library(qv::sqlite3 INTERFACE IMPORTED GLOBAL)
  find_library(QV_SQLITE_SO NAMES sqlite3 REQUIRED)
  set(QV_SQLITE_DLL ${QV_SQLITE_SO} CACHE INTERNAL "")
endif()

# The syntax memo's editor core (Windows only): Scintilla with locally registered, renamed
# window classes, Lexilla, and PCRE2 (8- and 16-bit) for regular expressions.
#   qv::scintilla  libscintilla.a and its headers (include/scintilla, scintilla/internal)
#   qv::lexilla    liblexilla.a (include/lexilla)
#   qv::pcre2      libpcre2-16.a and libpcre2-8.a, linked statically (PCRE2_STATIC)
# QV_STOCK_SCINTILLA_DLL: an unpatched Scintilla.dll of the build's bitness, for the tests that
# put a host's own Scintilla next to ours.
if(QV_WIN AND EXISTS ${QV_DEPS_DIR}/lib/libscintilla.a)
  add_library(qv::scintilla STATIC IMPORTED GLOBAL)
  set_target_properties(qv::scintilla PROPERTIES
    IMPORTED_LOCATION ${QV_DEPS_DIR}/lib/libscintilla.a
    INTERFACE_INCLUDE_DIRECTORIES "${QV_DEPS_DIR}/include/scintilla;${QV_DEPS_DIR}/include/scintilla/internal"
    INTERFACE_LINK_LIBRARIES "imm32;ole32;uuid;oleaut32;msimg32;gdi32;user32")
  add_library(qv::lexilla STATIC IMPORTED GLOBAL)
  set_target_properties(qv::lexilla PROPERTIES
    IMPORTED_LOCATION ${QV_DEPS_DIR}/lib/liblexilla.a
    INTERFACE_INCLUDE_DIRECTORIES ${QV_DEPS_DIR}/include/lexilla
    INTERFACE_LINK_LIBRARIES qv::scintilla)
  set(QV_STOCK_SCINTILLA_DLL ${QV_DEPS_DIR}/bin/stock/Scintilla.dll CACHE INTERNAL "")
endif()
# Natively (qv::pcre2 too) Debian's libpcre2-dev in the width of wchar_t: 32-bit code units.
if(NOT QV_WIN)
  find_library(QV_PCRE2_32 NAMES pcre2-32 REQUIRED)
  add_library(qv::pcre2 UNKNOWN IMPORTED GLOBAL)
  set_target_properties(qv::pcre2 PROPERTIES IMPORTED_LOCATION ${QV_PCRE2_32})
endif()
if(QV_WIN AND EXISTS ${QV_DEPS_DIR}/lib/libpcre2-16.a)
  add_library(qv::pcre2 STATIC IMPORTED GLOBAL)
  set_target_properties(qv::pcre2 PROPERTIES
    IMPORTED_LOCATION ${QV_DEPS_DIR}/lib/libpcre2-16.a
    INTERFACE_LINK_LIBRARIES ${QV_DEPS_DIR}/lib/libpcre2-8.a
    INTERFACE_INCLUDE_DIRECTORIES ${QV_DEPS_DIR}/include
    INTERFACE_COMPILE_DEFINITIONS PCRE2_STATIC)
endif()

# zlib, the same target name on every toolchain:
#   ZLIB::ZLIB  libz.a and zlib.h from scripts/deps.sh on Windows; Debian's zlib1g-dev natively
if(QV_WIN)
  if(EXISTS ${QV_DEPS_DIR}/lib/libz.a)
    add_library(ZLIB::ZLIB STATIC IMPORTED GLOBAL)
    set_target_properties(ZLIB::ZLIB PROPERTIES
      IMPORTED_LOCATION ${QV_DEPS_DIR}/lib/libz.a
      INTERFACE_INCLUDE_DIRECTORIES ${QV_DEPS_DIR}/include)
  endif()
else()
  find_package(ZLIB REQUIRED)
endif()

# The zip reader of the spreadsheet stand-in's workbook files (tools/sheetstandin):
#   qv::minizip  minizip's unzip over ZLIB::ZLIB: Debian's libminizip-dev natively; on Windows
#                compiled here from the contrib/minizip of the zlib source package that
#                scripts/deps.sh unpacks and builds zlib from (the same Debian source)
if(QV_WIN)
  file(GLOB QV_MINIZIP_DIR ${QV_DEPS_DIR}/../src/zlib/zlib-*/contrib/minizip)
  if(QV_MINIZIP_DIR AND EXISTS ${QV_MINIZIP_DIR}/unzip.c AND TARGET ZLIB::ZLIB)
    add_library(qv_minizip STATIC ${QV_MINIZIP_DIR}/unzip.c ${QV_MINIZIP_DIR}/ioapi.c)
    target_include_directories(qv_minizip SYSTEM PUBLIC ${QV_MINIZIP_DIR})
    target_compile_options(qv_minizip PRIVATE -w)
    target_link_libraries(qv_minizip PUBLIC ZLIB::ZLIB)
    add_library(qv::minizip ALIAS qv_minizip)
  endif()
else()
  find_library(QV_MINIZIP_LIB NAMES minizip)
  find_path(QV_MINIZIP_INC NAMES unzip.h PATH_SUFFIXES minizip)
  if(QV_MINIZIP_LIB AND QV_MINIZIP_INC)
    add_library(qv::minizip UNKNOWN IMPORTED GLOBAL)
    set_target_properties(qv::minizip PROPERTIES
      IMPORTED_LOCATION ${QV_MINIZIP_LIB}
      INTERFACE_INCLUDE_DIRECTORIES ${QV_MINIZIP_INC}
      INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
  endif()
endif()

# The xlsx writer of the spreadsheet stand-in (tools/sheetstandin):
#   qv::xlsxwriter  libxlsxwriter over ZLIB::ZLIB (scripts/deps.sh on Windows; Debian's
#                   libxlsxwriter-dev natively)
if(QV_WIN)
  if(EXISTS ${QV_DEPS_DIR}/lib/libxlsxwriter.a AND TARGET ZLIB::ZLIB)
    add_library(qv::xlsxwriter STATIC IMPORTED GLOBAL)
    set_target_properties(qv::xlsxwriter PROPERTIES
      IMPORTED_LOCATION ${QV_DEPS_DIR}/lib/libxlsxwriter.a
      INTERFACE_INCLUDE_DIRECTORIES ${QV_DEPS_DIR}/include
      INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
  endif()
else()
  find_library(QV_XLSXWRITER_LIB NAMES xlsxwriter)
  find_path(QV_XLSXWRITER_INC NAMES xlsxwriter.h)
  if(QV_XLSXWRITER_LIB AND QV_XLSXWRITER_INC)
    add_library(qv::xlsxwriter UNKNOWN IMPORTED GLOBAL)
    set_target_properties(qv::xlsxwriter PROPERTIES
      IMPORTED_LOCATION ${QV_XLSXWRITER_LIB}
      INTERFACE_INCLUDE_DIRECTORIES ${QV_XLSXWRITER_INC}
      INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
  endif()
endif()

# The spell checker of the word-processor stand-in (tools/wordstandin):
#   qv::hunspell    Hunspell (Debian's libhunspell-dev natively; a MinGW build of Debian's
#                   source under QV_DEPS_DIR on Windows, lib/libhunspell-1.7.a)
#   QV_HUNSPELL_DICTS  the folder of the .aff/.dic dictionaries (Debian's hunspell-en-us; the
#                   Windows stand-in's default, read through Wine's drive Z:)
if(QV_WIN)
  if(EXISTS ${QV_DEPS_DIR}/lib/libhunspell-1.7.a)
    add_library(qv::hunspell STATIC IMPORTED GLOBAL)
    set_target_properties(qv::hunspell PROPERTIES
      IMPORTED_LOCATION ${QV_DEPS_DIR}/lib/libhunspell-1.7.a
      INTERFACE_INCLUDE_DIRECTORIES ${QV_DEPS_DIR}/include
      INTERFACE_COMPILE_DEFINITIONS HUNSPELL_STATIC)
  endif()
  set(QV_HUNSPELL_DICTS /usr/share/hunspell CACHE PATH "")
else()
  find_library(QV_HUNSPELL_LIB NAMES hunspell-1.7 hunspell)
  find_path(QV_HUNSPELL_INC NAMES hunspell.h PATH_SUFFIXES hunspell)
  if(QV_HUNSPELL_LIB AND QV_HUNSPELL_INC)
    add_library(qv::hunspell UNKNOWN IMPORTED GLOBAL)
    set_target_properties(qv::hunspell PROPERTIES
      IMPORTED_LOCATION ${QV_HUNSPELL_LIB}
      INTERFACE_INCLUDE_DIRECTORIES ${QV_HUNSPELL_INC})
  endif()
  set(QV_HUNSPELL_DICTS /usr/share/hunspell CACHE PATH "")
endif()

# qv::dtl: the shortest edit script of the text compare, Debian's header-only libdtl-dev. The
# headers are copied into the build tree so the MinGW builds take the same ones without the
# rest of the native include folder.
if(NOT EXISTS /usr/include/dtl/dtl.hpp)
  message(FATAL_ERROR "dtl headers missing: run scripts/setup.sh")
endif()
file(COPY /usr/include/dtl DESTINATION ${CMAKE_BINARY_DIR}/dtl-include)
add_library(qv::dtl INTERFACE IMPORTED GLOBAL)
set_target_properties(qv::dtl PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/dtl-include)

# qv::rapidjson: the JSON import's reader, Debian's header-only rapidjson-dev, taken the same way.
if(NOT EXISTS /usr/include/rapidjson/reader.h)
  message(FATAL_ERROR "rapidjson headers missing: run scripts/setup.sh")
endif()
file(COPY /usr/include/rapidjson DESTINATION ${CMAKE_BINARY_DIR}/rapidjson-include)
add_library(qv::rapidjson INTERFACE IMPORTED GLOBAL)
set_target_properties(qv::rapidjson PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/rapidjson-include)

# The mail sender's SMTP client:
#   qv::curl  libcurl (Debian's libcurl4-openssl-dev natively; on Windows the static build over
#             Schannel that scripts/deps.sh makes, lib/libcurl.a)
if(QV_WIN)
  if(EXISTS ${QV_DEPS_DIR}/lib/libcurl.a)
    add_library(qv::curl STATIC IMPORTED GLOBAL)
    set_target_properties(qv::curl PROPERTIES
      IMPORTED_LOCATION ${QV_DEPS_DIR}/lib/libcurl.a
      INTERFACE_INCLUDE_DIRECTORIES ${QV_DEPS_DIR}/include
      INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
      INTERFACE_LINK_LIBRARIES "ws2_32;crypt32;secur32;bcrypt;advapi32")
  else()
    message(FATAL_ERROR "libcurl missing under '${QV_DEPS_DIR}': run scripts/deps.sh")
  endif()
else()
  find_package(CURL REQUIRED)
  add_library(qv::curl ALIAS CURL::libcurl)
endif()

# The update check's manifest signature (Ed25519) and the setup's SHA-256:
#   qv::sodium  libsodium (Debian's libsodium-dev natively; on Windows the static build that
#               scripts/deps.sh makes, lib/libsodium.a)
if(QV_WIN)
  if(EXISTS ${QV_DEPS_DIR}/lib/libsodium.a)
    add_library(qv::sodium STATIC IMPORTED GLOBAL)
    set_target_properties(qv::sodium PROPERTIES
      IMPORTED_LOCATION ${QV_DEPS_DIR}/lib/libsodium.a
      INTERFACE_INCLUDE_DIRECTORIES ${QV_DEPS_DIR}/include
      INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC
      INTERFACE_LINK_LIBRARIES "advapi32")
  else()
    message(FATAL_ERROR "libsodium missing under '${QV_DEPS_DIR}': run scripts/deps.sh")
  endif()
else()
  find_library(QV_SODIUM_LIB sodium)
  find_path(QV_SODIUM_INCLUDE sodium.h)
  if(NOT QV_SODIUM_LIB OR NOT QV_SODIUM_INCLUDE)
    message(FATAL_ERROR "libsodium missing: run scripts/setup.sh")
  endif()
  add_library(qv::sodium UNKNOWN IMPORTED GLOBAL)
  set_target_properties(qv::sodium PROPERTIES IMPORTED_LOCATION ${QV_SODIUM_LIB}
    INTERFACE_INCLUDE_DIRECTORIES ${QV_SODIUM_INCLUDE})
endif()

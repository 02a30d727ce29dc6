# Third-party libraries as imported targets, the same names on every toolchain:
#   qv::pugixml  XML reader and writer (linked)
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

# Helpers shared by every subsystem folder.
#
#   qv_test(NAME SOURCES... [DEPS libs...] [WIN_ONLY] [NATIVE_ONLY] [WINDOWS] [SHARDS n])
#       One GoogleTest executable registered as ONE CTest entry (one Wine start per
#       executable). WINDOWS marks tests that create windows: they get the Xvfb display
#       that scripts/test.sh starts and run serially among themselves. Every test program is
#       part of the target qv_tests (what a program runs it names as its own dependency).
#       SHARDS n registers a slow program as n CTest entries NAME.1ofN ... NAME.NofN, each running
#       its share of the cases (cmake/gtest-shard.sh), so the parallel runner spreads them; only
#       for programs whose cases may run at the same time in two processes.

# Precompiled headers: every test program takes one shared precompiled GoogleTest and standard
# library, every subsystem library (its Win32 library too) one of the standard library, each
# compiled once per toolchain (QV_PCH=OFF leaves them out). No windows.h: sources that never
# include it name members after Win32 functions (a canvas's DrawText) that its macros would
# rename. The compiler cache takes them with the sloppiness the top CMakeLists.txt sets: the
# per-program definitions (test data folders, program paths) appear in no header.
option(QV_PCH "Precompiled headers for the test programs and the subsystem libraries" ON)
set(QV_PCH_LIB_HEADERS <algorithm> <atomic> <chrono> <cmath> <cstdio> <cstdlib> <cstring> <filesystem>
    <fstream> <functional> <map> <memory> <mutex> <set> <sstream> <stdexcept> <string> <thread>
    <vector>)
set(QV_PCH_TEST_HEADERS <gtest/gtest.h> ${QV_PCH_LIB_HEADERS})

#   qv_pch(TARGET KIND)
#       Gives TARGET the precompiled header of KIND (test, lib), made by the first target that
#       asks for it.
function(qv_pch target kind)
  if(NOT QV_PCH)
    return()
  endif()
  set(pch qv_pch_${kind})
  if(NOT TARGET ${pch})
    string(TOUPPER ${kind} k)
    add_library(${pch} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
    if(kind STREQUAL "test")
      target_link_libraries(${pch} PRIVATE GTest::gtest)
    endif()
    target_precompile_headers(${pch} PRIVATE ${QV_PCH_${k}_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
endfunction()

function(qv_test name)
  cmake_parse_arguments(A "WIN_ONLY;NATIVE_ONLY;WINDOWS" "SHARDS" "SOURCES;DEPS" ${ARGN})
  if(A_WIN_ONLY AND NOT QV_WIN)
    return()
  endif()
  if(A_NATIVE_ONLY AND QV_WIN)
    return()
  endif()
  add_executable(${name} ${A_SOURCES} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE QV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  qv_pch(${name} test)
  if(QV_WIN)
    target_link_options(${name} PRIVATE ${QV_STATIC_LINK})
  endif()
  set_property(GLOBAL APPEND PROPERTY QV_TEST_TARGETS ${name})
  if(A_SHARDS AND A_SHARDS GREATER 1)
    set(entries)
    math(EXPR last "${A_SHARDS} - 1")
    foreach(i RANGE ${last})
      math(EXPR n "${i} + 1")
      set(entry ${name}.${n}of${A_SHARDS})
      add_test(NAME ${entry} COMMAND ${PROJECT_SOURCE_DIR}/cmake/gtest-shard.sh ${entry} ${i} ${A_SHARDS}
               ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}> --gtest_color=no)
      list(APPEND entries ${entry})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    set(entries ${name})
  endif()
  set_tests_properties(${entries} PROPERTIES TIMEOUT 600)
  if(A_WINDOWS)
    set_tests_properties(${entries} PROPERTIES RESOURCE_LOCK display LABELS windows)
  endif()
endfunction()

#   qv_module(NAME [DEPS libs...] [WIN_DEPS libs...] [TEST_DEPS libs...] [NO_TESTS])
#       The usual shape of a subsystem folder, so several people can add files without
#       touching CMake: the folder's *.cpp form library NAME (portable, both toolchains);
#       win/*.cpp form NAME_win (Windows toolchains only, linked after NAME); tests/*.cpp,
#       plus tests/win/*.cpp on Windows, form the one test executable NAME_tests.
function(qv_module name)
  cmake_parse_arguments(A "NO_TESTS" "" "DEPS;WIN_DEPS;TEST_DEPS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
    qv_pch(${name} lib)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
  set(all ${name})
  if(QV_WIN)
    file(GLOB wsrcs CONFIGURE_DEPENDS ${dir}/win/*.cpp ${dir}/win/*.c)
    if(wsrcs)
      add_library(${name}_win STATIC ${wsrcs})
      target_link_libraries(${name}_win PUBLIC ${name} ${A_WIN_DEPS})
      qv_pch(${name}_win lib)
      list(APPEND all ${name}_win)
    endif()
  endif()
  if(NOT A_NO_TESTS)
    file(GLOB tsrcs CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
    if(QV_WIN)
      file(GLOB wtsrcs CONFIGURE_DEPENDS ${dir}/tests/win/*.cpp)
      list(APPEND tsrcs ${wtsrcs})
    endif()
    if(tsrcs)
      qv_test(${name}_tests SOURCES ${tsrcs} DEPS ${all} ${A_TEST_DEPS})
    endif()
  endif()
endfunction()

#   qv_client_libs(TARGET)
#       Puts the database client libraries of the toolchain's bitness where TARGET loads them
#       (Windows toolchains, the client builds of scripts/deps.sh): libpq in "PGx64" of the data
#       folder ("PGx86" for the 32-bit engine; a program's "data\" beside it, a library's own
#       folder, as foundation's GetDataDir answers), the MariaDB client beside the module (it is
#       loaded by its bare name, the module's folder first).
function(qv_client_libs target)
  if(NOT QV_WIN OR NOT TARGET ${target})
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    # a test program takes its data folder from its module path, as the engine does
    set(data $<TARGET_FILE_DIR:${target}>/data)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/foundation/tests/support/Win32PathSeams.cpp)
    target_link_libraries(${target} PRIVATE foundation_win)
  else()
    set(data $<TARGET_FILE_DIR:${target}>)
  endif()
  foreach(dll libpq.dll libmariadb.dll)
    if(NOT EXISTS ${QV_DEPS_DIR}/bin/${dll})
      message(WARNING "${dll} is missing in ${QV_DEPS_DIR}/bin: run scripts/deps.sh")
      return()
    endif()
  endforeach()
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(pg PGx64)
  else()
    set(pg PGx86)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data}/${pg}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QV_DEPS_DIR}/bin/libpq.dll ${data}/${pg}/
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QV_DEPS_DIR}/bin/libmariadb.dll $<TARGET_FILE_DIR:${target}>/
    VERBATIM)
endfunction()

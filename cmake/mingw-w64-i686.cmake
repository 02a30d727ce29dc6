# MinGW-w64 i686 with posix threads: the 32-bit engine. Tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(QV_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${QV_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QV_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QV_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${QV_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
# The win32 preset compiles with SSE2 arithmetic (-msse2 -mfpmath=sse), not the x87 stack: doubles
# are rounded to 64 bits at every step as on x86_64, so the 32-bit engine computes (and compares)
# values exactly as the 64-bit one does. The preset sets it, so an existing build folder takes it
# on its next configure too.

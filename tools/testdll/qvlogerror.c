/* Stands in for the engine library's "LogError" export (WINAPI, exported by its plain name),
   copied under the engine's file name: answers the index of the last item plus 1000, and
   stores 3 through the handling pointer. */
#include <wchar.h>

__declspec(dllexport) int __stdcall LogError(const wchar_t* const* items, int high) {
    if (high >= 2 && items[2]) *(unsigned char*)items[2] = 3;
    return high + 1000;
}

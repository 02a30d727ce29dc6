// Reading a host control's own memory: addresses below 64 KiB are never used, and a read that
// would fault answers false instead (the control's layout may not be what we expect).
#pragma once
#include <windows.h>

#include <cstdint>

namespace qv {

inline bool ReadHostMemory(uintptr_t addr, void* out, size_t n) {
    if (addr <= 65536) return false;
    SIZE_T got = 0;
    return ::ReadProcessMemory(::GetCurrentProcess(), reinterpret_cast<const void*>(addr), out, n, &got) && got == n;
}
template <class T>
bool ReadHostValue(uintptr_t addr, T& out) {
    return ReadHostMemory(addr, &out, sizeof(T));
}

} // namespace qv

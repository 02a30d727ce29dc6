// A library with per-thread text two ways: a thread_local string (whose destructor the runtime
// registers for the thread's end) and the same string through ThreadObject. The foundation's tests
// load it, touch one of them on their thread and unload it, to see whether the library goes.
#include <windows.h>

#include <string>

#include "foundation/ThreadObject.h"

namespace {
struct TTextTag;
thread_local std::wstring tPlain;
} // namespace

extern "C" __declspec(dllexport) int TouchPlainThreadLocal() {
    tPlain = L"touched";
    return int(tPlain.size());
}

extern "C" __declspec(dllexport) int TouchThreadObject() {
    std::wstring& s = qv::ThreadObject<std::wstring, TTextTag>();
    s = L"touched";
    return int(s.size());
}

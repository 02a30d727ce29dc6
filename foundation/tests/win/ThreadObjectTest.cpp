// Per-thread state that lets its library go: a library that kept its per-thread text in
// ThreadObject is unloaded by FreeLibrary after its loading thread touched it; the same text as a
// plain thread_local string keeps the library loaded (which is what left the engine mapped in a
// host after it was unloaded, with the host's windows never given their procedures back).
#include <windows.h>

#include <gtest/gtest.h>

#include "foundation/tests/win/TestEquipment.h"

namespace qv {
namespace {

// Loads the library, calls the export on this thread, unloads it; true when it is gone.
bool GoneAfterTouching(const char* exportName) {
    const std::wstring path = TestDll("qvthreadobj.dll");
    HMODULE m = ::LoadLibraryW(path.c_str());
    if (!m) return false;
    using TFn = int (*)();
    auto fn = reinterpret_cast<TFn>(::GetProcAddress(m, exportName));
    const int n = fn ? fn() : 0;
    ::FreeLibrary(m);
    return n == 7 && ::GetModuleHandleW(path.c_str()) == nullptr;
}

TEST(ThreadObject, LibraryGoesAfterItsThreadTouchedTheObject) {
    EXPECT_TRUE(GoneAfterTouching("TouchThreadObject"));
    EXPECT_TRUE(GoneAfterTouching("TouchThreadObject")) << "and again, on a thread that has one already";
    // The plain thread_local string pins the library for this thread's life: the test can fail.
    EXPECT_FALSE(GoneAfterTouching("TouchPlainThreadLocal"));
}

} // namespace
} // namespace qv

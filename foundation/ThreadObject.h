// Per-thread objects that never keep the library loaded. A thread_local whose type has a
// destructor is registered with the C++ runtime for the thread's end, and that registration
// holds the library mapped until the thread ends: a host thread that once touched one would keep
// the engine loaded after FreeLibrary, and its finalisation (which gives the host its window
// procedures back) would never run. Such state lives here instead: made on the thread's first
// use and left to it (the few bytes stay when the thread ends). Plain thread_local is fine for
// types without a destructor.
#pragma once

#include <type_traits>

namespace qv {

// One object of type T per thread and per Tag (a type of the caller's own, so two uses of the
// same T never share).
template <class T, class Tag>
T& ThreadObject() {
    static thread_local T* p = nullptr;
    static_assert(std::is_trivially_destructible_v<T*>);
    if (!p) p = new T();
    return *p;
}

} // namespace qv

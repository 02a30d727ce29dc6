#include "foundation/win/ModuleClasses.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qv {

namespace {

std::mutex gLock;
std::vector<std::pair<std::wstring, HINSTANCE>>& Classes() {
    static std::vector<std::pair<std::wstring, HINSTANCE>> v;
    return v;
}

void Remember(const wchar_t* name, HINSTANCE inst) {
    for (const auto& c : Classes())
        if (c.first == name && c.second == inst) return;
    Classes().emplace_back(name, inst);
}

} // namespace

HINSTANCE ThisModule() {
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ThisModule), &self);
    return self;
}

bool RegisterModuleClass(WNDCLASSEXW wc) {
    wc.cbSize = sizeof(wc);
    if (!wc.hInstance) wc.hInstance = ThisModule();
    wc.style &= ~UINT(CS_GLOBALCLASS);
    const bool ok = ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    if (ok) {
        std::lock_guard<std::mutex> g(gLock);
        Remember(wc.lpszClassName, wc.hInstance);
    }
    return ok;
}

void RememberModuleClass(const wchar_t* name, HINSTANCE inst) {
    std::lock_guard<std::mutex> g(gLock);
    Remember(name, inst);
}

void UnregisterModuleClasses() {
    std::lock_guard<std::mutex> g(gLock);
    auto& v = Classes();
    for (auto it = v.rbegin(); it != v.rend(); ++it) ::UnregisterClassW(it->first.c_str(), it->second);
    v.clear();
}

} // namespace qv

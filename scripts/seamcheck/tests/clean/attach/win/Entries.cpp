// Window procedures and thread entries that run through the guard, a declaration without a body,
// and one entry whose marker says why it cannot use the guard.
#include <windows.h>

#include <thread>

LRESULT CALLBACK PanelProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    return GuardBoundary<LRESULT>(
        0, [] { return std::wstring(L"PanelProc"); }, [&] { return Panel(w, msg, wp, lp); });
}
LRESULT CALLBACK Declared(HWND w, UINT msg, WPARAM wp, LPARAM lp);
DWORD WINAPI Entry(void* self) {
    GuardBoundary([] { return std::wstring(L"scanner"); }, [&] { static_cast<TScanner*>(self)->Run(); });
    return 0;
}
void Start(TScanner& s) {
    s.worker = std::thread([&s] { GuardBoundary([] { return std::wstring(L"scan"); }, [&] { s.Run(); }); });
}
// A thread that keeps its failure for the one that joins it.
void Part(std::exception_ptr& failed) {
    std::thread t([&failed] {
        try {
            Work();
        } catch (...) {
            failed = std::current_exception();
        }
    });
    t.join();
}
// "LRESULT CALLBACK Proc(HWND w, ...) { }" in a comment is no procedure.
LRESULT CALLBACK ClientProc(HWND w, UINT msg, WPARAM wp,
                            LPARAM lp) { // seam-check: allow unguarded-entry — the hook library links no guard
    return ::DefWindowProcW(w, msg, wp, lp);
}

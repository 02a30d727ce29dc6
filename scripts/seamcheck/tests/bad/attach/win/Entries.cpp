// Samples of window procedures and thread entries without the boundary guard: each marked line
// must be found.
#include <windows.h>

#include <thread>

LRESULT CALLBACK PanelProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { // expect: unguarded-entry
    if (msg == WM_PAINT) Paint(w);
    return ::DefWindowProcW(w, msg, wp, lp);
}
// The subclass procedure of a control.
// expect next line: unguarded-entry
LRESULT CALLBACK TreeSubclass(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    return ::DefSubclassProc(w, msg, wp, lp);
}
DWORD WINAPI Entry(void* self) { // expect: unguarded-entry
    static_cast<TScanner*>(self)->Run();
    return 0;
}
void Start(TScanner& s) {
    s.worker = std::thread([&s] { s.Run(); }); // expect: unguarded-entry
}

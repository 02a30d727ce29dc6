// Plays a user at the tabbed editor of another process, step by step in argument order:
//   --window              wait (30 s) for the editor's main window ("TSyntEditMain")
//   --doc N               activate the N-th document (1 = first created)
//   --end                 caret to the end of the current document
//   --type TEXT           type TEXT into the current document, one character message at a time
//   --press VK            press and release the virtual key VK (decimal)
//   --command ID          the menu command ID (decimal) to the main window
//   --sleep MS            wait
//   --popup MS            wait (up to MS) until a popup of the editor shows, as the completion
//                         list does once the typed letters reached it
//   --shot PNG            save the main window as the screen shows it
//   --close               close the main window
// Exit code 0 when every step could be done, else the 1-based number of the failed step.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/pngshot/PngShot.h"

using namespace qv;

namespace {

HWND mainWnd = nullptr;

HWND Client() { return mainWnd ? ::FindWindowExW(mainWnd, nullptr, L"MDIClient", nullptr) : nullptr; }

HWND ActiveMemo() {
    HWND client = Client();
    HWND doc = client ? reinterpret_cast<HWND>(::SendMessageW(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
    return doc ? ::FindWindowExW(doc, nullptr, L"TqvSyntaxMemo", nullptr) : nullptr;
}

std::vector<HWND> Documents() {
    // MDI children in creation order: their ids count up from the first.
    std::vector<HWND> docs;
    HWND client = Client();
    for (HWND c = client ? ::GetWindow(client, GW_CHILD) : nullptr; c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[64] = {};
        ::GetClassNameW(c, cls, 64);
        if (std::wstring(cls) == L"TMDIDocumentWnd") docs.push_back(c);
    }
    std::sort(docs.begin(), docs.end(), [](HWND a, HWND b) { return ::GetDlgCtrlID(a) < ::GetDlgCtrlID(b); });
    return docs;
}

BOOL CALLBACK FindPopup(HWND w, LPARAM l) {
    DWORD pid = 0, mainPid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    ::GetWindowThreadProcessId(mainWnd, &mainPid);
    wchar_t cls[64] = {};
    ::GetClassNameW(w, cls, 64);
    const LONG_PTR style = ::GetWindowLongPtrW(w, GWL_STYLE);
    if (w != mainWnd && pid == mainPid && ::IsWindowVisible(w) && (style & WS_POPUP) && !(style & WS_CAPTION) &&
        std::wstring(cls) != L"tooltips_class32") {
        *reinterpret_cast<bool*>(l) = true;
        return FALSE;
    }
    return TRUE;
}

bool PopupShown() {
    bool found = false;
    if (mainWnd) ::EnumWindows(&FindPopup, reinterpret_cast<LPARAM>(&found));
    return found;
}

void Front() {
    ::SetForegroundWindow(mainWnd);
    if (HWND m = ActiveMemo()) ::SetFocus(m);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        const std::wstring v = i + 1 < argc ? argv[i + 1] : L"";
        bool ok = true;
        if (a == L"--window") {
            ok = PumpUntil(
                [] { return (mainWnd = ::FindWindowW(L"TSyntEditMain", nullptr)) && ::IsWindowVisible(mainWnd); },
                30000);
        } else if (a == L"--doc") {
            const std::vector<HWND> docs = Documents();
            const size_t n = std::wcstoul(v.c_str(), nullptr, 10);
            ok = n >= 1 && n <= docs.size();
            if (ok) ::SendMessageW(Client(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(docs[n - 1]), 0);
            ++i;
        } else if (a == L"--end") {
            HWND m = ActiveMemo();
            ok = m != nullptr;
            if (ok) ::SendMessageW(m, 2318 /* SCI_DOCUMENTEND */, 0, 0);
        } else if (a == L"--type") {
            Front();
            HWND m = ActiveMemo();
            ok = m != nullptr;
            for (wchar_t c : v)
                if (ok) ::PostMessageW(m, WM_CHAR, c, 1);
            ++i;
        } else if (a == L"--press") {
            Front();
            HWND m = ActiveMemo();
            ok = m != nullptr;
            const UINT vk = static_cast<UINT>(std::wcstoul(v.c_str(), nullptr, 10));
            const LPARAM scan = LPARAM(::MapVirtualKeyW(vk, 0)) << 16;
            if (ok) {
                ::PostMessageW(m, WM_KEYDOWN, vk, scan | 1);
                ::PostMessageW(m, WM_KEYUP, vk, scan | 0xC0000001);
            }
            ++i;
        } else if (a == L"--command") {
            ok = mainWnd && ::PostMessageW(mainWnd, WM_COMMAND, std::wcstoul(v.c_str(), nullptr, 10), 0);
            ++i;
        } else if (a == L"--sleep") {
            ::Sleep(std::wcstoul(v.c_str(), nullptr, 10));
            ++i;
        } else if (a == L"--popup") {
            ok = PumpUntil([] { return PopupShown(); }, DWORD(std::wcstoul(v.c_str(), nullptr, 10)));
            ::Sleep(300); // the list paints its rows
            ++i;
        } else if (a == L"--shot") {
            ok = mainWnd && SaveWindowPng(v, mainWnd);
            ++i;
        } else if (a == L"--close") {
            ok = mainWnd && ::PostMessageW(mainWnd, WM_CLOSE, 0, 0);
        } else {
            ok = false;
        }
        if (!ok) return i;
    }
    return 0;
}

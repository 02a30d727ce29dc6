// Test host program: windows of known classes in a process of their own.
//   qv_testhost [--title TEXT] [--engine DLL --api TARGET] [--file SCRIPT] [--type KEYS] [--press VK]
//               [--screenshot PNG]
// API mode: --engine loads the engine library and AttachWindow(window, nil, TARGET) runs on the
// EDIT, the RichEdit and the Scintilla window. Control messages to the main window:
//   WM_APP+0x300: bit 0, 1, 2 set for the EDIT, RichEdit, Scintilla that AttachWindow attached;
//   WM_APP+0x301: DetachWindow on the three, the engine unloaded; bit 0 when the engine is no
//                 longer loaded, every window (the main window too) has its own procedure back and
//                 the EDIT still takes text; bits 8..15 how many of the engine's window classes
//                 were registered on its instance before the unload, bits 16..23 after it.
//                 Sent to the hidden control window (class "QvTestHostCtl", the same caption),
//                 which the engine never subclasses: no engine code is on the stack while it
//                 unloads.
//   WM_APP+0x304: the EDIT's own context menu, shown as a right click shows it, and "Select All"
//                 chosen from it: bit 0 the product's caption item led the menu, bit 1 the EDIT
//                 then held its whole text selected, bit 2 the entries of user32's
//                 TrackPopupMenu and TrackPopupMenuEx hold the bytes they had before the engine
//                 came.
// --file puts the script's text (UTF-8) into the EDIT; --screenshot saves the main window as a
// PNG once it has shown, and the host keeps running. --type types KEYS into the EDIT at the end of
// its text, one character message at a time as the keyboard would (before the screenshot).
// --press presses and releases the virtual key VK (decimal) in the EDIT after that, and the
// screenshot waits three seconds more for what the key started.
// The main window (class "QvTestHostMain", caption TEXT or "Quorvane Test Host") holds an EDIT
// (control id 101), a RichEdit (id 102, "RICHEDIT50W" or, without msftedit.dll, "RichEdit20W")
// and an MDI client (id 103) with one document window (class "QvTestHostDoc", "Document1");
// a plain Scintilla window (id 104, ScintillaPane.cpp) when the stock Scintilla.dll loads.
// --forms DLL loads a library of forms whose export HostFormsCommand(main, wParam, lParam)
// answers WM_APP+0x303 messages to the main window, so that forms live in this loop.
// Closing the main window ends the program with exit code 0.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/CommandTable.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

HWND CreatePlainScintilla(HWND parent, HINSTANCE inst);

namespace {

constexpr int idEdit = 101, idRich = 102, idMdi = 103, idScintilla = 104;
constexpr UINT msgStatus = WM_APP + 0x300, msgUnload = WM_APP + 0x301, msgShot = WM_APP + 0x302,
               msgForms = WM_APP + 0x303, msgEditMenu = WM_APP + 0x304;
using TFormsCommandFn = LRESULT (*)(HWND, WPARAM, LPARAM);
TFormsCommandFn formsCommand = nullptr;
HWND mdiClient = nullptr;
HMODULE engine = nullptr;
std::wstring engineDllPath;
unsigned attached = 0;
HWND targets[3] = {};
LONG_PTR ownProcs[3] = {};
HWND mainWnd = nullptr;
LONG_PTR mainProc = 0; // the main window's own procedure: the engine subclasses it too
std::wstring screenshotFile;
std::wstring typeKeys;
UINT pressKey = 0;
bool demoLayout = false;

// The first bytes of user32's menu tracking entries (and, for an entry that is only an indirect
// jump, the slot it jumps through), taken before the engine loads.
struct TEntryBytes {
    unsigned char code[16] = {};
    void* slot = nullptr;
    bool operator==(const TEntryBytes&) const = default;
};
TEntryBytes EntryBytes(const char* proc) {
    TEntryBytes e;
    const auto* p = reinterpret_cast<const unsigned char*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), proc));
    if (!p) return e;
    std::memcpy(e.code, p, sizeof(e.code));
    if (p[0] == 0xFF && p[1] == 0x25) {
        int32_t disp;
        std::memcpy(&disp, p + 2, 4);
        // x64 jumps through a slot relative to the next instruction, x86 through an absolute one.
        const auto* at =
            sizeof(void*) == 8 ? p + 6 + disp : reinterpret_cast<const unsigned char*>(uintptr_t(uint32_t(disp)));
        e.slot = *reinterpret_cast<void* const*>(at);
    }
    return e;
}
TEntryBytes trackEx, track;

bool menuLed = false;
int menuTicks = 0, keysPostedAt = -1;
// Ticks while the EDIT's menu is tracked: once it shows, its first item is looked at and its last
// one ("Select All") chosen by keys; a menu that does not go is ended, so the host never hangs.
void CALLBACK ChooseSelectAll(HWND wnd, UINT, UINT_PTR id, DWORD) {
    ++menuTicks;
    HWND menuWnd = ::FindWindowW(L"#32768", nullptr);
    if (menuWnd && !::IsWindowVisible(menuWnd)) menuWnd = nullptr;
    if (keysPostedAt < 0 && menuWnd) {
        HMENU menu = reinterpret_cast<HMENU>(::SendMessageW(menuWnd, 0x01E1 /* MN_GETHMENU */, 0, 0));
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof(mi);
        mi.fMask = MIIM_ID;
        menuLed = menu && ::GetMenuItemInfoW(menu, 0, TRUE, &mi) && mi.wID == cmdProductCaption;
        for (WPARAM key : {VK_UP, VK_RETURN}) {
            ::PostMessageW(wnd, WM_KEYDOWN, key, 0);
            ::PostMessageW(wnd, WM_KEYUP, key, 0xC0000000);
        }
        keysPostedAt = menuTicks;
        return;
    }
    if (menuWnd && (menuTicks > 40 || (keysPostedAt >= 0 && menuTicks - keysPostedAt > 10))) ::EndMenu();
    if (!menuWnd && (keysPostedAt >= 0 || menuTicks > 40)) ::KillTimer(wnd, id);
}

LRESULT EditContextMenu() {
    HWND edit = targets[0];
    if (!edit) return 0;
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    menuLed = false;
    menuTicks = 0;
    keysPostedAt = -1;
    RECT r;
    ::GetWindowRect(edit, &r);
    ::SetForegroundWindow(mainWnd);
    ::SetFocus(edit);
    ::SetTimer(edit, 9, 100, ChooseSelectAll);
    ::SendMessageW(edit, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    ::SendMessageW(edit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit), MAKELPARAM(r.left + 10, r.top + 10));
    ::SendMessageW(edit, WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
    ::KillTimer(edit, 9);
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
    DWORD s = 0, e = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    const bool all = s == 0 && e == static_cast<DWORD>(::GetWindowTextLengthW(edit)) && e > 0;
    const bool own = EntryBytes("TrackPopupMenuEx") == trackEx && EntryBytes("TrackPopupMenu") == track;
    return (menuLed ? 1 : 0) | (all ? 2 : 0) | (own ? 4 : 0);
}

using TAttachWindowFn = void*(WINAPI*)(HWND, const uint32_t*, const wchar_t*);
using TDetachWindowFn = void(WINAPI*)(HWND);

void AttachAll(HWND main, const std::wstring& dll, const std::wstring& target) {
    mainWnd = main;
    engineDllPath = dll;
    mainProc = ::GetWindowLongPtrW(main, GWLP_WNDPROC);
    for (int i = 0; i < 3; ++i) {
        targets[i] = ::GetDlgItem(main, idEdit + (i == 2 ? 3 : i));
        if (targets[i]) ownProcs[i] = ::GetWindowLongPtrW(targets[i], GWLP_WNDPROC);
    }
    trackEx = EntryBytes("TrackPopupMenuEx");
    track = EntryBytes("TrackPopupMenu");
    engine = ::LoadLibraryW(dll.c_str());
    if (!engine) return;
    auto attach = reinterpret_cast<TAttachWindowFn>(::GetProcAddress(engine, "AttachWindow"));
    if (!attach) return;
    for (int i = 0; i < 3; ++i)
        if (targets[i] && attach(targets[i], nullptr, target.c_str())) attached |= 1u << i;
}

// The window classes the engine may register on its own instance.
int EngineClassesRegistered(HINSTANCE inst) {
    static const wchar_t* const names[] = {L"QvPane",
                                           L"QvPanHint",
                                           L"QvGripSplitter",
                                           L"QvHyperHint",
                                           L"QvShapedControl",
                                           L"TQvSyntaxBar",
                                           L"TqvMultiConnCall",
                                           L"TqvMultiConnForm",
                                           L"QvScintilla",
                                           L"QvCallTip",
                                           L"QvListBoxX",
                                           L"TSyntaxMemo",
                                           L"TSyntaxMemoEx",
                                           L"TqvSyntaxMemo",
                                           L"TSlaveSyntaxMemo",
                                           L"TqvUnicodeEdit",
                                           L"TForm",
                                           L"TPanel",
                                           L"TEdit",
                                           L"TButton"};
    int n = 0;
    for (const wchar_t* name : names) {
        WNDCLASSEXW wc{sizeof(wc)};
        if (::GetClassInfoExW(inst, name, &wc)) ++n;
    }
    return n;
}

LRESULT UnloadEngine() {
    if (!engine) return 0;
    if (auto detach = reinterpret_cast<TDetachWindowFn>(::GetProcAddress(engine, "DetachWindow")))
        for (HWND w : targets)
            if (w) detach(w);
    const HINSTANCE inst = engine;
    const int before = EngineClassesRegistered(inst);
    ::FreeLibrary(engine);
    engine = nullptr;
    const int after = EngineClassesRegistered(inst);
    // Really gone: nothing of it (a thread-local object with a destructor, a pin) keeps it loaded
    // with the host's windows still running its code.
    bool own = ::GetModuleHandleW(engineDllPath.c_str()) == nullptr;
    for (int i = 0; i < 3; ++i)
        if (targets[i] && ::GetWindowLongPtrW(targets[i], GWLP_WNDPROC) != ownProcs[i]) own = false;
    if (mainWnd && ::GetWindowLongPtrW(mainWnd, GWLP_WNDPROC) != mainProc) own = false;
    ::SetWindowTextW(targets[0], L"after unload");
    wchar_t buf[32];
    ::GetWindowTextW(targets[0], buf, 32);
    return (own && std::wstring(buf) == L"after unload" ? 1 : 0) | (before << 8) | (after << 16);
}

std::wstring ReadUtf8File(const std::wstring& path) {
    std::ifstream f(path.c_str(), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string s = ss.str();
    int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    // The EDIT control breaks lines at CR LF only.
    std::wstring out;
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i] == L'\n' && (i == 0 || w[i - 1] != L'\r')) out += L'\r';
        out += w[i];
    }
    return out;
}

const wchar_t* LoadRichEditClass() {
    if (::LoadLibraryW(L"msftedit.dll")) return L"RICHEDIT50W";
    if (::LoadLibraryW(L"riched20.dll")) return L"RichEdit20W";
    return nullptr;
}

LRESULT CALLBACK DocProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::DefMDIChildProcW(wnd, msg, wParam, lParam);
}

LRESULT CALLBACK CtlProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == msgUnload) return UnloadEngine();
    if (msg == msgEditMenu) return EditContextMenu();
    return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

LRESULT CALLBACK MainProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            HINSTANCE inst = reinterpret_cast<LPCREATESTRUCTW>(lParam)->hInstance;
            ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"select 1 from dual",
                              WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 300, 150, wnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(idEdit)), inst, nullptr);
            if (const wchar_t* rich = LoadRichEditClass())
                ::CreateWindowExW(WS_EX_CLIENTEDGE, rich, L"select 2", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 300, 0,
                                  300, 150, wnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(idRich)), inst, nullptr);
            CreatePlainScintilla(wnd, inst);
            CLIENTCREATESTRUCT ccs{};
            ccs.idFirstChild = 1000;
            mdiClient =
                ::CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                  150, 600, 250, wnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(idMdi)), inst, &ccs);
            if (mdiClient) {
                MDICREATESTRUCTW mcs{};
                mcs.szClass = L"QvTestHostDoc";
                mcs.szTitle = L"Document1";
                mcs.hOwner = inst;
                mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
                ::SendMessageW(mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs));
            }
            return 0;
        }
        case WM_SIZE:
            if (demoLayout) ::MoveWindow(::GetDlgItem(wnd, idEdit), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            break;
        case msgStatus: // bits 0..2 the attached windows, bit 8 the main window subclassed meanwhile
            return attached | (engine && mainWnd && ::GetWindowLongPtrW(mainWnd, GWLP_WNDPROC) != mainProc ? 0x100 : 0);
        case msgUnload:
            return UnloadEngine();
        case msgShot:
            if (!SaveWindowPng(screenshotFile, wnd)) ::MessageBeep(MB_ICONERROR);
            return 0;
        case msgEditMenu:
            return EditContextMenu();
        case msgForms:
            return formsCommand ? formsCommand(wnd, wParam, lParam) : 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
    }
    return ::DefFrameProcW(wnd, mdiClient, msg, wParam, lParam);
}

} // namespace

} // namespace qv

using namespace qv;

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
    std::wstring title = L"Quorvane Test Host", engineDll, apiTarget, scriptFile, formsDll;
    int argc = 0;
    if (LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc)) {
        for (int i = 1; i + 1 < argc; ++i) {
            const std::wstring a = argv[i];
            if (a == L"--title")
                title = argv[i + 1];
            else if (a == L"--engine")
                engineDll = argv[i + 1];
            else if (a == L"--api")
                apiTarget = argv[i + 1];
            else if (a == L"--file")
                scriptFile = argv[i + 1];
            else if (a == L"--screenshot")
                screenshotFile = argv[i + 1];
            else if (a == L"--type")
                typeKeys = argv[i + 1];
            else if (a == L"--press")
                pressKey = UINT(std::wcstoul(argv[i + 1], nullptr, 10));
            else if (a == L"--forms")
                formsDll = argv[i + 1];
        }
        ::LocalFree(argv);
    }

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = MainProc;
    wc.hInstance = inst;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"QvTestHostMain";
    if (!::RegisterClassExW(&wc)) return 2;
    wc.lpfnWndProc = DocProc;
    wc.lpszClassName = L"QvTestHostDoc";
    if (!::RegisterClassExW(&wc)) return 2;
    wc.lpfnWndProc = CtlProc;
    wc.lpszClassName = L"QvTestHostCtl";
    if (!::RegisterClassExW(&wc)) return 2;
    ::CreateWindowExW(WS_EX_TOOLWINDOW, L"QvTestHostCtl", title.c_str(), WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, inst,
                      nullptr);

    HWND main = ::CreateWindowExW(0, L"QvTestHostMain", title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 640, 480, nullptr, nullptr, inst, nullptr);
    if (!main) return 3;
    if (!formsDll.empty()) {
        HMODULE forms = ::LoadLibraryW(formsDll.c_str());
        if (!forms) return 4;
        formsCommand = reinterpret_cast<TFormsCommandFn>(::GetProcAddress(forms, "HostFormsCommand"));
        if (!formsCommand) return 4;
    }
    if (!scriptFile.empty()) {
        // The demo layout: the EDIT alone fills the window, in a fixed-pitch font.
        for (int id : {idRich, idMdi, idScintilla})
            if (HWND w = ::GetDlgItem(main, id)) ::ShowWindow(w, SW_HIDE);
        demoLayout = true;
        HWND edit = ::GetDlgItem(main, idEdit);
        HFONT font = ::CreateFontW(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
        ::SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        ::SetWindowLongPtrW(edit, GWL_STYLE,
                            ::GetWindowLongPtrW(edit, GWL_STYLE) | WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL);
        ::SetWindowTextW(edit, ReadUtf8File(scriptFile).c_str());
        ::SetWindowPos(main, nullptr, 0, 0, 820, 520, SWP_NOMOVE | SWP_NOZORDER);
        RECT rc;
        ::GetClientRect(main, &rc);
        ::MoveWindow(edit, 0, 0, rc.right, rc.bottom, TRUE);
    }
    ::ShowWindow(main, engineDll.empty() ? SW_SHOWNOACTIVATE : SW_SHOW);
    if (!engineDll.empty()) {
        AttachAll(main, engineDll, apiTarget);
        ::SetFocus(::GetDlgItem(main, idEdit));
    }
    if (!typeKeys.empty())
        ::SetTimer(main, 2, 700, [](HWND w, UINT, UINT_PTR id, DWORD) CALLBACK {
            ::KillTimer(w, id);
            HWND edit = ::GetDlgItem(w, idEdit);
            ::SetFocus(edit);
            ::SendMessageW(edit, EM_SETSEL, WPARAM(::GetWindowTextLengthW(edit)), LPARAM(::GetWindowTextLengthW(edit)));
            for (wchar_t c : typeKeys) ::PostMessageW(edit, WM_CHAR, c, 1);
        });
    if (pressKey)
        ::SetTimer(main, 3, 1200, [](HWND w, UINT, UINT_PTR id, DWORD) CALLBACK {
            ::KillTimer(w, id);
            HWND edit = ::GetDlgItem(w, idEdit);
            ::SetFocus(edit);
            const LPARAM scan = LPARAM(::MapVirtualKeyW(pressKey, 0)) << 16;
            ::PostMessageW(edit, WM_KEYDOWN, pressKey, scan | 1);
            ::PostMessageW(edit, WM_KEYUP, pressKey, scan | 0xC0000001);
        });
    if (!screenshotFile.empty())
        ::SetTimer(main, 1, (typeKeys.empty() ? 1500 : 2500) + (pressKey ? 3000 : 0),
                   [](HWND w, UINT, UINT_PTR id, DWORD) CALLBACK {
                       ::KillTimer(w, id);
                       ::SendMessageW(w, msgShot, 0, 0);
                   });

    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!mdiClient || !::TranslateMDISysAccel(mdiClient, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}

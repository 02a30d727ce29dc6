// Test host program: windows of known classes in a process of their own.
//   qv_testhost [--title TEXT]
// The main window (class "QvTestHostMain", caption TEXT or "Quorvane Test Host") holds an EDIT
// (control id 101), a RichEdit (id 102, "RICHEDIT50W" or, without msftedit.dll, "RichEdit20W")
// and an MDI client (id 103) with one document window (class "QvTestHostDoc", "Document1");
// a plain Scintilla window (id 104, ScintillaPane.cpp) when the stock Scintilla.dll loads.
// Closing the main window ends the program with exit code 0.
#include <windows.h>
#include <shellapi.h>

#include <string>

HWND CreatePlainScintilla(HWND parent, HINSTANCE inst);

namespace {

constexpr int idEdit = 101, idRich = 102, idMdi = 103;
HWND mdiClient = nullptr;

const wchar_t* LoadRichEditClass() {
    if (::LoadLibraryW(L"msftedit.dll")) return L"RICHEDIT50W";
    if (::LoadLibraryW(L"riched20.dll")) return L"RichEdit20W";
    return nullptr;
}

LRESULT CALLBACK DocProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::DefMDIChildProcW(wnd, msg, wParam, lParam);
}

LRESULT CALLBACK MainProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        HINSTANCE inst = reinterpret_cast<LPCREATESTRUCTW>(lParam)->hInstance;
        ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"select 1 from dual",
                          WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 300, 150, wnd,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(idEdit)), inst, nullptr);
        if (const wchar_t* rich = LoadRichEditClass())
            ::CreateWindowExW(WS_EX_CLIENTEDGE, rich, L"select 2", WS_CHILD | WS_VISIBLE | ES_MULTILINE,
                              300, 0, 300, 150, wnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(idRich)), inst, nullptr);
        CreatePlainScintilla(wnd, inst);
        CLIENTCREATESTRUCT ccs{};
        ccs.idFirstChild = 1000;
        mdiClient = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                                      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 150, 600, 250, wnd,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(idMdi)), inst, &ccs);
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
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefFrameProcW(wnd, mdiClient, msg, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
    std::wstring title = L"Quorvane Test Host";
    int argc = 0;
    if (LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc)) {
        for (int i = 1; i + 1 < argc; ++i)
            if (std::wstring(argv[i]) == L"--title") title = argv[i + 1];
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

    HWND main = ::CreateWindowExW(0, L"QvTestHostMain", title.c_str(), WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr, nullptr, inst, nullptr);
    if (!main) return 3;
    ::ShowWindow(main, SW_SHOWNOACTIVATE);

    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!mdiClient || !::TranslateMDISysAccel(mdiClient, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}

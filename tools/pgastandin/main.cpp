// A program that plays pgAdmin III's query tool for the document manager's adapter:
//   pgastandin [--engine DLL] [--api TARGET] [--out DIR] [--saveas DIR] [--delay MS]
// It starts with one query window: a top-level frame (class "QvPgaStandIn", accepting dropped
// files) with a toolbar whose new-query button (command 1246) is disabled until MS milliseconds
// (default 1500) after the start, like pgAdmin's while it connects, and a stock Scintilla editor.
// A frame is captioned "Query - db1 on localhost - " followed by "[file]" once it has a file, else
// "Untitled", and " *" while the text has unsaved changes. Commands of a frame: 1246 opens another
// query window; 126 saves the text to its file, or, without one, into the --saveas folder as
// "queryN.sql" (without the option the save is cancelled). WM_DROPFILES opens the first dropped
// file in that frame. Files are UTF-8.
// With --engine (or the environment variable QV_STANDIN_ENGINE, since a file on the command line
// would be a file the host opens at its start) the engine library is loaded and
// AttachWindow(editor, nil, TARGET) runs on each query window's editor as it is made.
// --out DIR: every message above goes to DIR\pgastandin.log as it comes ("WM_COMMAND 1246",
// "WM_DROPFILES path"), and WM_APP+0x500 to any frame writes DIR\queries.txt, one line a query
// window in the order they were made: its frame's handle (decimal), "*" or "-" for unsaved
// changes, the file (empty without one), the text (line breaks as
// "\n"), tab separated; it answers the number of windows. The last frame closed ends the program.
#include <windows.h>

#include "foundation/TextCodec.h"
#include <commctrl.h>
#include <shellapi.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr UINT msgDump = WM_APP + 0x500;
constexpr UINT cmdNewQuery = 1246, cmdSave = 126;
constexpr UINT sciSetText = 2181, sciGetText = 2182, sciGetLength = 2006, sciSetSavePoint = 2014, sciSetCodePage = 2037,
               sciEmptyUndo = 2175;
constexpr UINT scnSavePointReached = 2002, scnSavePointLeft = 2003;
constexpr UINT_PTR kReadyTimer = 1;

struct TQuery {
    HWND frame, bar, editor;
    std::wstring file;
    bool dirty = false;
};

std::vector<TQuery> queries;
HINSTANCE inst = nullptr;
std::wstring outDir, saveAsDir, engineDll, target;
HMODULE engine = nullptr;
DWORD delayMs = 1500, startTick = 0;
int saveCount = 0;
bool loading = false;

using TAttachWindowFn = void*(WINAPI*)(HWND, const uint32_t*, const wchar_t*);

void Log(const std::string& line) {
    if (outDir.empty()) return;
    std::ofstream(std::filesystem::path(outDir + L"\\pgastandin.log"), std::ios::app | std::ios::binary)
        << line << "\n";
}

TQuery* QueryOf(HWND frame) {
    for (TQuery& q : queries)
        if (q.frame == frame) return &q;
    return nullptr;
}

std::string EditorText(HWND editor) {
    const LRESULT n = ::SendMessageW(editor, sciGetLength, 0, 0);
    std::string s(size_t(n) + 1, '\0');
    ::SendMessageW(editor, sciGetText, WPARAM(n + 1), reinterpret_cast<LPARAM>(s.data()));
    s.resize(size_t(n));
    return s;
}

void UpdateCaption(const TQuery& q) {
    const std::wstring c = L"Query - db1 on localhost - " + (q.file.empty() ? L"Untitled" : L"[" + q.file + L"]") +
                           (q.dirty ? L" *" : L"");
    ::SetWindowTextW(q.frame, c.c_str());
}

bool Ready() { return ::GetTickCount() - startTick >= delayMs; }

void NewQuery() {
    HWND frame = ::CreateWindowExW(WS_EX_ACCEPTFILES, L"QvPgaStandIn", L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                   60 + 30 * int(queries.size()), 60 + 30 * int(queries.size()), 700, 450, nullptr,
                                   nullptr, inst, nullptr);
    HWND bar = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT, 0, 0, 0, 0, frame,
                                 nullptr, inst, nullptr);
    ::SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    TBBUTTON b[2]{};
    b[0].iBitmap = I_IMAGENONE, b[0].idCommand = int(cmdNewQuery), b[0].fsStyle = BTNS_BUTTON | BTNS_SHOWTEXT;
    b[0].fsState = Ready() ? TBSTATE_ENABLED : 0, b[0].iString = reinterpret_cast<INT_PTR>(L"New query");
    b[1].iBitmap = I_IMAGENONE, b[1].idCommand = int(cmdSave), b[1].fsStyle = BTNS_BUTTON | BTNS_SHOWTEXT;
    b[1].fsState = TBSTATE_ENABLED, b[1].iString = reinterpret_cast<INT_PTR>(L"Save");
    ::SendMessageW(bar, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(b));
    ::SendMessageW(bar, TB_AUTOSIZE, 0, 0);
    HWND editor =
        ::CreateWindowExW(0, L"Scintilla", L"", WS_CHILD | WS_VISIBLE, 0, 30, 680, 380, frame, nullptr, inst, nullptr);
    ::SendMessageW(editor, sciSetCodePage, 65001, 0);
    queries.push_back(TQuery{frame, bar, editor, L"", false});
    UpdateCaption(queries.back());
    RECT r;
    ::GetClientRect(frame, &r);
    ::SendMessageW(frame, WM_SIZE, 0, MAKELPARAM(r.right, r.bottom));
    ::ShowWindow(frame, SW_SHOW);
    if (engine)
        if (auto attach = reinterpret_cast<TAttachWindowFn>(
                reinterpret_cast<void (*)()>(::GetProcAddress(engine, "AttachWindow"))))
            attach(editor, nullptr, target.c_str());
}

void Save(TQuery& q) {
    std::wstring path = q.file;
    if (path.empty()) {
        if (saveAsDir.empty()) return; // the dialog was cancelled
        path = saveAsDir + L"\\query" + std::to_wstring(++saveCount) + L".sql";
    }
    std::ofstream f(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    if (!(f << EditorText(q.editor))) return;
    f.close();
    q.file = path;
    loading = true;
    ::SendMessageW(q.editor, sciSetSavePoint, 0, 0);
    loading = false;
    q.dirty = false;
    UpdateCaption(q);
}

void Open(TQuery& q, const std::wstring& path) {
    std::ifstream f(std::filesystem::path(path), std::ios::binary);
    if (!f) return;
    std::string text((std::istreambuf_iterator<char>(f)), {});
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    loading = true;
    ::SendMessageW(q.editor, sciSetText, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageW(q.editor, sciEmptyUndo, 0, 0);
    ::SendMessageW(q.editor, sciSetSavePoint, 0, 0);
    loading = false;
    q.file = path;
    q.dirty = false;
    UpdateCaption(q);
}

std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    return out;
}

LRESULT Dump() {
    std::ofstream f(std::filesystem::path(outDir + L"\\queries.txt"), std::ios::binary | std::ios::trunc);
    for (const TQuery& q : queries)
        f << reinterpret_cast<uintptr_t>(q.frame) << "\t" << (q.dirty ? "*" : "-") << "\t" << qv::EncodeUtf8(q.file)
          << "\t" << Escaped(EditorText(q.editor)) << "\n";
    return LRESULT(queries.size());
}

LRESULT CALLBACK FrameProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    TQuery* q = QueryOf(w);
    switch (msg) {
        case WM_COMMAND:
            if (LOWORD(wp) == cmdNewQuery) {
                Log("WM_COMMAND 1246");
                if (Ready()) NewQuery();
                return 0;
            }
            if (LOWORD(wp) == cmdSave) {
                Log("WM_COMMAND 126");
                if (q) Save(*q);
                return 0;
            }
            break;
        case WM_DROPFILES: {
            wchar_t name[1024] = {};
            ::DragQueryFileW(reinterpret_cast<HDROP>(wp), 0, name, 1024);
            ::DragFinish(reinterpret_cast<HDROP>(wp));
            Log("WM_DROPFILES " + qv::EncodeUtf8(name));
            if (q) Open(*q, name);
            return 0;
        }
        case WM_NOTIFY: {
            const auto* h = reinterpret_cast<const NMHDR*>(lp);
            if (!q || loading || h->hwndFrom != q->editor ||
                (h->code != scnSavePointLeft && h->code != scnSavePointReached))
                break;
            q->dirty = h->code == scnSavePointLeft;
            UpdateCaption(*q);
            return 0;
        }
        case WM_TIMER:
            if (wp == kReadyTimer && Ready()) {
                ::KillTimer(w, kReadyTimer);
                Log("ready");
                for (const TQuery& each : queries)
                    ::SendMessageW(each.bar, TB_ENABLEBUTTON, cmdNewQuery, MAKELPARAM(TRUE, 0));
            }
            return 0;
        case msgDump:
            return Dump();
        case WM_SIZE:
            if (q) {
                ::SendMessageW(q->bar, TB_AUTOSIZE, 0, 0);
                RECT br;
                ::GetWindowRect(q->bar, &br);
                const int top = br.bottom - br.top;
                ::MoveWindow(q->editor, 0, top, LOWORD(lp), HIWORD(lp) - top, TRUE);
            }
            return 0;
        case WM_DESTROY:
            for (size_t i = 0; i < queries.size(); ++i)
                if (queries[i].frame == w) queries.erase(queries.begin() + long(i));
            if (queries.empty()) ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(w, msg, wp, lp);
}

HMODULE LoadStockScintilla() {
#ifdef QV_STOCK_SCINTILLA_DLL
    std::string path = QV_STOCK_SCINTILLA_DLL;
    if (HMODULE m = ::LoadLibraryA(path.c_str())) return m;
    for (char& c : path)
        if (c == '/') c = '\\';
    if (HMODULE m = ::LoadLibraryA(("Z:" + path).c_str())) return m; // a Unix path under Wine
#endif
    return ::LoadLibraryW(L"Scintilla.dll");
}

} // namespace

int WINAPI wWinMain(HINSTANCE hInst, HINSTANCE, LPWSTR, int) {
    inst = hInst;
    startTick = ::GetTickCount();
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring a = argv[i];
        if (a == L"--engine") engineDll = argv[i + 1];
        if (a == L"--api") target = argv[i + 1];
        if (a == L"--out") outDir = argv[i + 1];
        if (a == L"--saveas") saveAsDir = argv[i + 1];
        if (a == L"--delay") delayMs = DWORD(std::wcstoul(argv[i + 1], nullptr, 10));
    }
    ::LocalFree(argv);
    if (engineDll.empty()) {
        wchar_t env[MAX_PATH * 2] = {};
        if (::GetEnvironmentVariableW(L"QV_STANDIN_ENGINE", env, MAX_PATH * 2) > 0) engineDll = env;
    }
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
    if (!LoadStockScintilla()) return 2;
    WNDCLASSW wc{};
    wc.hInstance = inst;
    wc.lpfnWndProc = FrameProc;
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"QvPgaStandIn";
    ::RegisterClassW(&wc);
    if (!engineDll.empty()) engine = ::LoadLibraryW(engineDll.c_str());
    NewQuery();
    ::SetTimer(queries.front().frame, kReadyTimer, 100, nullptr);
    MSG m;
    while (::GetMessageW(&m, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
    return 0;
}

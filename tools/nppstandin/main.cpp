// A program that plays Notepad++ for the document manager's adapter:
//   nppstandin [--engine DLL] [--api TARGET] [--out DIR] [--saveas DIR] [--open FILE]...
// The main window (class "QvNppStandIn") holds two stock Scintilla views (control ids 1 and 2)
// and a list of buffers in each; it starts with the buffer "new 1" in the first view. It answers
// the plug-in messages 2081 (position of a buffer id: view << 30 | index, -1 when none), 2082
// (full path of a buffer into lParam, its length), 2083 (buffer id at index wParam of view
// lParam, 0 past the end), 2084 (the current buffer), 2052 (activate view wParam, index lParam),
// 2072 (run menu command lParam) and 2101 (open the file lParam: 1 when it is shown), and the
// menu commands 41001 (new buffer), 41006 (save), 41007 (save all) and 41008 (save as) through
// WM_COMMAND as well. The caption is the current buffer's name, "*" in front while it has
// unsaved changes, then " - Notepad++"; it changes when another buffer becomes current.
// Each --open FILE is opened at the start, as the host opens the files of its command line.
// A buffer without a file is saved (and every buffer saved as) into the --saveas folder under
// its name with ".sql"; without the option such a save is cancelled. Files are UTF-8.
// With --engine (or the environment variable QV_STANDIN_ENGINE naming it, since a file on the
// command line is a file the host opens at its start, and the manager restores nothing then) the
// engine library is loaded and AttachWindow(first view, nil, TARGET) runs.
// --out DIR: every message above is written to DIR\nppstandin.log as it comes, after the tick
// count ("1234 2083 0 0", texts in place of pointers), and WM_APP+0x500 writes DIR\buffers.txt, one line a buffer:
// view, index, "*" or "-" for unsaved changes, the path, the text (line breaks as "\n"), tab
// separated; it answers the number of buffers. Closing the main window ends the program.
#include <windows.h>

#include "foundation/TextCodec.h"
#include <shellapi.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr UINT msgDump = WM_APP + 0x500;
constexpr UINT sciSetText = 2181, sciGetText = 2182, sciGetLength = 2006, sciSetSavePoint = 2014, sciSetCodePage = 2037,
               sciEmptyUndo = 2175;
constexpr UINT scnSavePointReached = 2002, scnSavePointLeft = 2003;

struct TBuffer {
    int32_t id;
    std::wstring path; // a full path, or "new N" without a file
    std::string text;  // UTF-8, as the view holds it while it is not current
    bool dirty = false;
};

HWND mainWnd = nullptr, views[2] = {};
std::vector<TBuffer> buffers[2];
int current[2] = {0, -1}; // index of each view's current buffer
int activeView = 0;
int32_t nextId = 100;
int newCount = 0;
bool loading = false;
std::wstring outDir, saveAsDir;

void Log(const std::string& line) {
    if (outDir.empty()) return;
    // Each line with its tick count (milliseconds) in front.
    std::ofstream(std::filesystem::path(outDir + L"\\nppstandin.log"), std::ios::app | std::ios::binary)
        << ::GetTickCount() << " " << line << "\n";
}

bool HasFile(const TBuffer& b) { return b.path.size() > 1 && b.path[1] == L':'; }

std::wstring NameOf(const TBuffer& b) {
    const size_t slash = b.path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? b.path : b.path.substr(slash + 1);
}

TBuffer* Current() {
    const int i = current[activeView];
    return i >= 0 && i < int(buffers[activeView].size()) ? &buffers[activeView][size_t(i)] : nullptr;
}

std::string ViewText(int view) {
    const LRESULT n = ::SendMessageW(views[view], sciGetLength, 0, 0);
    std::string s(size_t(n) + 1, '\0');
    ::SendMessageW(views[view], sciGetText, WPARAM(n + 1), reinterpret_cast<LPARAM>(s.data()));
    s.resize(size_t(n));
    return s;
}

void UpdateCaption() {
    const TBuffer* b = Current();
    const std::wstring c = b ? (b->dirty ? L"*" : L"") + NameOf(*b) + L" - Notepad++" : L"Notepad++";
    ::SetWindowTextW(mainWnd, c.c_str());
}

// The view shows buffer index of its list (its current text kept in the buffer it leaves).
void Show(int view, int index) {
    if (current[view] >= 0 && current[view] < int(buffers[view].size()))
        buffers[view][size_t(current[view])].text = ViewText(view);
    current[view] = index;
    activeView = view;
    const TBuffer& b = buffers[view][size_t(index)];
    loading = true;
    ::SendMessageW(views[view], sciSetText, 0, reinterpret_cast<LPARAM>(b.text.c_str()));
    ::SendMessageW(views[view], sciEmptyUndo, 0, 0);
    ::SendMessageW(views[view], sciSetSavePoint, 0, 0);
    loading = false;
    UpdateCaption();
}

void AddBuffer(const std::wstring& path, std::string text, bool dirty) {
    buffers[0].push_back(TBuffer{nextId++, path, std::move(text), dirty});
    Show(0, int(buffers[0].size()) - 1);
}

void NewBuffer() { AddBuffer(L"new " + std::to_wstring(++newCount), "", false); }

bool WriteBuffer(TBuffer& b, const std::wstring& path, const std::string& text) {
    std::ofstream f(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    if (!(f << text)) return false;
    b.path = path;
    b.dirty = false;
    return true;
}

// Saves buffer index of view; asAs: to the save-as folder whatever its file.
void SaveBuffer(int view, int index, bool asAs) {
    TBuffer& b = buffers[view][size_t(index)];
    const bool shown = current[view] == index;
    const std::string text = shown ? ViewText(view) : b.text;
    std::wstring path = b.path;
    if (asAs || !HasFile(b)) {
        if (saveAsDir.empty()) return; // the dialog was cancelled
        std::wstring name = NameOf(b);
        if (name.find(L'.') == std::wstring::npos) name += L".sql";
        path = saveAsDir + L"\\" + name;
    }
    if (!WriteBuffer(b, path, text)) return;
    if (shown) ::SendMessageW(views[view], sciSetSavePoint, 0, 0);
    if (shown && view == activeView) UpdateCaption();
}

void RunCommand(UINT cmd) {
    switch (cmd) {
        case 41001:
            NewBuffer();
            break;
        case 41006:
        case 41008:
            if (current[activeView] >= 0) SaveBuffer(activeView, current[activeView], cmd == 41008);
            break;
        case 41007:
            for (int v = 0; v < 2; ++v)
                for (size_t i = 0; i < buffers[v].size(); ++i)
                    if (buffers[v][i].dirty || !HasFile(buffers[v][i])) SaveBuffer(v, int(i), false);
            break;
        default:
            break;
    }
}

LRESULT Open(const std::wstring& path) {
    for (int v = 0; v < 2; ++v)
        for (size_t i = 0; i < buffers[v].size(); ++i)
            if (::lstrcmpiW(buffers[v][i].path.c_str(), path.c_str()) == 0) {
                Show(v, int(i));
                return 1;
            }
    std::ifstream f(std::filesystem::path(path), std::ios::binary);
    if (!f) return 0;
    std::string text((std::istreambuf_iterator<char>(f)), {});
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    // The only buffer, new and untouched, makes way for the file.
    if (buffers[0].size() == 1 && !HasFile(buffers[0][0]) && !buffers[0][0].dirty && ViewText(0).empty()) {
        buffers[0].clear();
        current[0] = -1;
    }
    AddBuffer(path, std::move(text), false);
    return 1;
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
    if (const TBuffer* b = Current()) const_cast<TBuffer*>(b)->text = ViewText(activeView);
    std::ofstream f(std::filesystem::path(outDir + L"\\buffers.txt"), std::ios::binary | std::ios::trunc);
    int n = 0;
    for (int v = 0; v < 2; ++v)
        for (size_t i = 0; i < buffers[v].size(); ++i, ++n)
            f << v << "\t" << i << "\t" << (buffers[v][i].dirty ? "*" : "-") << "\t"
              << qv::EncodeUtf8(buffers[v][i].path) << "\t" << Escaped(buffers[v][i].text) << "\n";
    return n;
}

LRESULT CALLBACK MainProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case 2081: { // the position of a buffer id
            Log("2081 " + std::to_string(wp) + " " + std::to_string(lp));
            for (int v = 0; v < 2; ++v)
                for (size_t i = 0; i < buffers[v].size(); ++i)
                    if (buffers[v][i].id == int32_t(wp)) return LRESULT((uint32_t(v) << 30) | uint32_t(i));
            return -1;
        }
        case 2082: { // the full path of a buffer
            Log("2082 " + std::to_string(wp));
            for (const auto& list : buffers)
                for (const TBuffer& b : list)
                    if (b.id == int32_t(wp)) {
                        if (lp) b.path.substr(0, 259).copy(reinterpret_cast<wchar_t*>(lp), 259);
                        if (lp) reinterpret_cast<wchar_t*>(lp)[b.path.size() < 259 ? b.path.size() : 259] = 0;
                        return LRESULT(b.path.size());
                    }
            return -1;
        }
        case 2083: // the buffer at a position of a view
            Log("2083 " + std::to_string(wp) + " " + std::to_string(lp));
            if ((lp == 0 || lp == 1) && wp < buffers[lp].size()) return buffers[lp][wp].id;
            return 0;
        case 2084:
            Log("2084");
            return Current() ? Current()->id : 0;
        case 2052:
            Log("2052 " + std::to_string(wp) + " " + std::to_string(lp));
            if (wp < 2 && size_t(lp) < buffers[wp].size()) Show(int(wp), int(lp));
            return 0;
        case 2072:
            Log("2072 0 " + std::to_string(lp));
            RunCommand(UINT(lp));
            return 0;
        case 2101: {
            const std::wstring path = lp ? reinterpret_cast<const wchar_t*>(lp) : L"";
            Log("2101 " + qv::EncodeUtf8(path));
            return Open(path);
        }
        case WM_COMMAND:
            if (LOWORD(wp) >= 41001 && LOWORD(wp) <= 41008) {
                Log("WM_COMMAND " + std::to_string(LOWORD(wp)));
                RunCommand(LOWORD(wp));
                return 0;
            }
            break;
        case WM_NOTIFY: {
            const auto* h = reinterpret_cast<const NMHDR*>(lp);
            const int view = h->hwndFrom == views[1] ? 1 : 0;
            if (loading || (h->code != scnSavePointLeft && h->code != scnSavePointReached)) break;
            if (current[view] >= 0) buffers[view][size_t(current[view])].dirty = h->code == scnSavePointLeft;
            if (view == activeView) UpdateCaption();
            return 0;
        }
        case msgDump:
            return Dump();
        case WM_SIZE: {
            const int cx = LOWORD(lp), cy = HIWORD(lp);
            ::MoveWindow(views[0], 0, 0, cx / 2, cy, TRUE);
            ::MoveWindow(views[1], cx / 2, 0, cx - cx / 2, cy, TRUE);
            return 0;
        }
        case WM_DESTROY:
            ::PostQuitMessage(0);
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

using TAttachWindowFn = void*(WINAPI*)(HWND, const uint32_t*, const wchar_t*);

} // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, LPWSTR, int) {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::wstring engineDll, target;
    std::vector<std::wstring> opens;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring a = argv[i];
        if (a == L"--engine") engineDll = argv[i + 1];
        if (a == L"--api") target = argv[i + 1];
        if (a == L"--out") outDir = argv[i + 1];
        if (a == L"--saveas") saveAsDir = argv[i + 1];
        if (a == L"--open") opens.emplace_back(argv[i + 1]);
    }
    ::LocalFree(argv);
    if (engineDll.empty()) {
        wchar_t env[MAX_PATH * 2] = {};
        if (::GetEnvironmentVariableW(L"QV_STANDIN_ENGINE", env, MAX_PATH * 2) > 0) engineDll = env;
    }
    if (!LoadStockScintilla()) return 2;
    WNDCLASSW wc{};
    wc.hInstance = inst;
    wc.lpfnWndProc = MainProc;
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.lpszClassName = L"QvNppStandIn";
    ::RegisterClassW(&wc);
    mainWnd = ::CreateWindowExW(0, L"QvNppStandIn", L"Notepad++", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40, 900,
                                600, nullptr, nullptr, inst, nullptr);
    for (int v = 0; v < 2; ++v) {
        views[v] = ::CreateWindowExW(0, L"Scintilla", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, mainWnd,
                                     reinterpret_cast<HMENU>(INT_PTR(v + 1)), inst, nullptr);
        ::SendMessageW(views[v], sciSetCodePage, 65001, 0);
    }
    NewBuffer();
    for (const std::wstring& f : opens) Open(f);
    ::ShowWindow(mainWnd, SW_SHOW);
    ::UpdateWindow(mainWnd);
    if (!engineDll.empty())
        if (HMODULE engine = ::LoadLibraryW(engineDll.c_str()))
            if (auto attach = reinterpret_cast<TAttachWindowFn>(
                    reinterpret_cast<void (*)()>(::GetProcAddress(engine, "AttachWindow"))))
                attach(views[0], nullptr, target.c_str());
    MSG m;
    while (::GetMessageW(&m, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
    return 0;
}

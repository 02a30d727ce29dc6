// Notepad++'s buffers as documents, over a main window that answers the plug-in messages as
// Notepad++ does: three buffers in the main view and one in the second, the second current.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "docmng/Revisions.h"
#include "docmng/win/DocManagerWin.h"
#include "docmng/win/NppDocuments.h"
#include "edit/win/EditChoiceWin.h"
#include "foundation/Global.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

struct TBuffer {
    int32_t id;
    std::wstring path;
    int view, index;
};
std::vector<TBuffer> gBuffers = {{11, L"C:\\work\\a.sql", 0, 0},
                                 {12, L"new 1", 0, 1},
                                 {13, L"\\\\srv\\share\\b.sql", 0, 2},
                                 {21, L"C:\\work\\second.sql", 1, 0}};
int32_t gCurrent = 12;
std::vector<std::pair<WPARAM, LPARAM>> gActivated;
std::vector<LPARAM> gMenu;
std::wstring gSaveAs; // where a save of the never-saved buffer puts it ("Save As"); empty: nowhere
int gCloseAsked = 0;  // WM_CLOSE reached the main window (the stand-in stays open)

LRESULT CALLBACK NppMain(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case nppmGetCurrentBufferId:
            return gCurrent;
        case nppmGetBufferIdFromPos:
            for (const TBuffer& b : gBuffers)
                if (b.view == int(lp) && b.index == int(wp)) return b.id;
            return 0;
        case nppmGetFullPathFromBufferId:
            for (const TBuffer& b : gBuffers)
                if (b.id == int32_t(wp)) {
                    b.path.copy(reinterpret_cast<wchar_t*>(lp), 260);
                    return LRESULT(b.path.size());
                }
            return -1;
        case nppmGetPosFromBufferId:
            for (const TBuffer& b : gBuffers)
                if (b.id == int32_t(wp)) return LRESULT((b.view << 30) | b.index);
            return -1;
        case nppmActivateDoc:
            gActivated.emplace_back(wp, lp);
            for (const TBuffer& b : gBuffers)
                if (b.view == int(wp) && b.index == int(lp)) gCurrent = b.id;
            return 0;
        case nppmMenuCommand:
            gMenu.push_back(lp);
            return 0;
        case WM_COMMAND:
            if (LOWORD(wp) == nppFileSave && !gSaveAs.empty())
                for (TBuffer& b : gBuffers)
                    if (b.id == gCurrent && b.path.find(L':') == std::wstring::npos) b.path = gSaveAs;
            return 0;
        case WM_CLOSE:
            ++gCloseAsked;
            return 0;
        default:
            return ::DefWindowProcW(w, msg, wp, lp);
    }
}

std::wstring FileOf(IqvDocument* d) {
    BSTR b = nullptr;
    d->GetFileName(&b);
    std::wstring s(b ? b : L"", b ? ::SysStringLen(b) : 0);
    ::SysFreeString(b);
    return s;
}

TEST(NppDocuments, BuffersOfTheMainViewAreTheDocumentsAndOnlyTheCurrentOneCanBeUnsaved) {
    WNDCLASSW wc{};
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpfnWndProc = NppMain;
    wc.lpszClassName = L"QvNppMain";
    ::RegisterClassW(&wc); // seam-check: allow register-class — the test's stand-in window
    HWND main = ::CreateWindowExW(0, L"QvNppMain", L"*new 1 - Notepad++", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
    HWND editor = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 500, 300, main, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    auto* npp = new TNotepadPPDocumentManager(editor, false);
    EXPECT_EQ(npp->MainWnd(), main);
    IUnknown* unk = npp->Documents();
    IqvDocuments* docs = nullptr;
    IqvSingleEdit* single = nullptr;
    ASSERT_EQ(unk->QueryInterface(IID_IqvDocuments, reinterpret_cast<void**>(&docs)), S_OK);
    ASSERT_EQ(unk->QueryInterface(IID_IqvSingleEdit, reinterpret_cast<void**>(&single)), S_OK);
    int n = 0;
    docs->GetCount(&n);
    EXPECT_EQ(n, 3); // the second view's buffer is not counted
    const wchar_t* files[] = {L"C:\\work\\a.sql", L"~new 1", L"~\\\\srv\\share\\b.sql"};
    std::vector<IqvDocument*> d(3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(docs->GetDocument(i + 1, &d[size_t(i)]), S_OK);
        ASSERT_NE(d[size_t(i)], nullptr);
        EXPECT_EQ(FileOf(d[size_t(i)]), files[i]);
    }
    // Past the main view: the end of it uses one position, then the second view.
    IqvDocument* second = nullptr;
    docs->GetDocument(5, &second);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(FileOf(second), L"C:\\work\\second.sql");
    IqvDocument* none = nullptr;
    docs->GetDocument(4, &none);
    EXPECT_EQ(none, nullptr);
    // Only the current buffer shows in the editor and can be unsaved (its caption's "*").
    BYTE saved = 1;
    HWND h = nullptr;
    d[1]->GetSaved(&saved);
    d[1]->GetHandle(&h);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(h, editor);
    d[0]->GetSaved(&saved);
    d[0]->GetHandle(&h);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(h, nullptr);
    // Activating another buffer asks for its view and index; saving it is menu command 41006.
    gActivated.clear(), gMenu.clear();
    d[2]->Save();
    EXPECT_EQ(gActivated, (std::vector<std::pair<WPARAM, LPARAM>>{{0, 2}}));
    EXPECT_EQ(gMenu, (std::vector<LPARAM>{LPARAM(nppFileSave)}));
    IqvDocument* cur = nullptr;
    single->GetCurrent(&cur);
    EXPECT_EQ(FileOf(cur), L"~\\\\srv\\share\\b.sql");
    // The network path's name part does not begin with "~": not a never-saved document.
    BSTR name = nullptr;
    cur->GetName(&name);
    EXPECT_EQ(std::wstring(name), L"b.sql");
    ::SysFreeString(name);
    cur->Release();
    second->Release();
    for (IqvDocument* x : d) x->Release();
    docs->Release();
    single->Release();
    unk->Release();
    delete npp;
    ::DestroyWindow(main);
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The app element of this test program in the index: its savekind.
std::string SaveKind(const std::string& ix) {
    const size_t app = ix.find("name=\"docmng_tests\"");
    const size_t at = app == std::string::npos ? app : ix.find("savekind=\"", app);
    return at == std::string::npos ? "" : ix.substr(at + 10, 1);
}

// Notepad++'s main window as the manager hears it: a save of the never-saved buffer moves its
// revisions to the file it got, a caption change tells the target which buffer it shows, and
// the system menu's Close saves every tab into the index as a real close before Notepad++ asks.
TEST(NppDocuments, SaveCaptionAndCloseOfTheMainWindowReachTheManager) {
    namespace fs = std::filesystem;
    InstallWin32EditAdapters();
    if (!TargetList) new TTargetList();
    static TTargetPref pref{nullptr};
    pref.docMngAct = true;
    pref.storeStates = 0;
    WNDCLASSW wc{};
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpfnWndProc = NppMain;
    wc.lpszClassName = L"QvNppMain";
    ::RegisterClassW(&wc); // seam-check: allow register-class — the test's stand-in window
    const fs::path dir = fs::temp_directory_path() / ("qv_npp_" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(dir);
    const std::wstring index = GetUserVerDir() + L"qvDocMng.xml", hist = GetHistoryDir();
    const std::string oldIndex = ReadAll(index);
    gCurrent = 12, gBuffers[1].path = L"new 1", gSaveAs = (dir / "new1.sql").wstring(), gCloseAsked = 0;

    HWND main = ::CreateWindowExW(0, L"QvNppMain", L"*new 1 - Notepad++", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
    HWND editor = ::CreateWindowExW(0, L"EDIT", L"select 'typed, never saved'", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0,
                                    0, 500, 300, main, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    auto* trm = new TTargetManager(&pref, editor, ecStandard, TargetList);
    TargetList->trgList.push_back(trm);
    auto* npp = new TNotepadPPDocumentManager(editor, false);
    IUnknown* docs = npp->Documents();
    ASSERT_EQ(DocManager(), nullptr);
    ASSERT_TRUE(CreateDocumentManager(docs, &pref));
    docs->Release();
    DocManagerEntryRun(dmkSaveAll, 2); // the open buffers into the history
    EXPECT_EQ(ListRevisionFiles(hist, RevisionPrefix(L"~new 1"), L"").size(), 1u);
    EXPECT_EQ(SaveKind(ReadAll(index)), "0");

    // Save of the never-saved buffer: its revision and element go with it to its file.
    ::SendMessageW(main, WM_COMMAND, nppFileSave, 0);
    EXPECT_TRUE(ListRevisionFiles(hist, RevisionPrefix(L"~new 1"), L"").empty());
    const auto moved = ListRevisionFiles(hist, RevisionPrefix(gSaveAs), L".sql");
    ASSERT_EQ(moved.size(), 1u);
    std::wstring text;
    EXPECT_TRUE(ReadRevisionFile(hist + moved[0], text));
    EXPECT_EQ(text, L"select 'typed, never saved'");
    std::string ix = ReadAll(index);
    EXPECT_NE(ix.find(EncodeUtf8(gSaveAs)), std::string::npos) << ix;
    EXPECT_EQ(ix.find("\"~new 1\""), std::string::npos) << ix;

    // Another buffer becomes current: the caption changes, the target learns its file.
    gCurrent = 11;
    ::SetWindowTextW(main, L"a.sql - Notepad++");
    EXPECT_EQ(trm->srcFileName, L"C:\\work\\a.sql");

    // Close from the system menu: a real close, every tab saved first; Notepad++ then goes on.
    DocManager()->HistTimerTick(); // a periodic save: the host still runs
    EXPECT_EQ(SaveKind(ReadAll(index)), "1");
    ::SendMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(SaveKind(ReadAll(index)), "0");
    EXPECT_EQ(gCloseAsked, 1);

    DocManagerEntryRun(dmkFree, 0);
    delete npp;
    TargetList->trgList.erase(std::find(TargetList->trgList.begin(), TargetList->trgList.end(), trm));
    delete trm;
    ::DestroyWindow(main);
    DeleteRevisions(hist, gSaveAs);
    if (oldIndex.empty())
        fs::remove(index);
    else
        std::ofstream(fs::path(index), std::ios::binary) << oldIndex;
    std::error_code ec;
    fs::remove_all(dir, ec);
    gSaveAs.clear();
}

} // namespace
} // namespace qv

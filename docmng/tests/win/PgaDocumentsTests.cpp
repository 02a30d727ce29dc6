// pgAdmin's query windows as documents, over a main window in pgAdmin's manner: a toolbar whose
// new-query button pgAdmin enables once it is ready, query windows captioned with their file,
// command 1246 opening one (attached as a target, as the target list would), 126 saving one.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "docmng/win/PgaDocuments.h"
#include "edit/win/EditChoiceWin.h"
#include "foundation/prefs/TargetPref.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

TTargetPref gPref{nullptr};
std::vector<HWND> gQueries;
std::vector<std::wstring> gDropped;
std::vector<UINT> gQueryCommands;
bool gMakeQueries = true;

LRESULT CALLBACK QueryProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DROPFILES) {
        wchar_t name[1024] = {};
        ::DragQueryFileW(reinterpret_cast<HDROP>(wp), 0, name, 1024);
        gDropped.push_back(name);
        ::DragFinish(reinterpret_cast<HDROP>(wp));
        return 0;
    }
    if (msg == WM_COMMAND) gQueryCommands.push_back(LOWORD(wp));
    return ::DefWindowProcW(w, msg, wp, lp);
}

// A query window: its top-level frame with the caption, an editor attached as a target.
HWND NewQuery(const std::wstring& caption) {
    HWND top = ::CreateWindowExW(WS_EX_ACCEPTFILES, L"QvPgaQuery", caption.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                 nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"select 1", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 280, 160, top,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
    TargetList->trgList.push_back(new TTargetManager(&gPref, edit, ecStandard, TargetList));
    gQueries.push_back(top);
    return edit;
}

LRESULT CALLBACK MainProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && LOWORD(wp) == TPGADocumentManager::kNewQuery && gMakeQueries) {
        NewQuery(L"Query - sales on db1 - Untitled");
        return 0;
    }
    return ::DefWindowProcW(w, msg, wp, lp);
}

std::wstring Take(BSTR b) {
    std::wstring s(b ? b : L"", b ? ::SysStringLen(b) : 0);
    ::SysFreeString(b);
    return s;
}

TEST(PgaDocuments, QueryWindowsAreDocumentsNamedByTheirCaptions) {
    InstallWin32EditAdapters();
    if (!TargetList) new TTargetList();
    WNDCLASSW wc{};
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpfnWndProc = QueryProc;
    wc.lpszClassName = L"QvPgaQuery";
    ::RegisterClassW(&wc); // seam-check: allow register-class — the test's stand-in windows
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = L"QvPgaMain";
    ::RegisterClassW(&wc); // seam-check: allow register-class — the test's stand-in windows
    HWND main = ::CreateWindowExW(0, L"QvPgaMain", L"pgAdmin III", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
    HWND bar = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, main, nullptr, nullptr,
                                 nullptr);
    ::SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    TBBUTTON b{};
    b.iBitmap = I_IMAGENONE;
    b.idCommand = int(TPGADocumentManager::kNewQuery);
    b.fsState = 0; // disabled until pgAdmin is ready
    b.fsStyle = BTNS_BUTTON;
    ::SendMessageW(bar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&b));
    const size_t before = TargetList->trgList.size();
    NewQuery(L"Query - sales on db1 - [C:\\work\\orders.sql]");
    NewQuery(L"Query - sales on db1 - Untitled *");

    auto* pga = new TPGADocumentManager(main);
    EXPECT_EQ(pga->Toolbar(), bar); // watched until the button is enabled
    IqvDocuments* docs = pga->Documents();
    int n = 0;
    ASSERT_EQ(docs->GetCount(&n), S_OK);
    EXPECT_EQ(size_t(n), before + 2);
    IqvDocument* d1 = nullptr;
    IqvDocument* d2 = nullptr;
    ASSERT_EQ(docs->GetDocument(n - 1, &d1), S_OK);
    ASSERT_EQ(docs->GetDocument(n, &d2), S_OK);
    BSTR s = nullptr;
    d1->GetFileName(&s);
    EXPECT_EQ(Take(s), L"C:\\work\\orders.sql");
    d1->GetName(&s);
    EXPECT_EQ(Take(s), L"orders.sql");
    d2->GetFileName(&s);
    wchar_t hex[16] = {};
    HWND w2 = nullptr;
    d2->GetHandle(&w2);
    std::swprintf(hex, 16, L"%08X", unsigned(uintptr_t(w2)));
    EXPECT_EQ(Take(s), L"~" + std::wstring(hex) + L".sql");
    d2->GetName(&s);
    EXPECT_EQ(Take(s), L"Query");
    BYTE saved = 1;
    d2->GetSaved(&saved);
    EXPECT_EQ(saved, 0);
    d1->GetSaved(&saved);
    EXPECT_EQ(saved, 1);
    IqvDocument* bad = nullptr;
    EXPECT_NE(docs->GetDocument(n + 1, &bad), S_OK);
    // Save is command 126 to the query's frame.
    gQueryCommands.clear();
    d1->Save();
    EXPECT_EQ(gQueryCommands, (std::vector<UINT>{TPGADocumentManager::kSaveQuery}));
    d1->Release();
    d2->Release();

    // A new document is the query window that command 1246 opens; a file is dropped onto it.
    IqvDocument* fresh = nullptr;
    ASSERT_EQ(docs->OpenDocument(::SysAllocString(L"C:\\work\\report.sql"), &fresh), S_OK);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(gDropped, (std::vector<std::wstring>{L"C:\\work\\report.sql"}));
    fresh->Release();
    // No window within the wait: none, and nothing is dropped.
    gMakeQueries = false;
    pga->newWaitMs = 300;
    IqvDocument* none = reinterpret_cast<IqvDocument*>(1);
    ASSERT_EQ(docs->OpenDocument(::SysAllocString(L"C:\\work\\x.sql"), &none), S_OK);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(gDropped.size(), 1u);

    // pgAdmin enables its button: the watch ends (the restore would start here).
    TBBUTTONINFOW bi{};
    bi.cbSize = sizeof bi;
    bi.dwMask = TBIF_STATE;
    bi.fsState = TBSTATE_ENABLED;
    ::SendMessageW(bar, TB_SETBUTTONINFOW, TPGADocumentManager::kNewQuery, reinterpret_cast<LPARAM>(&bi));
    EXPECT_TRUE(PumpUntil([&] { return pga->Toolbar() == nullptr; }, 3000));

    docs->Release();
    delete pga;
    while (TargetList->trgList.size() > before) {
        delete TargetList->trgList.back();
        TargetList->trgList.pop_back();
    }
    for (HWND q : gQueries) ::DestroyWindow(q);
    ::DestroyWindow(main);
}

} // namespace
} // namespace qv

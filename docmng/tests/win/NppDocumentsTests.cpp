// Notepad++'s buffers as documents, over a main window that answers the plug-in messages as
// Notepad++ does: three buffers in the main view and one in the second, the second current.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docmng/win/NppDocuments.h"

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

} // namespace
} // namespace qv

// The Java hosts' document list over the bridge window, against the plug-in's stand-in holding
// the host's documents, its top-level window in front as when the user works in the host.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "docmng/win/DocManagerWin.h"
#include "docmng/win/DocMngJava.h"
#include "edit/win/EditChoiceWin.h"
#include "edit/win/EditJava.h"
#include "foundation/prefs/TargetPref.h"
#include "tools/eclipsebridge/EclipseBridge.h"

namespace qv {

namespace {

std::wstring Take(BSTR b) {
    std::wstring s(b ? b : L"", b ? ::SysStringLen(b) : 0);
    ::SysFreeString(b);
    return s;
}
std::wstring FileOf(IqvDocument* d) {
    BSTR b = nullptr;
    EXPECT_EQ(d->GetFileName(&b), S_OK);
    return Take(b);
}
std::wstring NameOf(IqvDocument* d) {
    BSTR b = nullptr;
    EXPECT_EQ(d->GetName(&b), S_OK);
    return Take(b);
}
bool SavedOf(IqvDocument* d) {
    BYTE s = 7;
    EXPECT_EQ(d->GetSaved(&s), S_OK);
    return s != 0;
}

// The host's top-level window, in front.
struct THostFrame {
    HWND top = ::CreateWindowExW(0, L"Static", L"Java host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr);
    THostFrame() {
        ResetEclipseBridge();
        ::SetForegroundWindow(top);
    }
    ~THostFrame() {
        ::DestroyWindow(top);
        ResetEclipseBridge();
    }
};

bool Requested(const TEclipseBridgeStandIn& b, int cmd) {
    return std::find(b.commands.begin(), b.commands.end(), cmd) != b.commands.end();
}

} // namespace

TEST(JavaDocuments, WithoutTheBridgeThereAreNoDocumentsAndNothingIsSaved) {
    THostFrame host;
    IqvDocuments* docs = NewJavaDocuments();
    int count = -1;
    EXPECT_EQ(docs->GetCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    IqvDocument* d = reinterpret_cast<IqvDocument*>(1);
    BSTR name = ::SysAllocString(L"C:\\work\\a.sql");
    EXPECT_EQ(docs->OpenDocument(name, &d), S_OK);
    ::SysFreeString(name);
    EXPECT_EQ(d, nullptr);
    d = reinterpret_cast<IqvDocument*>(1);
    EXPECT_EQ(docs->NewDocument(&d), S_OK);
    EXPECT_EQ(d, nullptr);
    ASSERT_EQ(docs->GetDocument(1, &d), S_OK);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(FileOf(d), L"");
    EXPECT_EQ(NameOf(d), L"");
    EXPECT_FALSE(SavedOf(d));
    d->Release();
    docs->Release();
}

TEST(JavaDocuments, EachOperationIsOneRequestOfTheDocumentsPosition) {
    THostFrame host;
    ASSERT_EQ(::GetForegroundWindow(), host.top);
    TEclipseBridgeStandIn bridge(host.top);
    bridge.hostsDocuments = true;
    HWND editor = reinterpret_cast<HWND>(intptr_t(0x1234));
    bridge.docs = {{L"C:\\work\\orders.sql", L"", true, editor}, {L"scratch", L"", false}};
    bridge.docs.push_back({L"C:\\long\\" + std::wstring(1500, L'x') + L".sql"});
    IqvDocuments* docs = NewJavaDocuments();

    int count = 0;
    docs->GetCount(&count);
    EXPECT_EQ(count, 3);
    IqvDocument* a = nullptr;
    docs->GetDocument(1, &a);
    EXPECT_EQ(FileOf(a), L"C:\\work\\orders.sql");
    EXPECT_EQ(NameOf(a), L"orders.sql");
    EXPECT_TRUE(SavedOf(a));
    HWND w = nullptr;
    a->GetHandle(&w);
    EXPECT_EQ(w, editor);
    BSTR caption = nullptr;
    a->GetCaption(&caption);
    EXPECT_EQ(Take(caption), L"");
    EXPECT_EQ(a->Activate(), S_OK);
    EXPECT_EQ(a->Save(), S_OK);
    EXPECT_EQ(a->Close(), S_OK);
    EXPECT_EQ(bridge.docs[0].activated, 1);
    EXPECT_EQ(bridge.docs[0].savedCalls, 1);
    EXPECT_EQ(bridge.docs[0].closed, 1);
    EXPECT_TRUE(Requested(bridge, 1 * 65536 + 1) && Requested(bridge, 7 * 65536 + 1));

    IqvDocument* b = nullptr;
    docs->GetDocument(2, &b);
    EXPECT_EQ(NameOf(b), L"scratch"); // no backslash: the whole name
    EXPECT_FALSE(SavedOf(b));
    BSTR text = ::SysAllocString(L"select 1");
    EXPECT_EQ(b->SetText(text), S_OK);
    ::SysFreeString(text);
    EXPECT_EQ(bridge.docs[1].text, L"select 1");
    BSTR got = nullptr;
    b->GetText(&got); // read through the editor adapter, never the list
    EXPECT_EQ(Take(got), L"");

    IqvDocument* c = nullptr;
    docs->GetDocument(3, &c);
    const std::wstring cut = FileOf(c);
    EXPECT_EQ(cut.size(), size_t(kJavaDocNameMax));
    EXPECT_EQ(cut, bridge.docs[2].file.substr(0, size_t(kJavaDocNameMax)));

    // Past the host's count: still a document, whose requests carry its position.
    IqvDocument* beyond = nullptr;
    docs->GetDocument(9, &beyond);
    ASSERT_NE(beyond, nullptr);
    EXPECT_EQ(FileOf(beyond), L"");
    EXPECT_TRUE(Requested(bridge, 6 * 65536 + 9));

    // Open finds an open file again; a new one is added at the end.
    IqvDocument* opened = nullptr;
    BSTR f = ::SysAllocString(L"C:\\work\\orders.sql");
    docs->OpenDocument(f, &opened);
    ::SysFreeString(f);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(FileOf(opened), L"C:\\work\\orders.sql");
    IqvDocument* fresh = nullptr;
    docs->NewDocument(&fresh);
    ASSERT_NE(fresh, nullptr);
    docs->GetCount(&count);
    EXPECT_EQ(count, 4);
    for (IqvDocument* d : {a, b, c, beyond, opened, fresh}) d->Release();
    docs->Release();
}

TEST(JavaDocuments, TheEntrysJavaKindMakesTheManagerOverTheHostsList) {
    InstallWin32EditAdapters();
    if (!TargetList) new TTargetList();
    static TTargetPref pref{nullptr};
    pref.docMngAct = true;
    THostFrame host;
    TEclipseBridgeStandIn bridge(host.top);
    bridge.hostsDocuments = true;
    bridge.docs = {{L"C:\\work\\a.sql"}, {L"C:\\work\\b.sql"}};
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"select 1", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 200, 100,
                                  host.top, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    TargetList->trgList.push_back(new TTargetManager(&pref, edit, ecStandard, TargetList));
    ASSERT_EQ(DocManager(), nullptr);
    EXPECT_EQ(DocManagerEntryRun(dmkJavaHost, 0), 0);
    ASSERT_NE(DocManager(), nullptr);
    TDocumentManager* first = DocManager();
    DocManagerEntryRun(dmkJavaHost, 0); // only when none exists
    EXPECT_EQ(DocManager(), first);
    bridge.commands.clear();
    DocManagerEntryRun(dmkSaveAll, 2); // the open documents go into the history
    EXPECT_TRUE(Requested(bridge, 100));
    EXPECT_TRUE(Requested(bridge, 6 * 65536 + 1) && Requested(bridge, 6 * 65536 + 2));
    DocManagerEntryRun(dmkFree, 0);
    EXPECT_EQ(DocManager(), nullptr);
    delete TargetList->trgList.back();
    TargetList->trgList.pop_back();
}

} // namespace qv

// The Restore Tabs and Save Documents dialogs over the document list's tree: the check boxes of
// documents and revisions pick what comes back, Space and the pop-up's Select All change the
// picks, a second Restore Tabs is refused; Save Documents' per-row save button saves through the
// host, Yes saves the checked ones and closes the rest, No closes them all, Cancel touches none.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "docmng/DocManager.h"
#include "docmng/tests/DocFakes.h"
#include "docmng/win/DocRestore.h"
#include "docmng/win/DocSaveAll.h"
#include "foundation/TextCodec.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/StdCtrls.h"
#include "ui/vtv/win/VirtualTreeView.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

std::function<void(TfmDocRestore&)> gDrive;
void CALLBACK DriveDialog(HWND, UINT, UINT_PTR id, DWORD) {
    TfmDocRestore* f = OpenSaveDocuments();
    if (!f) f = OpenRestoreTabs();
    if (!f || !f->Frame()->HandleAllocated() || !::IsWindowVisible(f->Frame()->Handle())) return;
    ::KillTimer(nullptr, id);
    gDrive(*f);
}
void DriveNextDialog(std::function<void(TfmDocRestore&)> drive) {
    gDrive = std::move(drive);
    ::SetTimer(nullptr, 0, 50, DriveDialog);
}

fs::path TestDir(const char* stem) {
    const fs::path dir = fs::temp_directory_path() / (stem + std::to_string(::GetCurrentProcessId()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "History");
    return dir;
}

// A saved file with two revisions, a never-saved document with one, and a third saved file.
TDocList Documents(const fs::path& dir) {
    std::ofstream(dir / "orders.sql") << "select 1";
    std::ofstream(dir / "report.sql") << "select 2";
    const std::wstring hist = (dir / "History").wstring() + L"\\", orders = (dir / "orders.sql").wstring();
    std::tm t{};
    t.tm_year = 124, t.tm_mon = 0, t.tm_mday = 31, t.tm_hour = 14, t.tm_min = 25;
    WriteRevisionFile(hist + RevisionFileName(RevisionPrefix(orders), t, 40, 1, L".sql"), L"one");
    t.tm_min = 26;
    WriteRevisionFile(hist + RevisionFileName(RevisionPrefix(orders), t, 40, 2, L".sql"), L"two");
    WriteRevisionFile(hist + RevisionFileName(RevisionPrefix(L"~00AB.sql"), t, 40, 1, L".sql"), L"new");
    TDocList list;
    for (const std::wstring& f : {orders, std::wstring(L"~00AB.sql"), (dir / "report.sql").wstring()}) {
        auto d = std::make_unique<TDocFileInfo>(f);
        d->dispName = IsNewFile(f) ? L"SQLQuery1.sql" : DocNamePart(f);
        d->FindRevisions(hist);
        d->selectId = d->revisions.empty() ? 0 : 1;
        list.push_back(std::move(d));
    }
    return list;
}

PVirtualNode Row(TfmDocMngForm& f, unsigned doc, int revision = -1) {
    TVirtualTree& m = f.Tree()->Model();
    PVirtualNode n = m.Child(nullptr, doc);
    return revision < 0 ? n : m.Child(n, unsigned(revision));
}

// A left press and release at the node's row, dx pixels into its content after the indent
// (the check box is first), or, with fromRight, dx pixels left of its first cell's right edge.
void ClickRow(TfmDocMngForm& f, PVirtualNode n, int dx, bool fromRight = false, UINT msg = WM_LBUTTONDOWN) {
    const RECT r = f.Tree()->NodeCellRect(n, 0, true);
    const int x = fromRight ? r.right - dx : r.left + dx, y = (r.top + r.bottom) / 2;
    ::SendMessageW(f.Tree()->Handle(), msg, msg == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    if (msg == WM_LBUTTONDOWN) ::SendMessageW(f.Tree()->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

TCheckState Box(TfmDocMngForm& f, PVirtualNode n) { return f.Tree()->Model().CheckState(n); }

} // namespace

TEST(DocRestore, CheckBoxesPickTheFileOrARevisionAndTheListComesBackWithThePicks) {
    InstallWin32Seams();
    const fs::path dir = TestDir("qv_rtabs_");
    auto list = Documents(dir);
    ASSERT_EQ(list[0]->revisions.size(), 2u);
    list[0]->selectId = 0;  // its file
    list[1]->selectId = -1; // not restored
    std::wstring prompt;
    bool refused = false, released = false;
    DriveNextDialog([&](TfmDocRestore& f) {
        TVirtualTree& m = f.Tree()->Model();
        ASSERT_EQ(m.RootNodeCount(), 3u);
        for (unsigned i = 0; i < 3; ++i) m.Expand(Row(f, i));
        // Documents in the list's order, each with its revisions below it (their order is the
        // files' times, which may be equal here).
        std::vector<std::wstring> docs;
        for (unsigned i = 0; i < 3; ++i) docs.push_back(f.GetNodeInfo(Row(f, i))->dispName);
        EXPECT_EQ(docs, (std::vector<std::wstring>{L"orders.sql", L"SQLQuery1.sql", L"report.sql"}));
        EXPECT_EQ(m.ChildCount(Row(f, 0)), 2u);
        EXPECT_EQ(m.ChildCount(Row(f, 1)), 1u);
        EXPECT_EQ(m.ChildCount(Row(f, 2)), 0u);
        EXPECT_EQ(Box(f, Row(f, 0)), csCheckedNormal);
        EXPECT_EQ(Box(f, Row(f, 1)), csUncheckedNormal);
        // The never-saved one has no file: its box chooses its newest revision (grey on the
        // document, checked on the revision). A press on its name changes nothing.
        ClickRow(f, Row(f, 1), 6);
        EXPECT_EQ(f.List()[1]->selectId, 1);
        EXPECT_EQ(Box(f, Row(f, 1)), csMixedNormal);
        EXPECT_EQ(Box(f, Row(f, 1, 0)), csCheckedNormal);
        ClickRow(f, Row(f, 1), 60);
        EXPECT_EQ(f.List()[1]->selectId, 1);
        // The second revision of the saved file, and a second click back to the file.
        ClickRow(f, Row(f, 0, 1), 6);
        EXPECT_EQ(f.List()[0]->selectId, 2);
        EXPECT_EQ(Box(f, Row(f, 0, 1)), csCheckedNormal);
        ClickRow(f, Row(f, 0, 1), 6);
        EXPECT_EQ(f.List()[0]->selectId, 0);
        ClickRow(f, Row(f, 0, 1), 6);
        // Space on the selected row.
        ClickRow(f, Row(f, 2), 60);
        ::SendMessageW(f.Tree()->Handle(), WM_KEYDOWN, VK_SPACE, 0);
        EXPECT_EQ(f.List()[2]->selectId, -1);
        // A second request while this one shows: refused, its list let go.
        TDocList other = Documents(dir);
        refused = !TfmDocRestore::Execute(other, kRestorePromptNormal);
        released = other.empty();
        prompt = f.labelMsg->Caption();
        f.SelectRow(1);
        PumpMessages(300);
        SaveWindowPng(L"docmng-restore-tabs.png", f.Frame()->Handle());
        f.btnRestoreClick();
    });
    ASSERT_TRUE(TfmDocRestore::Execute(list, kRestorePromptAbnormal));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(released);
    EXPECT_NE(prompt.find(L"abnormally terminated.\nDo you want"), std::wstring::npos);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->selectId, 2);
    EXPECT_EQ(list[1]->selectId, 1);
    EXPECT_EQ(list[2]->selectId, -1);

    // Select All: the file, else the newest revision; one with neither stays out. Close: the
    // list comes back, and nothing is to be restored.
    list.push_back(std::make_unique<TDocFileInfo>((dir / "gone.sql").wstring()));
    list.back()->dispName = L"gone.sql";
    DriveNextDialog([&](TfmDocRestore& f) {
        f.DeselectAll1Click();
        for (auto& d : f.List()) EXPECT_EQ(d->selectId, -1);
        EXPECT_EQ(Box(f, Row(f, 0)), csUncheckedNormal);
        f.SelectAll1Click();
        EXPECT_EQ(Box(f, Row(f, 1)), csMixedNormal);
        // Esc in the list: the dialog's Close.
        ::SetFocus(f.Tree()->Handle());
        ::PostMessageW(f.Tree()->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    });
    EXPECT_FALSE(TfmDocRestore::Execute(list, kRestorePromptNormal));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->selectId, 0);
    EXPECT_EQ(list[1]->selectId, 1);
    EXPECT_EQ(list[2]->selectId, 0);
    EXPECT_EQ(list[3]->selectId, -1);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

namespace {

// Three unsaved documents in a host of the tests: a saved file edited, a never-saved one whose
// save writes b.sql, and a second edited file.
struct TSaveFixture {
    fs::path dir = TestDir("qv_dsave_");
    test::TFakeHost host;
    std::shared_ptr<test::TFakeDoc> a, b, k;
    std::unique_ptr<TDocumentManager> mng;
    TSaveFixture() {
        std::ofstream(dir / "a.sql") << "a";
        std::ofstream(dir / "k.sql") << "k";
        a = host.Add((dir / "a.sql").wstring(), L"a edited", false);
        b = host.Add(L"~b.sql", L"b typed", false);
        k = host.Add((dir / "k.sql").wstring(), L"k edited", false);
        b->saveAs = (dir / "b.sql").wstring();
        TDocManagerEnv e;
        e.historyDir = (dir / "History").wstring() + L"\\";
        e.indexFile = (dir / "qvDocMng.xml").wstring();
        e.appName = L"scrivlet";
        e.pid = 40;
        e.lock = std::make_unique<test::TNoLock>();
        e.tick = [] { return 1000u; };
        e.localTime = [] { return std::tm{}; };
        mng = std::make_unique<TDocumentManager>(host, TDocManagerOptions{}, std::move(e));
    }
    ~TSaveFixture() {
        mng.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The dialog's list as the manager makes it: new documents unchecked, the others checked.
    TDocList List() {
        TDocList list;
        for (auto& d : host.docs) {
            auto r = std::make_unique<TDocFileInfo>(d->file);
            r->dispName = d->name;
            r->status |= TDocFileInfo::stOpened | (IsNewFile(d->file) ? TDocFileInfo::stNew : 0);
            r->selectId = IsNewFile(d->file) ? -1 : 0;
            list.push_back(std::move(r));
        }
        return list;
    }
};

} // namespace

TEST(DocSaveAll, TheRowsSaveButtonSavesItAndYesSavesTheCheckedAndClosesTheRest) {
    InstallWin32Seams();
    TSaveFixture fx;
    auto list = fx.List();
    bool hovered = false, yesBefore = false, yesNone = true, buttonGone = false;
    DriveNextDialog([&](TfmDocRestore& base) {
        auto& f = static_cast<TfmDocSave&>(base);
        ASSERT_EQ(f.Tree()->Model().RootNodeCount(), 3u);
        EXPECT_EQ(f.CompareMode(), cmpPrior);
        yesBefore = f.btnYes->Enabled();
        // The mouse over the never-saved row's save button, then a press on it.
        PVirtualNode b = Row(f, 1);
        ClickRow(f, b, 6, true, WM_MOUSEMOVE);
        hovered = f.HoverNode() == b;
        PumpMessages(300);
        SaveWindowPng(L"docmng-save-documents.png", f.Frame()->Handle());
        ClickRow(f, b, 6, true);
        EXPECT_TRUE(fx.b->saved);
        EXPECT_EQ(f.List()[1]->fileName, fx.b->saveAs);
        EXPECT_EQ(f.List()[1]->dispName, L"b.sql");
        // A saved row: no button, a grey box that no click changes.
        const RECT r = f.Tree()->NodeCellRect(b, 0);
        buttonGone = !f.SaveButtonAt(POINT{r.right - 6, (r.top + r.bottom) / 2});
        EXPECT_TRUE(f.Tree()->Model().CheckDisabled(b));
        f.DeselectAll1Click();
        yesNone = f.btnYes->Enabled();
        ClickRow(f, Row(f, 2), 6); // k checked again
        EXPECT_TRUE(f.btnYes->Enabled());
        f.btnYesClick();
    });
    EXPECT_TRUE(TfmDocSave::Execute(list, fx.mng.get()));
    EXPECT_TRUE(yesBefore);
    EXPECT_TRUE(hovered);
    EXPECT_TRUE(buttonGone);
    EXPECT_FALSE(yesNone);
    EXPECT_TRUE(fx.k->saved);
    EXPECT_TRUE(fx.a->closed); // unchecked: closed without saving
    EXPECT_FALSE(fx.a->saved);
    EXPECT_FALSE(fx.b->closed); // saved by its button
    EXPECT_FALSE(fx.k->closed);
}

TEST(DocSaveAll, NoClosesEveryDocumentUnsavedAndCancelTouchesNone) {
    InstallWin32Seams();
    for (bool no : {false, true}) {
        TSaveFixture fx;
        auto list = fx.List();
        DriveNextDialog([&](TfmDocRestore& base) {
            auto& f = static_cast<TfmDocSave&>(base);
            f.SelectAll1Click(); // the never-saved one too
            for (auto& d : f.List()) EXPECT_EQ(d->selectId, 0);
            if (no)
                f.btnRestoreClick();
            else
                f.Frame()->SetModalResult(mrCancel);
        });
        EXPECT_EQ(TfmDocSave::Execute(list, fx.mng.get()), no);
        for (auto* d : {fx.a.get(), fx.b.get(), fx.k.get()}) {
            EXPECT_EQ(d->closed, no) << no;
            EXPECT_FALSE(d->saved) << no;
        }
    }
}

} // namespace qv

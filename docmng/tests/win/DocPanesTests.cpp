// The Tab Manager and Recent Documents panes over the process's document manager, made for a
// host list in memory: rows that follow the host within a second, sorting, Close with its
// question, the Delete key; the recent list's filters, the merged preview, hiding a document
// and deleting revisions. Each pane is left as a PNG to look at.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "docmng/win/DocManagerWin.h"
#include "ui/win/DockPan.h"
#include "docmng/win/RecentDocsPane.h"
#include "docmng/win/TabManagerPane.h"
#include "tools/pngshot/PngShot.h"
#include "ui/synedit/win/LinesNavigator.h"
#include "ui/vtv/win/VirtualTreeView.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

struct TMemHost;

struct TMemTab : IDocTab {
    uintptr_t wnd = 0;
    std::wstring caption, text;
    uintptr_t Window() override { return wnd; }
    std::wstring CaptionText() override { return caption; }
    std::wstring Text() override { return text; }
    TTabState State() override { return {}; }
    void ApplyState(const TTabState&, bool, bool, bool) override {}
    int StoreStates() override { return 0; } // every changed text a revision of its own
};

struct TMemDoc : IDocItem {
    TMemHost* host = nullptr;
    std::wstring file, name;
    bool saved = true, closed = false;
    int activations = 0, saves = 0;
    std::shared_ptr<TMemTab> tab;
    std::wstring FileName() override { return file; }
    std::wstring Caption() override { return name; }
    uintptr_t Handle() override { return tab->wnd; }
    bool Saved() override { return saved; }
    void SetText(const std::wstring& t) override { tab->text = t; }
    std::wstring Text() override { return tab->text; }
    std::wstring Name() override { return name; }
    void SetName(const std::wstring& n) override { name = n; }
    void Activate() override { ++activations; }
    void Save() override { saved = true, ++saves; }
    void Close() override;
};

struct TMemHost : IDocHost {
    std::vector<std::shared_ptr<TMemDoc>> docs;
    uintptr_t nextWnd = 0x500;
    std::shared_ptr<TMemDoc> Add(const std::wstring& file, const std::wstring& text, bool saved) {
        auto d = std::make_shared<TMemDoc>();
        d->host = this, d->file = file, d->saved = saved;
        d->name = DocNamePart(file);
        d->tab = std::make_shared<TMemTab>();
        d->tab->wnd = nextWnd++, d->tab->text = text, d->tab->caption = d->name;
        d->tab->srcFileName = file;
        docs.push_back(d);
        return d;
    }
    int Count() override { return int(docs.size()); }
    TDocItemPtr Get(int i) override { return docs.at(size_t(i - 1)); }
    TDocItemPtr Open(const std::wstring& f) override { return Add(f, L"", true); }
    TDocItemPtr New() override { return Add(L"~new" + std::to_wstring(docs.size()) + L".sql", L"", false); }
    bool IsSingleEditor() override { return false; }
    TDocItemPtr Current() override { return nullptr; }
    std::vector<IDocTab*> Tabs() override {
        std::vector<IDocTab*> v;
        for (auto& d : docs) v.push_back(d->tab.get());
        return v;
    }
};

void TMemDoc::Close() {
    closed = true;
    auto& v = host->docs;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == this) {
            v.erase(it);
            return;
        }
}

struct TAlwaysLock : IIndexLock {
    bool Acquire(unsigned) override { return true; }
    void Release() override {}
};

struct DocPanes : ::testing::Test {
    fs::path dir;
    TMemHost* host = nullptr;
    std::wstring orders, report;
    int sec = 0;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("qvdocpanes_" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(dir);
        fs::create_directories(dir / "History");
        orders = (dir / "orders.sql").wstring(), report = (dir / "report.sql").wstring();
        std::ofstream(dir / "orders.sql", std::ios::binary) << "select id\r\nfrom orders\r\nwhere id = 1";
        std::ofstream(dir / "report.sql") << "select 1";
        auto h = std::make_unique<TMemHost>();
        host = h.get();
        host->Add(orders, L"select id, total\r\nfrom orders\r\nwhere id = 1", false);
        host->Add(L"~SQL1.sql", L"\r\n\r\n   -- scratch\r\nselect   now()", false);
        host->Add(report, L"select 1", true);
        TDocManagerEnv env;
        env.historyDir = (dir / "History").wstring() + L"\\";
        env.indexFile = (dir / "qvDocMng.xml").wstring();
        env.appName = L"docpanes";
        env.pid = ::GetCurrentProcessId();
        env.lock = std::make_unique<TAlwaysLock>();
        env.tick = [] { return uint32_t(::GetTickCount()); };
        env.localTime = [this] {
            std::tm t{};
            t.tm_year = 125, t.tm_mon = 5, t.tm_mday = 2, t.tm_hour = 9, t.tm_min = 30, t.tm_sec = sec++;
            return t;
        };
        env.askYesNo = [](const std::wstring&) { return false; };
        TDocManagerOptions opt;
        opt.storeStates = 0; // every changed text is a revision of its own
        ASSERT_TRUE(CreateDocumentManagerFor(std::move(h), opt, std::move(env)));
    }
    void TearDown() override {
        if (TTabManagerPane* p = TabManagerPane()) DestroyPaneWindow(p);
        if (TDocRecentPan* p = RecentDocsPane()) DestroyPaneWindow(p);
        FreeDocumentManager();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TEST_F(DocPanes, TabManagerListsTheHostsDocumentsAndFollowsThem) {
    TTabManagerPane* pane = ShowTabManager(nullptr);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->Frame(), nullptr);
    TfrmTabManager& f = *pane->Frame();
    EXPECT_EQ(ShowTabManager(nullptr), pane); // one pane per process
    ASSERT_EQ(f.Rows()->Rows().size(), 3u);
    EXPECT_EQ(f.CellText(0, tcFileName), L"orders.sql");
    EXPECT_EQ(f.CellText(0, tcFilePath), dir.wstring() + L"\\");
    EXPECT_EQ(f.CellText(1, tcFilePath), L"");
    EXPECT_EQ(f.CellText(1, tcText), L"-- scratch select now() ");
    EXPECT_EQ(f.CellImage(0, tcFileName), tiDocUnsaved);
    EXPECT_EQ(f.CellImage(2, tcFileName), tiDocSaved);

    // Save is enabled only for an unsaved document.
    f.Select(2);
    EXPECT_FALSE(f.Enabled(TfrmTabManager::actSave));
    EXPECT_TRUE(f.Enabled(TfrmTabManager::actClose));
    f.Select(0);
    EXPECT_TRUE(f.Enabled(TfrmTabManager::actSave));
    ::SetWindowPos(::GetAncestor(pane->Window(), GA_ROOT), HWND_TOP, 40, 40, 900, 200, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    PumpQueued();
    PumpMessages(300);
    EXPECT_TRUE(SaveWindowPng(L"docmng-tab-manager.png", ::GetAncestor(pane->Window(), GA_ROOT)));

    // Sorting by Text, then two more clicks: the host's order again.
    f.HeaderClick(tcText);
    EXPECT_EQ(f.Rows()->Rows(), (std::vector<int>{2, 3, 1}));
    f.HeaderClick(tcText);
    f.HeaderClick(tcText);
    EXPECT_EQ(f.Rows()->Rows(), (std::vector<int>{1, 2, 3}));

    // A document closed in the host: one row fewer within a second.
    host->docs[2]->Close();
    EXPECT_TRUE(PumpUntil([&] { return f.Rows()->Rows().size() == 2; }, 3000));

    // Close: Cancel keeps the unsaved document; the Delete key with Yes saves and closes it.
    std::vector<std::wstring> asked;
    f.askClose = [&](const std::wstring& q) {
        asked.push_back(q);
        return caCancel;
    };
    f.Select(0);
    f.Run(TfrmTabManager::actClose);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], L"Document orders.sql is not saved.\r\nDo you want to save it before closing?");
    EXPECT_EQ(host->Count(), 2);
    auto first = host->docs[0];
    f.askClose = [&](const std::wstring&) { return caYes; };
    ::SendMessageW(f.List(), WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_TRUE(first->closed);
    EXPECT_EQ(first->saves, 1);
    EXPECT_EQ(f.Rows()->Rows().size(), 1u);
    // Enter activates.
    f.Select(0);
    ::SendMessageW(f.List(), WM_KEYDOWN, VK_RETURN, 0);
    PumpQueued();
    EXPECT_EQ(host->docs[0]->activations, 1);
    // The manager freed (the host's kind 3): the pane, whose rows are its host's, goes with it.
    FreeDocumentManager();
    EXPECT_EQ(TabManagerPane(), nullptr);
    PumpMessages(1200); // no timer tick reaches a freed host
}

TEST_F(DocPanes, RecentDocumentsFilterPreviewAndHousekeeping) {
    TDocumentManager& m = *DocManager();
    m.Save(dsvAll); // every tab's text as its first revision, and the index
    // orders.sql changes and is saved again: a second revision.
    host->docs[0]->tab->text = L"select id, total\r\nfrom orders\r\nwhere id = 2";
    m.Save(dsvAll);
    TDocRecentPan* pane = ShowRecentDocs(nullptr);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->fm, nullptr);
    TfmDocRecent& f = *pane->fm;
    const std::vector<std::wstring> rows = f.RowNames();
    ASSERT_GE(f.List().size(), 3u);
    EXPECT_NE(std::find(rows.begin(), rows.end(), L"orders.sql"), rows.end());

    // By name: each keystroke narrows; by content only on request.
    f.SetFilterText(L"rep", false);
    EXPECT_EQ(f.RowNames().front(), L"report.sql");
    EXPECT_EQ(f.RowNames().size(), 2u); // the document and its revision
    f.SetFilterText(L"total", true);
    for (const std::wstring& r : f.RowNames()) EXPECT_NE(r, L"report.sql");
    // Typed by content: the list waits for the Enter key.
    f.SetFilterText(L"", true);
    const std::vector<std::wstring> all = f.RowNames();
    ASSERT_NE(f.FilterEdit(), nullptr);
    ::SetWindowTextW(f.FilterEdit(), L"total");
    EXPECT_EQ(f.RowNames(), all);
    ::SendMessageW(f.FilterEdit(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_LT(f.RowNames().size(), all.size());
    for (const std::wstring& r : f.RowNames()) EXPECT_NE(r, L"report.sql");
    f.SetFilterText(L"", false);

    // The newest revision of orders.sql against its saved file: merged lines with marks.
    f.SelectDocument(orders);
    bool docNode = false;
    ASSERT_NE(f.Selected(&docNode), nullptr);
    EXPECT_TRUE(docNode);
    TDocFileInfo* doc = f.Selected();
    ASSERT_EQ(doc->revisions.size(), 2u);
    f.SetCompareMode(cmpHead);
    // The newest revision's row.
    int row = -1;
    for (int i = 0; row < 0 && f.SelectRow(i); ++i)
        if (f.Selected() == doc->revisions[0].get()) row = i;
    ASSERT_GE(row, 0) << ::testing::PrintToString(f.RowNames());
    ASSERT_TRUE(f.SelectRow(row));
    std::wstring marks;
    for (const TMergedLine& l : f.PreviewLines()) marks += wchar_t(L'0' + l.mark);
    EXPECT_EQ(marks, L"21021"); // the new first line, then the old; the where line likewise
    ASSERT_NE(f.ChangeMap(), nullptr);
    EXPECT_EQ(f.ChangeMap()->hltLines,
              (std::vector<uint32_t>{kAddedLineColour, kDeletedLineColour, 0, kAddedLineColour, kDeletedLineColour}));
    ::SetWindowPos(::GetAncestor(pane->Window(), GA_ROOT), HWND_TOP, 40, 260, 1000, 320,
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    PumpQueued();
    PumpMessages(300);
    EXPECT_TRUE(SaveWindowPng(L"docmng-recent-documents.png", ::GetAncestor(pane->Window(), GA_ROOT)));

    // Delete All Revisions of a document whose file exists keeps the document.
    f.confirm = [](const std::wstring&) { return true; };
    f.SelectDocument(report);
    f.Run(TfmDocRecent::actDelAllRevisions);
    f.SelectDocument(report);
    ASSERT_NE(f.Selected(), nullptr);
    EXPECT_TRUE(f.Selected()->revisions.empty());
    // Hide: out of the list and out of the index.
    f.SelectDocument(report);
    f.Run(TfmDocRecent::actExtractDoc);
    f.ReloadDocuments();
    for (const auto& d : f.List()) EXPECT_NE(d->fileName, report);
}

} // namespace
} // namespace qv

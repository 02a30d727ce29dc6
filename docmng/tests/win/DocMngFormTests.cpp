// The document list base: the tree of records and revisions, its sort cycle, what survives a
// rebuild, the preview's saved keys and a hidden preview that reads nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "docmng/win/DocMngForm.h"
#include "ui/IniFile.h"
#include "ui/vtv/win/VirtualTreeView.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class TPlainDocList final : public TfmDocMngForm {
public:
    explicit TPlainDocList(HWND parent) : TfmDocMngForm(L"TPlainDocList", parent) { Layout(); }
};

struct DocMngForm : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / "qv-docmngform";
    HWND host = nullptr;
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        host = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 900, 400, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override {
        ::DestroyWindow(host);
        fs::remove_all(dir);
    }
    std::wstring Write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.wstring();
    }
    // A document with one revision file.
    std::unique_ptr<TDocFileInfo> Doc(const std::string& name, bool withRevision) {
        auto d = std::make_unique<TDocFileInfo>(Write(name, "select 1"));
        d->dispName = std::wstring(name.begin(), name.end());
        if (withRevision) {
            auto r = std::make_unique<TDocFileInfo>(Write(name + ".rev", "select 0"));
            r->parentDoc = d.get();
            r->revisionNum = 1;
            d->revisions.push_back(std::move(r));
        }
        return d;
    }
    static std::vector<std::wstring> Docs(const TfmDocMngForm& f) {
        std::vector<std::wstring> v;
        for (const std::wstring& r : f.RowNames())
            if (r.rfind(L"  ", 0) != 0) v.push_back(r);
        return v;
    }
};

TEST_F(DocMngForm, HeaderClicksCycleBackToTheListOrderAndRebuildsKeepWhatWasExpanded) {
    TPlainDocList f(host);
    TDocList list;
    list.push_back(Doc("b.sql", true));
    list.push_back(Doc("a.sql", true));
    list.push_back(Doc("c.sql", false));
    f.SetList(std::move(list));
    using V = std::vector<std::wstring>;
    EXPECT_EQ(Docs(f), (V{L"b.sql", L"a.sql", L"c.sql"}));
    TVirtualStringTree& t = *f.Tree();
    t.OnHeaderClick(t, 0);
    EXPECT_EQ(Docs(f), (V{L"a.sql", L"b.sql", L"c.sql"}));
    t.OnHeaderClick(t, 0);
    EXPECT_EQ(Docs(f), (V{L"c.sql", L"b.sql", L"a.sql"}));
    t.OnHeaderClick(t, 0);
    EXPECT_EQ(Docs(f), (V{L"b.sql", L"a.sql", L"c.sql"}));

    // Several documents: only those expanded before the rebuild are expanded after it, and the
    // selected revision stays selected.
    TVirtualTree& m = t.Model();
    EXPECT_FALSE(m.Expanded(m.Child(nullptr, 0)));
    m.Expand(m.Child(nullptr, 1));
    ASSERT_TRUE(f.SelectRow(2)); // a.sql's revision
    const TDocFileInfo* sel = f.Selected();
    ASSERT_NE(sel, nullptr);
    ASSERT_NE(sel->parentDoc, nullptr);
    f.RebuildTree();
    EXPECT_FALSE(m.Expanded(m.Child(nullptr, 0)));
    EXPECT_TRUE(m.Expanded(m.Child(nullptr, 1)));
    EXPECT_EQ(f.Selected(), sel);
    EXPECT_EQ(f.GetNodeInfo(m.GetFirstSelected(), true), sel->parentDoc);

    // A single document is shown wholly expanded.
    TDocList one;
    one.push_back(Doc("d.sql", true));
    f.SetList(std::move(one));
    EXPECT_TRUE(m.Expanded(m.Child(nullptr, 0)));
}

TEST_F(DocMngForm, PreviewKeysGoToTheFormsSectionAndAHiddenPreviewReadsNothing) {
    TPlainDocList f(host);
    TDocList list;
    list.push_back(Doc("a.sql", true));
    f.SetList(std::move(list));
    f.SetCompareMode(cmpNone);
    f.SetShowPreview(false);
    const std::wstring before = f.PreviewText();
    ASSERT_TRUE(f.SelectRow(0));
    EXPECT_EQ(f.PreviewText(), before); // nothing read while hidden
    {
        TIniFile ini((dir / "forms.ini").wstring());
        f.SaveState(ini);
        EXPECT_FALSE(ini.ReadBool(L"TPlainDocList", L"preview_visible", true));
        EXPECT_EQ(ini.ReadInteger(L"TPlainDocList", L"preview_mode", -1), int(cmpNone));
        EXPECT_EQ(ini.ReadInteger(L"TPlainDocList", L"preview_width", -1), 441);
        // Back in, then shown: the file's text, and with the head compare the revision marks.
        ini.WriteBool(L"TPlainDocList", L"preview_visible", true);
        ini.WriteInteger(L"TPlainDocList", L"preview_mode", int(cmpPrior));
        f.LoadState(ini);
    }
    EXPECT_TRUE(f.ShowPreview());
    EXPECT_EQ(f.CompareMode(), cmpPrior);
    f.UpdatePreview();
    EXPECT_EQ(f.PreviewText().substr(0, 8), L"select 1");
    ASSERT_TRUE(f.SelectRow(1)); // the revision
    EXPECT_EQ(f.PreviewText(), L"select 0");
    f.SetCompareMode(cmpHead); // against the document's file
    std::wstring marks;
    for (const TMergedLine& l : f.PreviewLines()) marks += wchar_t(L'0' + l.mark);
    EXPECT_EQ(marks, L"21");
    EXPECT_NE(f.ChangeMap(), nullptr);
}

TEST_F(DocMngForm, TheSplitterDragMovesTheLayoutUpToTheBound) {
    TPlainDocList f(host);
    TDocList list;
    list.push_back(Doc("a.sql", true));
    f.SetList(std::move(list));
    RECT s = f.SplitterRect();
    ASSERT_GT(s.right, s.left);
    RECT memo0{};
    ::GetWindowRect(f.Preview(), &memo0);
    auto at = [](int x, int y) { return LPARAM(MAKELONG(short(x), short(y))); };
    const int y = (s.top + s.bottom) / 2;
    ::SendMessageW(f.wnd, WM_LBUTTONDOWN, MK_LBUTTON, at(s.left + 2, y));
    ::SendMessageW(f.wnd, WM_MOUSEMOVE, MK_LBUTTON, at(s.left + 2 - 100, y));
    RECT memo1{};
    ::GetWindowRect(f.Preview(), &memo1);
    EXPECT_EQ(f.PreviewSize(), 541);
    EXPECT_EQ(memo1.left, memo0.left - 100); // the layout follows while dragging
    // Far to the left: the preview stops at the panel less 100 pixels (884 - 100).
    ::SendMessageW(f.wnd, WM_MOUSEMOVE, MK_LBUTTON, at(0, y));
    EXPECT_EQ(f.PreviewSize(), 784);
    ::SendMessageW(f.wnd, WM_LBUTTONUP, 0, at(0, y));
    // Released: moving the mouse changes nothing.
    ::SendMessageW(f.wnd, WM_MOUSEMOVE, 0, at(600, y));
    EXPECT_EQ(f.PreviewSize(), 784);
}

} // namespace
} // namespace qv

// The references window under Wine over the PostgreSQL test server: a ticked view scanned into
// the tree with a cycle, the DDL marked, the diagram painted with an arc for the cycle, the
// deployment script, one window a process, and closing with its editor.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include "Scintilla.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <memory>

#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/FactoryManager.h"
#include "db/tests/DbTestEnv.h"
#include "explorer/win/DbTreeImages.h"
#include "explorer/win/ObjRefsForm.h"
#include "foundation/Global.h"
#include "foundation/prefs/ToolPrefs.h"
#include "tools/pngshot/PngShot.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class ObjRefsWin : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(LoadFactoryQueriesFor(pref_, dbPostgre, queries_, view_));
        TAssistManager setup(&pref_);
        setup.queryList = &view_;
        ASSERT_TRUE(Connected(setup, PgConnInfo()));
        for (const wchar_t* s :
             {L"DROP SCHEMA IF EXISTS rf31w CASCADE", L"CREATE SCHEMA rf31w",
              L"CREATE TABLE rf31w.rdept (id int PRIMARY KEY, name text, head int)",
              L"CREATE TABLE rf31w.remp (id int PRIMARY KEY, dept int REFERENCES rf31w.rdept(id), salary int)",
              L"ALTER TABLE rf31w.rdept ADD FOREIGN KEY (head) REFERENCES rf31w.remp(id)",
              L"CREATE VIEW rf31w.rv_emp AS SELECT e.id, e.salary, d.name FROM rf31w.remp e JOIN rf31w.rdept d ON "
              L"d.id = e.dept",
              L"CREATE VIEW rf31w.rv_top AS SELECT id FROM rf31w.rv_emp WHERE salary > 10"})
            ASSERT_TRUE(setup.dbm->ExecNonQuery(s)) << EncodeUtf8(setup.dbm->lastError);
    }
    void SetUp() override {
        am = std::make_unique<TAssistManager>(&pref_);
        am->queryList = &view_;
        ASSERT_TRUE(Connected(*am, PgConnInfo()));
        am->cache->Clear(true);
        std::vector<TFactoryTemplate> ts;
        std::wstring err;
        ASSERT_TRUE(LoadFactoryTemplates(QV_QUERY_DIR, ts, err)) << EncodeUtf8(err);
        for (const auto& t : ts)
            if (t.dbType == dbPostgre) {
                auto* r = static_cast<TrfRulePref*>(rules.AddKid());
                r->FCaption = t.caption;
                r->body = t.body;
            }
        target =
            ::CreateWindowExW(0, L"STATIC", L"editor", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        if (auto* f = OpenObjReferences()) delete f;
        ::DestroyWindow(target);
    }

    static inline std::vector<std::unique_ptr<TQueryPref>> queries_;
    static inline std::vector<TQueryPref*> view_;
    static inline TAssistPref pref_{nullptr};
    std::unique_ptr<TAssistManager> am;
    TrfRulesPref rules{nullptr};
    HWND target = nullptr;
};

// The reddest pixel near (x, y) of the window: the arc is anti-aliased.
bool ReddishNear(HWND w, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const COLORREF c = ScreenPixel(w, x + dx, y + dy);
            if (GetRValue(c) > 150 && GetGValue(c) < 120 && GetBValue(c) < 120) return true;
        }
    return false;
}

TEST_F(ObjRefsWin, ScansATickedViewIntoTreeDdlDiagramAndScript) {
    TfmObjReferences* f = ShowObjReferences(am.get(), target, L"rf31w.rv_emp", &rules);
    ASSERT_NE(f, nullptr);
    ::SetWindowPos(f->Handle(), HWND_TOP, 20, 20, 900, 560, SWP_SHOWWINDOW);
    PumpQueued();
    EXPECT_EQ(f->Caption(), L"References - Step 1 of 2");
    ASSERT_TRUE(f->btnNext->Enabled()) << "the object is ticked";
    EXPECT_EQ(ShowObjReferences(am.get(), target, L"rf31w.rdept", &rules), f) << "one window, brought forward";
    f->btnNext->Click();
    PumpQueued();
    ASSERT_EQ(f->scan.scanState, TObjRefScan::ssDone);
    EXPECT_EQ(f->Caption(), L"References - Step 2 of 2");
    EXPECT_TRUE(f->btnDeploy->Enabled());
    ASSERT_EQ(f->resTree->TopCount(), 1);
    TTreeNode* root = f->resTree->TopItem(0);
    EXPECT_EQ(root->Text, L"rv_emp");
    ASSERT_EQ(root->Count(), 2);
    // rv_emp -> rdept (name), remp (dept, id, salary) ; rdept -> remp -> rdept (cycle, a leaf)
    TTreeNode* dept = root->Item(0)->Text.rfind(L"rdept", 0) == 0 ? root->Item(0) : root->Item(1);
    EXPECT_EQ(dept->Text, L"rdept (id, name)");
    ASSERT_EQ(dept->Count(), 1);
    ASSERT_EQ(dept->Item(0)->Count(), 1);
    EXPECT_EQ(dept->Item(0)->Item(0)->Count(), 0) << "the cycle's end is a leaf";
    // Pictures by kind, the root bold; an invalid reference shows the error mark over its picture.
    auto item = [&](TTreeNode* n) {
        TVITEMW it{};
        it.mask = TVIF_STATE | TVIF_IMAGE;
        it.stateMask = TVIS_BOLD | TVIS_OVERLAYMASK;
        it.hItem = n->ItemId();
        ::SendMessageW(f->resTree->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
        return it;
    };
    EXPECT_TRUE(item(root).state & TVIS_BOLD);
    EXPECT_FALSE(item(dept).state & TVIS_BOLD);
    EXPECT_EQ(item(root).iImage, DbTreeKindImage(otView));
    EXPECT_EQ(item(dept).iImage, DbTreeKindImage(otTable));
    EXPECT_NE(item(root).iImage, item(dept).iImage);
    EXPECT_EQ(item(dept).state & TVIS_OVERLAYMASK, 0u);
    RECT ir{};
    *reinterpret_cast<HTREEITEM*>(&ir) = dept->ItemId();
    ASSERT_TRUE(::SendMessageW(f->resTree->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&ir)));
    PumpMessages(100);
    auto redInIcon = [&] {
        int red = 0;
        for (int y = ir.top; y < ir.bottom; ++y)
            for (int x = ir.left - 18; x < ir.left; ++x) {
                const COLORREF c = ScreenPixel(f->resTree->Handle(), x, y);
                red += GetRValue(c) > 180 && GetGValue(c) < 80 && GetBValue(c) < 80;
            }
        return red;
    };
    EXPECT_EQ(redInIcon(), 0);
    f->resTree->SetNodeImage(dept, DbTreeKindImage(otTable), kDbTreeErrorOverlay);
    EXPECT_EQ(item(dept).state & TVIS_OVERLAYMASK, UINT(INDEXTOOVERLAYMASK(kDbTreeErrorOverlay)));
    ::UpdateWindow(f->resTree->Handle());
    PumpMessages(100);
    EXPECT_GT(redInIcon(), 5) << "the error mark over the table's picture";
    f->resTree->SetNodeImage(dept, DbTreeKindImage(otTable), 0);

    // "Collapse to": the nodes down to the level open, the deeper ones shut; "Full Expand".
    EXPECT_TRUE(dept->Expanded());
    f->CollapseTreeToLevel(1);
    EXPECT_TRUE(root->Expanded());
    EXPECT_FALSE(dept->Expanded());
    f->CollapseTreeToLevel(0);
    EXPECT_FALSE(root->Expanded());
    f->FullExpandTree();
    EXPECT_TRUE(root->Expanded());
    EXPECT_TRUE(dept->Expanded());
    EXPECT_TRUE(dept->Item(0)->Expanded());

    // The child's object is marked in its parent's DDL.
    f->resTree->SetSelected(dept);
    f->ShowDetails();
    PumpQueued();
    EXPECT_TRUE(f->DDLView->Visible());
    EXPECT_FALSE(f->marks.empty()) << EncodeUtf8(f->DDLView->GetText());
    const std::wstring& ddl = f->ddlText;
    for (const auto& m : f->marks)
        EXPECT_EQ(ddl.substr(m.pos, m.len).find(L"rdept"), ddl.substr(m.pos, m.len).size() - 5);
    const fs::path treePng = fs::temp_directory_path() / "qv-references-tree.png";
    ASSERT_TRUE(SaveWindowPng(treePng.wstring(), f->Handle()));

    // The diagram: four boxes (rv_emp, rdept, remp, remp, rdept minus the two cycle ends) and an
    // arc for each cycle, drawn below the boxes in red.
    f->pc->SetActivePage(f->tsDiagram);
    f->BuildDiagram();
    PumpMessages(300);
    const TDiagramPicture& p = f->Diagram->picture;
    EXPECT_EQ(p.boxes.size(), 5u);
    int arcs = 0;
    const TLinkRoute* arc = nullptr;
    for (const auto& l : p.links)
        if (l.cycle) {
            ++arcs;
            arc = &l;
        }
    EXPECT_EQ(arcs, 2);
    const fs::path png = fs::temp_directory_path() / "qv-references-diagram.png";
    ASSERT_TRUE(SaveWindowPng(png.wstring(), f->Handle()));
    ASSERT_NE(arc, nullptr);
    const double z = f->Diagram->EffectiveZoom();
    HWND dw = f->Diagram->Handle();
    // The arc's lane below the boxes, half way along.
    const TPoint a = arc->points[2], b = arc->points[3];
    EXPECT_TRUE(ReddishNear(dw, int((a.x + b.x) / 2 * z), int(a.y * z))) << "the arc is drawn";
    // A box is filled, its text dark; the white between columns stays white.
    const TRect& r0 = p.boxes[0].r;
    const COLORREF fill = ScreenPixel(dw, int((r0.right - 4) * z), int((r0.top + 4) * z));
    EXPECT_NE(fill, RGB(255, 255, 255));
    const COLORREF gap = ScreenPixel(dw, int((r0.right + 10) * z), int((r0.top - 8 > 0 ? r0.top - 8 : 1) * z));
    EXPECT_EQ(gap, RGB(255, 255, 255));

    // The diagram's menu: at 50 % the picture is half the fitted size; the clipboard gets the
    // whole picture at 100 %; files by extension, and a clear no for the others.
    f->SetDiagramZoom(0.5);
    EXPECT_DOUBLE_EQ(f->Diagram->EffectiveZoom(), 0.5);
    f->SetDiagramZoom(0);
    EXPECT_DOUBLE_EQ(f->Diagram->EffectiveZoom(), z);
    ASSERT_TRUE(f->CopyDiagram());
    ASSERT_TRUE(::OpenClipboard(f->Handle()));
    BITMAP bm{};
    HANDLE clip = ::GetClipboardData(CF_BITMAP);
    EXPECT_TRUE(clip && ::GetObjectW(clip, sizeof bm, &bm));
    ::CloseClipboard();
    EXPECT_EQ(bm.bmWidth, p.width);
    EXPECT_EQ(bm.bmHeight, p.height);
    const auto head = [](const fs::path& file, size_t at, size_t n) {
        std::string b(at + n, '\0');
        FILE* fp = _wfopen(file.wstring().c_str(), L"rb");
        if (!fp) return std::string();
        b.resize(fread(b.data(), 1, b.size(), fp));
        fclose(fp);
        return b.size() < at + n ? std::string() : b.substr(at, n);
    };
    std::wstring error;
    const fs::path tmp = fs::temp_directory_path();
    ASSERT_TRUE(f->ExportDiagram((tmp / "qv-references-export.png").wstring(), error)) << EncodeUtf8(error);
    EXPECT_EQ(head(tmp / "qv-references-export.png", 1, 3), "PNG");
    ASSERT_TRUE(f->ExportDiagram((tmp / "qv-references-export.EMF").wstring(), error)) << EncodeUtf8(error);
    EXPECT_EQ(head(tmp / "qv-references-export.EMF", 40, 4), " EMF");
    ASSERT_TRUE(f->ExportDiagram((tmp / "qv-references-export.bmp").wstring(), error)) << EncodeUtf8(error);
    EXPECT_EQ(head(tmp / "qv-references-export.bmp", 0, 2), "BM");
    ASSERT_TRUE(f->ExportDiagram((tmp / "qv-references-export.pdf").wstring(), error)) << EncodeUtf8(error);
    EXPECT_EQ(head(tmp / "qv-references-export.pdf", 0, 8), "%PDF-1.4");
    ASSERT_TRUE(f->ExportDiagram((tmp / "qv-references-export.pic").wstring(), error)) << EncodeUtf8(error);
    EXPECT_EQ(head(tmp / "qv-references-export.pic", 0, 2), "BM") << "any other extension: a bitmap";
    EXPECT_FALSE(f->ExportDiagram((tmp / "no-such-folder" / "x.pdf").wstring(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(tmp / "no-such-folder"));

    // Link points: rv_emp and rdept have boxes below them. A click on rdept's folds what is
    // below it (remp, and remp's arc back); "Collapse to" "Level 1" leaves the root alone;
    // "Full Expand" brings every box back.
    auto boxOf = [&](const std::wstring& text) {
        for (size_t i = 0; i < f->Diagram->picture.boxes.size(); ++i)
            if (f->Diagram->picture.boxes[i].text.rfind(text, 0) == 0) return int(i);
        return -1;
    };
    const int deptBox = boxOf(L"rdept (");
    ASSERT_GE(deptBox, 0);
    EXPECT_EQ(p.boxes[size_t(deptBox)].fold, TDiagramBox::fdOpen);
    EXPECT_EQ(p.boxes[0].fold, TDiagramBox::fdOpen);
    const TRect mark = FoldMarkRect(p.boxes[size_t(deptBox)].r);
    const int mx = int(std::lround((mark.left + 4) * z)), my = int(std::lround((mark.top + 4) * z));
    EXPECT_LT(GetGValue(ScreenPixel(dw, mx + 1, my)), 100) << "the minus of the link point";
    ::SendMessageW(dw, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(mx, my));
    ::SendMessageW(dw, WM_LBUTTONUP, 0, MAKELPARAM(mx, my));
    EXPECT_EQ(p.boxes.size(), 4u) << "remp below rdept is hidden";
    EXPECT_EQ(p.boxes[size_t(boxOf(L"rdept ("))].fold, TDiagramBox::fdFolded);
    f->FullExpandDiagram();
    EXPECT_EQ(p.boxes.size(), 5u);
    EXPECT_EQ(f->diagMaxLevel, 2);
    f->CollapseDiagramToLevel(1);
    EXPECT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].fold, TDiagramBox::fdFolded);
    f->CollapseDiagramToLevel(2);
    EXPECT_EQ(p.boxes.size(), 3u) << "the root and its two children";
    f->FullExpandDiagram();
    EXPECT_EQ(p.boxes.size(), 5u);

    // At 200 % the picture is larger than the page: scroll bars, and a page down moves it.
    f->SetDiagramZoom(2.0);
    SCROLLINFO sh{sizeof(sh), SIF_ALL}, sv{sizeof(sv), SIF_ALL};
    ASSERT_TRUE(::GetScrollInfo(dw, SB_HORZ, &sh));
    ASSERT_TRUE(::GetScrollInfo(dw, SB_VERT, &sv));
    EXPECT_EQ(sh.nMax + 1, int(std::lround(p.width * 2.0)));
    EXPECT_LT(int(sh.nPage), sh.nMax + 1) << "wider than the page";
    ::SendMessageW(dw, WM_HSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(f->Diagram->ScrollPos().x, std::min<int>(int(sh.nPage), sh.nMax + 1 - int(sh.nPage)));
    const POINT at{30, 30};
    const TPoint pp = f->Diagram->PicturePoint(at);
    EXPECT_EQ(pp.x, (30 + f->Diagram->ScrollPos().x) / 2);
    f->SetDiagramZoom(0);
    EXPECT_EQ(f->Diagram->ScrollPos().x, 0) << "fitted: no scrolling";

    // The deployment script: each object once, after what it uses.
    f->btnDeploy->Click();
    PumpQueued();
    const std::wstring script = f->DeploymentText();
    const size_t pv = script.find(L"/* qvtest.rf31w.rv_emp*/"), pd = script.find(L"/* qvtest.rf31w.rdept*/"),
                 pe = script.find(L"/* qvtest.rf31w.remp*/");
    ASSERT_NE(pv, std::wstring::npos) << EncodeUtf8(script.substr(0, 400));
    ASSERT_NE(pd, std::wstring::npos);
    ASSERT_NE(pe, std::wstring::npos);
    EXPECT_LT(pd, pv);
    EXPECT_LT(pe, pv);
    EXPECT_EQ(script.find(L"/* qvtest.rf31w.rv_emp*/", pv + 1), std::wstring::npos);
    EXPECT_EQ(script.find(L"Object not found."), std::wstring::npos);
    // A view's DDL comes from the catalogue; a table's needs the DDL program, which this test
    // machine lacks: its status takes the DDL's place.
    EXPECT_NE(script.find(L"CREATE OR REPLACE VIEW rf31w.rv_emp AS"), std::wstring::npos);
    // Each object's part is a region that folds, from the line before its comment.
    HWND memo = f->memoDeploy;
    int headers = 0, firstHeader = -1;
    const int lines = int(::SendMessageW(memo, SCI_GETLINECOUNT, 0, 0));
    for (int l = 0; l < lines; ++l)
        if (::SendMessageW(memo, SCI_GETFOLDLEVEL, l, 0) & SC_FOLDLEVELHEADERFLAG) {
            ++headers;
            if (firstHeader < 0) firstHeader = l;
        }
    EXPECT_EQ(headers, 3) << "one region an object";
    ASSERT_GE(firstHeader, 0);
    EXPECT_TRUE(::SendMessageW(memo, SCI_GETFOLDEXPANDED, firstHeader, 0)) << "shown open";
    ::SendMessageW(memo, SCI_TOGGLEFOLD, firstHeader, 0);
    EXPECT_FALSE(::SendMessageW(memo, SCI_GETLINEVISIBLE, firstHeader + 1, 0)) << "the comment folds away";
    EXPECT_TRUE(::SendMessageW(memo, SCI_GETLINEVISIBLE, firstHeader, 0));
    f->pc->SetActivePage(f->tsDeploy);
    PumpMessages(200);
    ASSERT_TRUE(SaveWindowPng((fs::temp_directory_path() / "qv-references-deploy.png").wstring(), f->Handle()));
    ::SendMessageW(memo, SCI_TOGGLEFOLD, firstHeader, 0);
    EXPECT_TRUE(::SendMessageW(memo, SCI_GETLINEVISIBLE, firstHeader + 1, 0));

    // The editor goes: the window closes.
    ::SendMessageW(f->Handle(), WM_APP_TOOLNOTIFY, 1, reinterpret_cast<LPARAM>(target));
    EXPECT_TRUE(PumpUntil([] { return OpenObjReferences() == nullptr; }));
}

TEST_F(ObjRefsWin, TheOtherWayListsWhatUsesTheObject) {
    TfmObjReferences* f = ShowObjReferences(am.get(), target, L"rf31w.rdept", &rules);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->cbDirection->Enabled());
    f->cbDirection->SetItemIndex(1);
    f->btnNext->Click();
    PumpQueued();
    ASSERT_EQ(f->scan.scanState, TObjRefScan::ssDone);
    ASSERT_EQ(f->resTree->TopCount(), 1);
    std::vector<std::wstring> kids;
    for (int i = 0; i < f->resTree->TopItem(0)->Count(); ++i) kids.push_back(f->resTree->TopItem(0)->Item(i)->Text);
    EXPECT_EQ(kids, (std::vector<std::wstring>{L"remp (id)", L"rv_emp (id, name)"}));
    f->Close();
    EXPECT_TRUE(PumpUntil([] { return OpenObjReferences() == nullptr; }));
}

} // namespace
} // namespace qv

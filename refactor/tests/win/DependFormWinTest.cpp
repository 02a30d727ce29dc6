// The dependencies wizard under Wine on the real PostgreSQL server: renaming a table column from
// the options page through the tree of dependents with their preview marks to the change and its
// log; the check boxes of the tree follow their parents; the pictures are left for review.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include <filesystem>

#include "Scintilla.h"

#include "assist/cache/AssistCache.h"
#include "assist/cache/tests/FactoryManager.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/Global.h"
#include "foundation/prefs/ToolPrefs.h"
#include "refactor/tests/DependDatabase.h"
#include "module/tests/FakePreviewTarget.h"
#include "explorer/win/DbTreeImages.h"
#include "refactor/win/DependForm.h"
#include "foundation/SysSeams.h"
#include "foundation/LogUnit.h"
#include "assist/cache/AssistUnit.h"

#include <functional>
#include "explorer/win/SelectDialogs.h"
#include "tools/pngshot/PngShot.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/win/BaseForm.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// Runs step on the column chooser each tick while it shows (at most 30 s).
std::function<void(TfmSelColPar*)> gChooserStep;
ULONGLONG gChooserStart = 0;
void CALLBACK ChooserTick(HWND, UINT, UINT_PTR, DWORD) {
    TfmSelColPar* f = OpenSelColParDialog();
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle()) || !gChooserStep) return;
    if (::GetTickCount64() - gChooserStart > 30000) {
        ADD_FAILURE() << "the chooser was still open after 30 s";
        gChooserStep = nullptr;
        ::PostMessageW(f->Handle(), WM_CLOSE, 0, 0);
        return;
    }
    auto step = gChooserStep;
    gChooserStep = nullptr; // one step: it closes the chooser
    step(f);
}

TTreeNode* FindNode(TTreeView* tv, const std::wstring& text) {
    std::function<TTreeNode*(TTreeNode*)> find = [&](TTreeNode* n) -> TTreeNode* {
        if (n->Text == text) return n;
        for (int i = 0; i < n->Count(); ++i)
            if (TTreeNode* r = find(n->Item(i))) return r;
        return nullptr;
    };
    for (int i = 0; i < tv->TopCount(); ++i)
        if (TTreeNode* r = find(tv->TopItem(i))) return r;
    return nullptr;
}

int Indicator(HWND memo, int indic, int utf16Pos) {
    const LRESULT p = ::SendMessageW(memo, SCI_POSITIONRELATIVECODEUNITS, 0, utf16Pos);
    return int(::SendMessageW(memo, SCI_INDICATORVALUEAT, indic, p));
}

void Repaint(HWND w) {
    ::RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpQueued();
}

class DependWin : public testing::Test {
protected:
    // The wizard renaming qdw.orders.qty to qty_total, over a view of that code and a function
    // summing the column; f stays null when it cannot open.
    void OpenColumnRename(TFactoryManager& m, TAssistData& ad, const fs::path& dir, const std::wstring& view,
                          TfmDependencies*& f, TrfRulesPref* rules = nullptr) {
        ASSERT_TRUE(m.Connect(dbPostgre, DependPgConnInfo()));
        ASSERT_TRUE(Executed(
            *m.am,
            std::vector<std::wstring>{L"DROP SCHEMA IF EXISTS qdw CASCADE", L"CREATE SCHEMA qdw",
                                      L"CREATE TABLE qdw.orders(id int, qty int)", view,
                                      L"CREATE FUNCTION qdw.total() RETURNS bigint LANGUAGE sql AS $$ SELECT sum(qty) "
                                      L"FROM qdw.orders $$"}));
        m.am->cache->Clear(true);
        ASSERT_TRUE(m.am->InitAssistData(ad));
        ASSERT_TRUE(m.am->FindObject(L"qdw.orders", ad, 0, 2));
        ad.qType = qtColumns;
        m.am->CacheGetData(ad);
        ad.pobj[4] = m.am->cache->FindObj(ad.pobj[3], L"qty", 0);
        ASSERT_NE(ad.pobj[4], nullptr);
        ad.filter = L"qty_total";
        fs::create_directories(dir);
        ShowDependencies(m.am.get(), &ad, soColumn, true, rules);
        f = OpenDependencies();
    }
    fs::path ini = fs::temp_directory_path() / ("qv_depend_" + std::to_string(::GetCurrentProcessId()) + ".ini");
    void SetUp() override { SetFormsIniFileName(ini.wstring()); }
    void TearDown() override {
        if (TfmDependencies* f = OpenDependencies()) delete f;
        SetFormsIniFileName(L"");
        fs::remove(ini);
    }
};

} // namespace

// A second wizard while one is not complete asks first, in a box of its own caption: No keeps
// the open one, Yes replaces it.
TEST_F(DependWin, ASecondWizardAsksBeforeReplacingAnIncompleteOne) {
    TFactoryManager m;
    TAssistData ad;
    TfmDependencies* f = nullptr;
    OpenColumnRename(m, ad, fs::path("Z:/tmp/qv_depend_wine/second"),
                     L"CREATE VIEW qdw.order_qty AS SELECT o.qty FROM qdw.orders o", f);
    ASSERT_NE(f, nullptr);
    static std::vector<std::wstring> captions;
    static int answer = mb::IdNo;
    captions.clear();
    auto keep = SysSeams().msgBox;
    SysSeams().msgBox = [](const std::wstring&, const std::wstring& caption, unsigned) {
        captions.push_back(caption);
        return answer;
    };
    ShowDependencies(m.am.get(), &ad, soColumn, true);
    EXPECT_EQ(captions, std::vector<std::wstring>{L"Confirm Cancelation"});
    EXPECT_EQ(OpenDependencies(), f) << "No keeps the open wizard";
    answer = mb::IdYes;
    ShowDependencies(m.am.get(), &ad, soColumn, true);
    SysSeams().msgBox = keep;
    EXPECT_EQ(captions.size(), 2u);
    EXPECT_NE(OpenDependencies(), nullptr);
}

TEST_F(DependWin, RenameAColumnThroughTheWizard) {
    TFactoryManager m;
    TAssistData ad;
    const fs::path dir = fs::path("Z:/tmp/qv_depend_wine/form");
    TfmDependencies* f = nullptr;
    OpenColumnRename(m, ad, dir, L"CREATE VIEW qdw.order_qty AS SELECT o.id, o.qty FROM qdw.orders o", f);
    ASSERT_NE(f, nullptr);
    f->model->backupDir = dir.wstring();
    f->cbBackupDir->SetText(dir.wstring());
    EXPECT_EQ(f->edNewName->GetText(), L"qty_total");
    EXPECT_EQ(f->model->newName, L"qty_total");
    EXPECT_EQ(f->Caption(), L"Refactoring - Rename Column - Step 1 of 3");
    EXPECT_TRUE(f->cbCurDb->Checked());
    EXPECT_TRUE(f->btnNext->Enabled());
    EXPECT_FALSE(f->btnBack->Enabled());
    Repaint(f->Handle());
    SaveWindowPng(L"depend_wizard_options.png", f->Handle());

    // The Task Manager lists a dependencies search of a routine, argument, table, column or
    // schema with its connection; a rename and the other kinds are not tools it lists.
    EXPECT_EQ(f->GetToolInfo().cmd, 0) << "a rename";
    f->model->AllowRename = false;
    for (auto [kind, cmd] : {std::pair{soProc, 60983},
                             {soArg, 60983},
                             {soTable, 60983},
                             {soColumn, 60983},
                             {soSchema, 60983},
                             {soCode, 0},
                             {soDropTable, 0},
                             {soSequence, 0}}) {
        f->model->ScanObjType = kind;
        const TBaseForm::TToolInfo info = f->GetToolInfo();
        EXPECT_EQ(info.cmd, cmd) << int(kind);
        EXPECT_EQ(info.connInfo.empty(), cmd == 0) << int(kind);
    }
    f->model->ScanObjType = soColumn;
    f->model->AllowRename = true;

    f->btnNextClick();
    ASSERT_EQ(f->page, 1);
    EXPECT_EQ(f->Caption(), L"Refactoring - Rename Column - Step 2 of 3");
    EXPECT_EQ(f->btnNext->Caption(), L"Refactor");
    TTreeNode* view = FindNode(f->TV, L"order_qty");
    TTreeNode* fn = FindNode(f->TV, L"total");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(f->NodeState(view), 2);
    EXPECT_EQ(f->NodeState(view->Parent()), 2);
    // Unchecking the schema unchecks its objects; checking it again checks them.
    f->ToggleNode(view->Parent());
    EXPECT_EQ(f->NodeState(view), 1);
    EXPECT_EQ(f->NodeState(fn), 1);
    f->ToggleNode(fn);
    EXPECT_EQ(f->NodeState(view->Parent()), 3);
    f->ToggleNode(view);
    EXPECT_EQ(f->NodeState(view->Parent()), 2);
    // Space on the selected row toggles it through the tree's check-box clicks.
    f->TV->SetSelected(fn);
    ::SendMessageW(f->TV->Handle(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(f->NodeState(fn), 1);
    ::SendMessageW(f->TV->Handle(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(f->NodeState(view->Parent()), 2);

    f->TV->SetSelected(view);
    ASSERT_EQ(f->TV->Selected(), view);
    ASSERT_NE(view->Data, nullptr);
    f->TVChange();
    const std::wstring text = f->PreviewText();
    const size_t old = text.find(L"o.qty");
    ASSERT_NE(old, std::wstring::npos) << EncodeUtf8(text);
    EXPECT_EQ(text.compare(old + 5, 9, L"qty_total"), 0) << EncodeUtf8(text); // inserted after the old name
    EXPECT_EQ(Indicator(f->rEdit, 20, int(old) + 2), 1);                      // the old name: to be replaced
    EXPECT_EQ(Indicator(f->rEdit, 21, int(old) + 6), 1);                      // the new one: inserted
    EXPECT_EQ(Indicator(f->rEdit, 21, int(old) + 1), 0);
    // "Open in Editor" opens the selected object's code through the connection's catalogue.
    static std::wstring edited;
    edited.clear();
    SetEditWithoutTarget([](TAssistManager&, TAssistData& d) {
        edited = d.pobj[3] ? d.pobj[3]->name() : L"";
        return true;
    });
    EXPECT_TRUE(f->miEditClick());
    EXPECT_EQ(edited, L"order_qty");
    SetEditWithoutTarget(nullptr);
    // The refactored object's own entry (a leaf without a record) previews the statement that
    // changes it.
    std::function<TTreeNode*(TTreeNode*)> own = [&](TTreeNode* v) -> TTreeNode* {
        if (!v->Data && v->Count() == 0) return v;
        for (int k = 0; k < v->Count(); ++k)
            if (TTreeNode* o = own(v->Item(k))) return o;
        return nullptr;
    };
    TTreeNode* self = nullptr;
    for (int k = 0; k < f->TV->TopCount() && !self; ++k) self = own(f->TV->TopItem(k));
    ASSERT_NE(self, nullptr);
    EXPECT_TRUE(::SendMessageW(f->TV->Handle(), TVM_GETITEMSTATE, WPARAM(self->ItemId()), TVIS_BOLD) & TVIS_BOLD)
        << "the refactored object's entry is bold";
    f->TV->SetSelected(self);
    f->TVChange();
    EXPECT_NE(f->PreviewText().find(L"qty_total"), std::wstring::npos) << EncodeUtf8(f->PreviewText());
    auto back = [&] { return COLORREF(::SendMessageW(f->rEdit, SCI_STYLEGETBACK, STYLE_DEFAULT, 0)); };
    EXPECT_EQ(back(), ::GetSysColor(COLOR_BTNFACE)) << "a statement to read, not to edit";
    // The text styles' colours: how many differ from the window text, and whether all stand
    // on the button face.
    auto styles = [&] {
        std::pair<int, bool> s{0, true};
        for (int i = 0; i <= STYLE_DEFAULT; ++i) {
            s.first += COLORREF(::SendMessageW(f->rEdit, SCI_STYLEGETFORE, i, 0)) != ::GetSysColor(COLOR_WINDOWTEXT);
            s.second = s.second && COLORREF(::SendMessageW(f->rEdit, SCI_STYLEGETBACK, i, 0)) == back();
        }
        return s;
    };
    EXPECT_EQ(styles(), std::make_pair(0, true)) << "plain window text, no SQL colours";
    f->TV->SetSelected(view->Parent());
    f->TVChange();
    EXPECT_EQ(f->PreviewText(), L"Click on an object name to preview code changes.");
    EXPECT_EQ(styles(), std::make_pair(0, true));
    EXPECT_EQ(back(), ::GetSysColor(COLOR_BTNFACE));
    Repaint(f->Handle());
    SaveWindowPng(L"depend_wizard_tree_hint.png", f->Handle());
    f->TV->SetSelected(view);
    f->TVChange();
    EXPECT_NE(back(), ::GetSysColor(COLOR_BTNFACE)) << "a dependent's code in the SQL colours again";
    EXPECT_GT(styles().first, 0);
    f->SetWidth(900);
    Repaint(f->Handle());
    // The tree's check boxes are the process's shared list; its checked state image is drawn: a
    // dark pixel of the tick inside the box.
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(::SendMessageW(f->TV->Handle(), TVM_GETIMAGELIST, TVSIL_STATE, 0)),
              SharedRes().imgChBoxes.Handle());
    EXPECT_EQ(ImageList_GetImageCount(SharedRes().imgChBoxes.Handle()), 6);
    RECT ir{};
    *reinterpret_cast<HTREEITEM*>(&ir) = view->ItemId();
    ASSERT_TRUE(::SendMessageW(f->TV->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&ir)));
    bool dark = false;
    // (the box stands left of the object's picture)
    for (int x = ir.left - 34; x < ir.left - 18 && !dark; ++x)
        for (int y = ir.top; y < ir.bottom && !dark; ++y) {
            const COLORREF c = ScreenPixel(f->TV->Handle(), x, y);
            dark = GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80;
        }
    EXPECT_TRUE(dark);
    SaveWindowPng(L"depend_wizard_tree.png", f->Handle());

    f->btnNextClick();
    ASSERT_EQ(f->page, 2);
    EXPECT_GE(f->logList->ItemCount(), 5);
    bool status = false;
    for (int i = 0; i < f->logList->ItemCount(); ++i) status |= f->logList->Items(i)->Caption == L" Status";
    EXPECT_TRUE(status);
    EXPECT_TRUE(f->IsCompleted());
    EXPECT_TRUE(m.am->dbm->ExecNonQuery(L"SELECT qty_total FROM qdw.order_qty"));
    EXPECT_TRUE(m.am->dbm->ExecNonQuery(L"SELECT qdw.total()"));
    Repaint(f->Handle());
    SaveWindowPng(L"depend_wizard_result.png", f->Handle());
    // Back on the tree, each object has the picture of its kind and shows how its change went.
    f->btnBackClick();
    ASSERT_EQ(f->page, 1);
    TVITEMW it{};
    it.mask = TVIF_IMAGE | TVIF_STATE;
    it.stateMask = TVIS_OVERLAYMASK;
    it.hItem = view->ItemId();
    ASSERT_TRUE(::SendMessageW(f->TV->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
    EXPECT_EQ(it.iImage, DbTreeKindImage(otView));
    EXPECT_EQ((it.state & TVIS_OVERLAYMASK) >> 8, 1u) << "done";
    it.hItem = view->Parent()->ItemId();
    ASSERT_TRUE(::SendMessageW(f->TV->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
    EXPECT_EQ(it.iImage, DbTreeKindImage(otSchema));
    EXPECT_EQ(it.state & TVIS_OVERLAYMASK, 0u);
    // The done view's code as it is now, read-only on the button face, without marks.
    EXPECT_NE(f->PreviewText().find(L"qty_total"), std::wstring::npos);
    EXPECT_EQ(f->PreviewText().find(L"qtyqty_total"), std::wstring::npos) << EncodeUtf8(f->PreviewText());
    EXPECT_EQ(::SendMessageW(f->rEdit, SCI_GETREADONLY, 0, 0), 1);
    EXPECT_EQ(COLORREF(::SendMessageW(f->rEdit, SCI_STYLEGETBACK, STYLE_DEFAULT, 0)), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_GT(styles().first, 0) << "its SQL in its colours";
    EXPECT_TRUE(styles().second);
    Repaint(f->Handle());
    SaveWindowPng(L"depend_wizard_tree_done.png", f->Handle());

    // The connection's manager going away closes the wizard, which no longer reaches it.
    ::SendMessageW(f->Handle(), WM_APP_TOOLNOTIFY, 3, reinterpret_cast<LPARAM>(m.am.get()));
    EXPECT_EQ(f->model->am, nullptr);
    EXPECT_TRUE(PumpUntil([] { return OpenDependencies() == nullptr; }, 5000));
}

// The preview's popup on the tree page: "Do not change" on one of two references of the view
// leaves that one as it is and keeps the other's marks where they were; a place without a mark
// changes nothing; "Edit manually" puts the code with its automatic changes made into the
// writable preview, after which neither item applies to that object.
// With a search template in the rules the options page offers it first (the warning hidden),
// remembers the method chosen for the next wizard of the session, and the search runs through
// the template.
// A column rename started on the table alone asks which column first; cancelling the choice
// opens no wizard.
TEST_F(DependWin, AColumnRenameOnTheTableAloneAsksForTheColumn) {
    TFactoryManager m;
    TAssistData ad;
    TfmDependencies* f = nullptr;
    OpenColumnRename(m, ad, fs::path("Z:/tmp/qv_depend_wine/choose"),
                     L"CREATE VIEW qdw.v AS SELECT qty FROM qdw.orders", f);
    ASSERT_NE(f, nullptr);
    delete f;
    ad.pobj[4] = nullptr;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 60, ChooserTick);
    std::wstring caption;
    gChooserStart = ::GetTickCount64();
    gChooserStep = [&](TfmSelColPar* c) {
        caption = c->Caption();
        c->SetModalResult(mrCancel);
    };
    ShowDependencies(m.am.get(), &ad, soColumn, true);
    EXPECT_EQ(caption, L"Select Column");
    EXPECT_EQ(OpenDependencies(), nullptr) << "cancelled: no wizard";
    gChooserStart = ::GetTickCount64();
    gChooserStep = [&](TfmSelColPar* c) {
        for (int i = 0; i < c->LV->ItemCount(); ++i)
            if (c->LV->Items(i)->Caption == L"qty") c->LV->SetItemIndex(i);
        c->SetModalResult(mrOk);
    };
    ShowDependencies(m.am.get(), &ad, soColumn, true);
    ::KillTimer(nullptr, timer);
    f = OpenDependencies();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->model->names[4], L"qty");
    EXPECT_EQ(f->model->oldName, L"qty");
}

TEST_F(DependWin, TheOptionsOfferTheRulesSearchTemplate) {
    TFactoryManager m;
    TAssistData ad;
    TrfRulesPref rules(nullptr);
    rules.dbType = dbPostgre;
    auto* t = static_cast<TrfRulePref*>(rules.AddKid());
    t->FCaption = L"Column Search";
    t->body = L"SELECT 'qdw', 'order_qty'";
    TfmDependencies* f = nullptr;
    OpenColumnRename(m, ad, fs::path("Z:/tmp/qv_depend_wine/templ"),
                     L"CREATE VIEW qdw.order_qty AS SELECT o.id, o.qty FROM qdw.orders o", f, &rules);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->model->searchSQL, t);
    EXPECT_FALSE(f->lblScanWarning->Visible());
    EXPECT_TRUE(f->cbSearchAll->Enabled());
    EXPECT_EQ(f->cbSearchAll->ItemIndex(), 0);
    EXPECT_LT(f->gbScanOptions->Height(), 140);
    Repaint(f->Handle());
    SaveWindowPng(L"depend_wizard_template_options.png", f->Handle());
    f->btnNextClick();
    ASSERT_EQ(f->page, 1);
    // The template names the view only: the function summing the column is not read.
    EXPECT_NE(FindNode(f->TV, L"order_qty"), nullptr);
    EXPECT_EQ(FindNode(f->TV, L"total"), nullptr);
    EXPECT_EQ(rules.scanProcPars & sfCodeScan, 0u);
    EXPECT_NE(rules.scanProcPars, 0u);
    (void)m.am->dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS qdw CASCADE");
}

// The schema object search lists the context database's schemas with check boxes, the
// context schema checked; only the checked schemas are searched.
TEST_F(DependWin, TheSchemaObjectSearchSearchesTheCheckedSchemas) {
    TFactoryManager m;
    ASSERT_TRUE(m.Connect(dbPostgre, DependPgConnInfo()));
    ASSERT_TRUE(Executed(
        *m.am, std::vector<std::wstring>{L"DROP SCHEMA IF EXISTS qdw CASCADE", L"DROP SCHEMA IF EXISTS qdx CASCADE",
                                         L"CREATE SCHEMA qdw", L"CREATE SCHEMA qdx",
                                         L"CREATE VIEW qdw.w_needle AS SELECT 'needle'::text AS t",
                                         L"CREATE VIEW qdx.x_needle AS SELECT 'needle'::text AS t"}));
    m.am->cache->Clear(true);
    TAssistData ctx;
    ASSERT_TRUE(m.am->InitAssistData(ctx));
    const std::wstring ctxSchema = ctx.GetCtxSchema();
    ShowDependencies(m.am.get(), nullptr, soCode, false);
    TfmDependencies* f = OpenDependencies();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), L"Schema Object Search - Step 1 of 2");
    // The empty search box says what it takes, and Next waits for a text.
    wchar_t cue[64] = {};
    ::SendMessageW(f->edNewName->Handle(), EM_GETCUEBANNER, WPARAM(cue), 64);
    EXPECT_STREQ(cue, L"<Enter search text here>");
    EXPECT_EQ(f->edNewName->GetText(), L"");
    EXPECT_FALSE(f->btnNext->Enabled());
    ASSERT_TRUE(f->lvDBs->Visible());
    const HWND lv = f->lvDBs->Handle();
    auto item = [&](const std::wstring& name) {
        for (int i = 0; i < f->lvDBs->ItemCount(); ++i)
            if (f->lvDBs->Items(i)->Caption == name) return f->lvDBs->Items(i)->Index();
        return -1;
    };
    const int qdw = item(L"qdw"), qdx = item(L"qdx"), own = item(ctxSchema);
    ASSERT_GE(qdw, 0);
    ASSERT_GE(qdx, 0);
    ASSERT_GE(own, 0) << EncodeUtf8(ctxSchema);
    EXPECT_TRUE(ListView_GetCheckState(lv, own));
    EXPECT_FALSE(ListView_GetCheckState(lv, qdw));
    EXPECT_FALSE(ListView_GetCheckState(lv, qdx));
    ListView_SetCheckState(lv, qdw, TRUE);
    f->edNewName->SetText(L"needle");
    EXPECT_EQ(f->model->newName, L"needle");
    Repaint(f->Handle());
    // The list shows its rows below the options, the checked ones ticked.
    RECT r{};
    ListView_GetItemRect(lv, qdw, &r, LVIR_BOUNDS);
    EXPECT_GT(r.bottom, 0);
    SaveWindowPng(L"depend_object_search_schemas.png", f->Handle());

    f->btnNextClick();
    ASSERT_EQ(f->page, 1);
    EXPECT_NE(FindNode(f->TV, L"w_needle"), nullptr);
    EXPECT_EQ(FindNode(f->TV, L"x_needle"), nullptr);
    EXPECT_EQ(FindNode(f->TV, L"qdx"), nullptr);
    Repaint(f->Handle());
    SaveWindowPng(L"depend_object_search_tree.png", f->Handle());
    (void)m.am->dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS qdx CASCADE");
}

TEST_F(DependWin, ThePreviewPopupLeavesOneReferenceOrEditsByHand) {
    TFactoryManager m;
    TAssistData ad;
    TFakePreviewTargets targets;
    TfmDependencies* f = nullptr;
    OpenColumnRename(m, ad, fs::path("Z:/tmp/qv_depend_wine/popup"),
                     L"CREATE VIEW qdw.order_qty AS SELECT o.id, o.qty, o.qty * 2 AS twice FROM qdw.orders o", f);
    ASSERT_NE(f, nullptr);
    f->btnNextClick();
    ASSERT_EQ(f->page, 1);
    TTreeNode* view = FindNode(f->TV, L"order_qty");
    ASSERT_NE(view, nullptr);
    f->TV->SetSelected(view);
    f->TVChange();
    auto* rec = static_cast<TdbObjectRec*>(view->Data);
    ASSERT_NE(rec, nullptr);
    const size_t refs = rec->foundPos.size();
    ASSERT_GE(refs, 2u);
    const std::wstring before = f->PreviewText();
    const size_t first = before.find(L"o.qty"), second = before.find(L"o.qty", first + 1);
    ASSERT_NE(second, std::wstring::npos) << EncodeUtf8(before);
    PumpQueued();
    auto pointAt = [&](size_t utf16) {
        const LRESULT p = ::SendMessageW(f->rEdit, SCI_POSITIONRELATIVECODEUNITS, 0, int(utf16));
        POINT pt{int(::SendMessageW(f->rEdit, SCI_POINTXFROMPOSITION, 0, p)) + 2,
                 int(::SendMessageW(f->rEdit, SCI_POINTYFROMPOSITION, 0, p)) + 3};
        ::ClientToScreen(f->rEdit, &pt);
        return pt;
    };
    // Each reference is a message of the preview's target saying what changes there.
    TFakePreviewTarget* prv = TFakePreviewTargets::Last();
    ASSERT_NE(prv, nullptr);
    ASSERT_EQ(prv->msgs.size(), refs);
    // Where a place of the text shown is: its 0-based line and column.
    auto lineCol = [&](size_t at) {
        const size_t bol = before.rfind(L'\n', at);
        return std::make_pair(int(std::count(before.begin(), before.begin() + std::ptrdiff_t(at), L'\n')),
                              int(bol == std::wstring::npos ? at : at - bol - 1));
    };
    const auto [line0, col0] = lineCol(first + 2);
    EXPECT_EQ(prv->msgs[0].text, L"Line " + std::to_wstring(line0 + 1) + L": rename qty to qty_total.");
    EXPECT_EQ(prv->msgs[0].line, line0);
    EXPECT_EQ(prv->msgs[0].col, col0);
    EXPECT_EQ(prv->msgs[0].len, 3 + 9); // the old name and the new one inserted after it
    // placed in the text with the first insertion
    EXPECT_EQ(std::make_pair(prv->msgs[1].line, prv->msgs[1].col), lineCol(second + 2));
    EXPECT_EQ(prv->msgs[1].type, 3);
    POINT nowhere{2, 2};
    ::ClientToScreen(f->rEdit, &nowhere);
    prv->at = 1; // a mark of the target's bar names its reference
    EXPECT_EQ(f->MarkAtPoint(nowhere), 1);
    prv->at = -1;
    EXPECT_EQ(f->MarkAtPoint(nowhere), -1);
    EXPECT_FALSE(f->DoNotChangeAt(nowhere));
    EXPECT_GE(f->MarkAtPoint(pointAt(second + 3)), 0);
    f->SetWidth(900);
    Repaint(f->Handle());
    EXPECT_EQ(MenuShot(L"depend_wizard_popup.png", f->Handle(), {}, [&] { f->PreviewMenuAt(pointAt(second + 3)); }), 1);
    EXPECT_TRUE(f->menuNotChange->FEnabled);
    EXPECT_TRUE(f->menuManual->FEnabled);
    ASSERT_TRUE(f->DoNotChangeAt(pointAt(second + 3)));
    EXPECT_EQ(rec->foundPos.size(), refs - 1);
    EXPECT_EQ(prv->msgs.size(), refs - 1);
    const std::wstring after = f->PreviewText();
    // The first reference still gets the new name inserted after it; the second is left alone.
    EXPECT_EQ(after.compare(first + 5, 9, L"qty_total"), 0) << EncodeUtf8(after);
    EXPECT_EQ(Indicator(f->rEdit, 20, int(first) + 2), 1);
    const size_t left = after.find(L"o.qty", first + 14);
    ASSERT_NE(left, std::wstring::npos);
    EXPECT_NE(after.compare(left + 5, 9, L"qty_total"), 0) << EncodeUtf8(after);
    EXPECT_EQ(Indicator(f->rEdit, 20, int(left) + 2), 0);

    ASSERT_TRUE(f->EditManually());
    EXPECT_FALSE(rec->svDDL.empty());
    EXPECT_NE(rec->DDL.find(L"o.qty_total"), std::wstring::npos) << EncodeUtf8(rec->DDL);
    EXPECT_EQ(::SendMessageW(f->rEdit, SCI_GETREADONLY, 0, 0), 0) << "the preview takes typing";
    EXPECT_EQ(f->PreviewText(), rec->DDL);
    EXPECT_FALSE(f->CanEditManually());
    EXPECT_EQ(f->MarkAtPoint(pointAt(first + 2)), -1);
    // What is typed there is the object's code as it is typed (the text and the caret stay
    // where the user left them), and the object takes part in the refactoring again.
    f->ToggleNode(view);
    ASSERT_EQ(f->NodeState(view), 1);
    ::SendMessageW(f->rEdit, SCI_DOCUMENTEND, 0, 0);
    ::SendMessageW(f->rEdit, SCI_REPLACESEL, 0, reinterpret_cast<LPARAM>(" -- by hand"));
    PumpQueued();
    EXPECT_NE(rec->DDL.find(L" -- by hand"), std::wstring::npos) << EncodeUtf8(rec->DDL);
    EXPECT_EQ(f->PreviewText(), rec->DDL);
    EXPECT_EQ(f->NodeState(view), 2);
    EXPECT_EQ(::SendMessageW(f->rEdit, SCI_GETCURRENTPOS, 0, 0), ::SendMessageW(f->rEdit, SCI_GETLENGTH, 0, 0));
    ::SendMessageW(f->rEdit, SCI_REPLACESEL, 0, reinterpret_cast<LPARAM>(" again"));
    f->ToggleNode(view);
    ASSERT_EQ(f->NodeState(view), 1);
    TTreeNode* fn = FindNode(f->TV, L"total");
    ASSERT_NE(fn, nullptr);
    f->TV->SetSelected(fn);
    f->TVChange();
    EXPECT_NE(rec->DDL.find(L" -- by hand again"), std::wstring::npos) << EncodeUtf8(rec->DDL);
    EXPECT_EQ(f->NodeState(view), 1) << "unchecked after the last change stays unchecked";
}

// A dependent whose new code the server refuses logs "Database error" with the error and the
// statement as the line's tip; fixed by hand and refactored again, the earlier run's lines are
// drawn grey above the new ones, and its "End work" moves to the end of the new run.
TEST_F(DependWin, ALaterRefactorGreysTheEarlierRunAndTheErrorTipHasTheStatement) {
    TFactoryManager m;
    TAssistData ad;
    TfmDependencies* f = nullptr;
    const fs::path dir = fs::path("Z:/tmp/qv_depend_wine/rerun");
    OpenColumnRename(m, ad, dir, L"CREATE VIEW qdw.order_qty AS SELECT o.id, o.qty FROM qdw.orders o", f);
    ASSERT_NE(f, nullptr);
    f->model->backupDir = dir.wstring();
    f->cbBackupDir->SetText(dir.wstring());
    f->btnNextClick();
    ASSERT_EQ(f->page, 1);
    TTreeNode* view = FindNode(f->TV, L"order_qty");
    ASSERT_NE(view, nullptr);
    f->TV->SetSelected(view);
    f->TVChange();
    ASSERT_TRUE(f->EditManually());
    auto type = [&](const char* code) {
        ::SendMessageW(f->rEdit, SCI_SETTEXT, 0, reinterpret_cast<LPARAM>(code));
        PumpQueued();
    };
    type("CREATE OR REPLACE VIEW qdw.order_qty AS SELEC o.id, o.qty_total FROM qdw.orders o");
    f->btnNextClick();
    ASSERT_EQ(f->page, 2);
    auto tipOf = [&](int item) {
        wchar_t buf[1024] = L"";
        NMLVGETINFOTIPW tip{};
        tip.hdr.hwndFrom = f->logList->Handle();
        tip.hdr.idFrom = UINT_PTR(::GetDlgCtrlID(f->logList->Handle()));
        tip.hdr.code = LVN_GETINFOTIPW;
        tip.pszText = buf;
        tip.cchTextMax = 1024;
        tip.iItem = item;
        ::SendMessageW(::GetParent(f->logList->Handle()), WM_NOTIFY, tip.hdr.idFrom, reinterpret_cast<LPARAM>(&tip));
        return std::wstring(buf);
    };
    int error = -1;
    for (int i = 0; i < f->logList->ItemCount(); ++i)
        if (f->logList->Items(i)->Caption == L" Database error") error = i;
    ASSERT_GE(error, 0);
    const std::wstring tip = tipOf(error);
    EXPECT_NE(tip.find(L"SELEC o.id"), std::wstring::npos) << EncodeUtf8(tip);
    EXPECT_NE(tip.find(L"syntax error"), std::wstring::npos) << EncodeUtf8(tip);
    EXPECT_EQ(tipOf(0), L"") << "a short line has no tip";
    const int firstRun = f->logList->ItemCount();

    f->btnBackClick();
    ASSERT_EQ(f->page, 1);
    f->TV->SetSelected(view);
    f->TVChange();
    EXPECT_EQ(::SendMessageW(f->rEdit, SCI_GETREADONLY, 0, 0), 0) << "the failed code stays editable";
    type("CREATE OR REPLACE VIEW qdw.order_qty AS SELECT o.id, o.qty_total FROM qdw.orders o");
    f->btnNextClick();
    ASSERT_EQ(f->page, 2);
    EXPECT_TRUE(m.am->dbm->ExecNonQuery(L"SELECT qty_total FROM qdw.order_qty"));
    const int n = f->logList->ItemCount();
    ASSERT_GT(n, firstRun);
    EXPECT_EQ(f->model->oldLogItems, size_t(firstRun - 1)) << "the earlier End work moved";
    int ends = 0;
    for (int i = 0; i < n; ++i) ends += f->logList->Items(i)->Caption == L" End work";
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(f->logList->Items(n - 1)->Caption, L" End work");
    f->SetWidth(900);
    f->logList->SetItemIndex(-1);
    Repaint(f->Handle());
    SaveWindowPng(L"depend_wizard_result_rerun.png", f->Handle());
    // Text pixels of a row's caption: grey ones, and dark ones (the window text's black).
    auto inks = [&](int item) {
        RECT r{};
        r.left = LVIR_LABEL;
        ::SendMessageW(f->logList->Handle(), LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&r));
        TPrintedClient shot(f->logList->Handle());
        std::pair<int, int> grey{0, 0};
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF p = shot.Pixel(x, y);
                const int lo = std::min({GetRValue(p), GetGValue(p), GetBValue(p)});
                const int hi = std::max({GetRValue(p), GetGValue(p), GetBValue(p)});
                if (hi - lo < 20 && lo >= 100 && hi <= 170) ++grey.first;
                if (hi < 60) ++grey.second;
            }
        return grey;
    };
    for (int i : {0, firstRun - 2}) {
        SCOPED_TRACE(i);
        EXPECT_GT(inks(i).first, 10);
        EXPECT_EQ(inks(i).second, 0) << "no black text on an earlier run's line";
    }
    EXPECT_GT(inks(n - 2).second, 10) << "this run's lines in the window text";
}

} // namespace qv

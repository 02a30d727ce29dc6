#include "datatools/win/SelColForm.h"

#include <algorithm>
#include <functional>

#include "datatools/DgSource.h"
#include "datatools/LookupDialogs.h"
#include "db/sql/dbUtils.h"
#include "exec/results/win/TablePan.h"
#include "explorer/win/DbTreeImages.h"
#include "foundation/TextRules.h"
#include "ui/win/DockPan.h"

namespace qv {

namespace {

TBaseForm* gSelColumn = nullptr;
TBaseForm* gSelLibData = nullptr;
const wchar_t* const kPlaceholder = L"\x01";

bool IsPlaceholder(TTreeNode* n) { return n && n->Count() == 1 && n->Item(0)->Text == kPlaceholder; }

int Depth(TTreeNode* n) {
    int d = 0;
    for (TTreeNode* p = n ? n->Parent() : nullptr; p; p = p->Parent()) ++d;
    return d;
}

// Every node path open below the roots, outermost first.
void OpenPaths(TTreeView* tv, const std::function<std::wstring(TTreeNode*)>& path, std::vector<std::wstring>& out) {
    std::function<void(TTreeNode*)> walk = [&](TTreeNode* n) {
        if (!n->Expanded() || IsPlaceholder(n)) return;
        out.push_back(path(n));
        for (int i = 0; i < n->Count(); ++i) walk(n->Item(i));
    };
    for (int i = 0; i < tv->TopCount(); ++i) walk(tv->TopItem(i));
}

} // namespace

// ---- Select Lookup Column -------------------------------------------------------------------

QV_IMPLEMENT_CLASS(TfmSelColumn);
void TfmSelColumn::DefineProps(TClassBuilder<TfmSelColumn>&) {}

TfmSelColumn::TfmSelColumn(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSelColumn");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(640);
    SetClientHeight(440);
    TV = NewControl<TTreeView>(this, this, L"TV", 8, 8, 300, 380);
    TV->FSelectionAlwaysVisible = true;
    TV->SetImages(DbTreeImageList()); // the object pictures the explorer shows
    splitter = NewControl<TSplitterEx>(this, this, L"splitter", 310, 8, 4, 380);
    splitter->SetAlign(alNone);
    pnlTab = NewControl<TPanel>(this, this, L"pnlTab", 316, 8, 316, 380, L"Select object in tree view");
    pnlTab->FBevelOuter = bvLowered;
    btnPreview = NewControl<TButton>(this, this, L"btnPreview", 8, 404, 90, 25, L"Preview >>");
    btnOk = NewControl<TButton>(this, this, L"btnOk", 466, 404, 80, 25, L"OK");
    btnOk->SetDefault(true);
    btnOk->FModalResult = mrOk;
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 552, 404, 80, 25, L"Cancel");
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    TV->OnExpanding = [this](TTreeNode* n) { Expand(n); };
    TV->OnChange = [this](TObject*) {
        UpdateOk();
        if (FPreview) RefreshPreview();
    };
    TV->OnDblClick = [this](TObject*) {
        if (btnOk->Enabled()) btnOk->Click();
    };
    btnPreview->OnClick = [this](TObject*) { SetPreview(!FPreview); };
    OnResize = [this](TObject*) { Layout(); };
    OnClose = [this](TObject*, TCloseAction& a) {
        auto& st = LookupColumnState();
        st.expanded.clear();
        OpenPaths(
            TV, [this](TTreeNode* n) { return NodePath(n); }, st.expanded);
        TTreeNode* sel = TV->Selected();
        if (ModalResult() == mrOk && sel && sel->Count() == 0) colName = NodePath(sel);
        if (tabPan) {
            DestroyPaneWindow(tabPan);
            tabPan = nullptr;
        }
        st.preview = FPreview;
        if (FPreview) st.treeWidth = TV->Width();
        CloseForm(a);
        a = caHide; // the caller reads the choice, then frees the form
    };
    InitForm(&gSelColumn, L"Select Lookup Column", bfSaveState);
    SetPreview(false);
}

TfmSelColumn::~TfmSelColumn() {
    if (gSelColumn == this) gSelColumn = nullptr;
    if (tabPan) DestroyPaneWindow(tabPan);
}

void TfmSelColumn::Layout() {
    const int w = ClientWidth(), h = ClientHeight();
    const int treeH = std::max(50, h - 52);
    if (FPreview) {
        int tw = TV->Width();
        tw = std::clamp(tw, 100, std::max(100, w - 130));
        TV->SetBounds(8, 8, tw, treeH);
        splitter->SetBounds(8 + tw, 8, 4, treeH);
        pnlTab->SetBounds(12 + tw, 8, std::max(50, w - tw - 20), treeH);
        if (tabPan) {
            tabPan->site->SetBounds(0, 0, pnlTab->ClientWidth(), pnlTab->ClientHeight());
            tabPan->OnResize();
        }
    } else {
        TV->SetBounds(8, 8, std::max(50, w - 16), treeH);
    }
    btnPreview->SetBounds(8, h - 36, 90, 25);
    btnOk->SetBounds(w - 176, h - 36, 80, 25);
    btnCancel->SetBounds(w - 88, h - 36, 80, 25);
}

void TfmSelColumn::SetPreview(bool on) {
    FPreview = on;
    splitter->SetVisible(on);
    pnlTab->SetVisible(on);
    btnPreview->SetCaption(on ? L"Preview <<" : L"Preview >>");
    if (on) {
        const int w = ClientWidth();
        const int remembered = LookupColumnState().treeWidth;
        TV->SetWidth(remembered > 0 ? remembered : w / 2 - 7);
        Layout();
        RefreshPreview();
    } else {
        if (pnlTab->Visible() || tabPan) LookupColumnState().treeWidth = TV->Width();
        if (tabPan) {
            DestroyPaneWindow(tabPan);
            tabPan = nullptr;
        }
        curTbl.clear();
        Layout();
    }
}

void TfmSelColumn::AddObjects(TTreeNode* parent, int arr, TObjSet kinds, bool columns) {
    if (arr < 2 || size_t(arr) >= am->cache->obj.size()) return;
    for (TCacheObject& o : am->cache->obj[size_t(arr)]) {
        if (!o.raw) continue;
        if (o.raw->typ[0] == 'S' && o.raw->typ[1] == ' ') continue;
        const TObjType t = o.OType();
        if (!columns && kinds && !(t < 64 && (kinds & ObjBit(t)))) continue;
        TTreeNode* n = TV->AddChild(parent, o.name());
        n->Data = &o;
        TV->SetNodeImage(n, DbTreeKindImage(t), 0);
        if (!columns && (t == otDatabase || t == otSchema || t == otTable || t == otView || t == otMView))
            TV->AddChild(n, kPlaceholder);
    }
}

void TfmSelColumn::Fill(TAssistManager& m, const std::wstring& select) {
    am = &m;
    colName = select;
    TV->Clear();
    if (!am->InitAssistData(ad)) return;
    TAssistData dbs = ad;
    dbs.qType = qtDatabases;
    const int arr = am->CacheGetData(dbs);
    if (arr < 2 || am->cache->obj[size_t(arr)].empty()) return; // no levels: nothing to restore either
    auto& list = am->cache->obj[size_t(arr)];
    FNoDb = list.size() == 1;
    if (FNoDb) {
        TAssistData sch = ad;
        sch.pobj[1] = &list[0];
        sch.qType = qtSchemas;
        ad.pobj[1] = &list[0];
        AddObjects(nullptr, am->CacheGetData(sch), ObjBit(otSchema), false);
    } else {
        AddObjects(nullptr, arr, ObjBit(otDatabase), false);
    }
    for (const std::wstring& p : LookupColumnState().expanded)
        if (TTreeNode* n = Locate(nullptr, p)) n->Expand();
    if (!colName.empty())
        if (TTreeNode* n = Locate(nullptr, colName)) TV->SetSelected(n);
    if (LookupColumnState().preview) SetPreview(true);
    UpdateOk();
}

void TfmSelColumn::Expand(TTreeNode* node) {
    if (!IsPlaceholder(node)) return;
    TV->Delete(node->Item(0));
    auto* obj = static_cast<TCacheObject*>(node->Data);
    if (!obj) return;
    TAssistData r = ad;
    for (int l = 2; l <= 4; ++l) r.pobj[l] = nullptr;
    const TObjType t = obj->OType();
    if (t == otDatabase) {
        r.pobj[1] = obj;
        r.qType = qtSchemas;
        AddObjects(node, am->CacheGetData(r), ObjBit(otSchema), false);
    } else if (t == otSchema) {
        if (node->Parent()) r.pobj[1] = static_cast<TCacheObject*>(node->Parent()->Data);
        r.pobj[2] = obj;
        r.qType = qtObjects;
        AddObjects(node, am->CacheGetData(r), ObjBit(otTable) | ObjBit(otView) | ObjBit(otMView), false);
    } else {
        TTreeNode* schema = node->Parent();
        if (!schema) return;
        r.pobj[2] = static_cast<TCacheObject*>(schema->Data);
        if (schema->Parent()) r.pobj[1] = static_cast<TCacheObject*>(schema->Parent()->Data);
        r.pobj[3] = obj;
        r.qType = qtColumns;
        AddObjects(node, am->CacheGetData(r), 0, true);
    }
}

TTreeNode* TfmSelColumn::Locate(TTreeNode* start, const std::wstring& path) {
    if (start) {
        if (IsPlaceholder(start)) Expand(start);
    }
    auto [first, rest] = FirstPathPart(path);
    const int n = start ? start->Count() : TV->TopCount();
    for (int i = 0; i < n; ++i) {
        TTreeNode* c = start ? start->Item(i) : TV->TopItem(i);
        if (!EqualIdentText(c->Text, first)) continue;
        if (rest.empty()) return c;
        c->Expand();
        TTreeNode* deeper = Locate(c, rest);
        return deeper ? deeper : c;
    }
    return start;
}

std::wstring TfmSelColumn::NodePath(TTreeNode* node) const {
    std::wstring p;
    for (TTreeNode* n = node; n; n = n->Parent()) p = n->Text + (p.empty() ? L"" : L"." + p);
    return p;
}

void TfmSelColumn::RefreshPreview() {
    TTreeNode* sel = TV->Selected();
    const int level = LookupTableLevel(FNoDb);
    std::wstring name;
    if (sel && Depth(sel) >= level) {
        TTreeNode* t = sel;
        while (Depth(t) > level) t = t->Parent();
        const TDbType kind = am->dbm ? am->dbm->dbType : ad.dbType;
        for (TTreeNode* n = t; n; n = n->Parent()) name = DelimName(n->Text, kind) + (name.empty() ? L"" : L"." + name);
    }
    if (name == curTbl && tabPan) return;
    curTbl = name;
    if (tabPan) {
        DestroyPaneWindow(tabPan);
        tabPan = nullptr;
    }
    if (!name.empty() && am->dbm) tabPan = ShowTopRows(*am->dbm, name, pnlTab->Handle());
    Layout();
}

void TfmSelColumn::UpdateOk() {
    TTreeNode* sel = TV->Selected();
    btnOk->SetEnabled(sel && sel->Count() == 0 && sel->Text != kPlaceholder && sel->Data);
}

bool SelectLookupColumn(TAssistManager& am, std::wstring& colName) {
    if (gSelColumn) return false;
    auto* f = new TfmSelColumn(nullptr);
    f->Fill(am, colName);
    const int r = f->ShowModal();
    const bool ok = r == mrOk && !f->colName.empty();
    if (ok) colName = f->colName;
    delete f;
    return ok;
}

// ---- Select Library Data Column -------------------------------------------------------------

QV_IMPLEMENT_CLASS(TfmSelLibData);
void TfmSelLibData::DefineProps(TClassBuilder<TfmSelLibData>&) {}

TfmSelLibData::TfmSelLibData(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSelLibData");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(680);
    SetClientHeight(420);
    TV = NewControl<TTreeView>(this, this, L"TV", 8, 8, 200, 360);
    TV->FSelectionAlwaysVisible = true;
    TV->SetImages(DbTreeImageList());
    grdData = NewControl<TDrawGrid>(this, this, L"grdData", 214, 8, 458, 360);
    grdData->FDefaultDrawing = false;
    grdData->SetDefaultRowHeight(18);
    btnOk = NewControl<TButton>(this, this, L"btnOk", 506, 384, 80, 25, L"OK");
    btnOk->SetDefault(true);
    btnOk->FModalResult = mrOk;
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 592, 384, 80, 25, L"Cancel");
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    grdData->OnDrawCell = [this](TObject*, int col, int row, HDC dc, const RECT& r, TGridDrawState st) {
        const bool fixed = st.Contains(gdFixed);
        const COLORREF bg = fixed
                                ? ::GetSysColor(COLOR_BTNFACE)
                                : COLORREF(LibraryCellBackground(row, col == grdData->Col() && row == grdData->Row()));
        HBRUSH b = ::CreateSolidBrush(bg);
        ::FillRect(dc, &r, b);
        ::DeleteObject(b);
        HPEN pen = ::CreatePen(PS_SOLID, 1, fixed ? RGB(255, 255, 255) : RGB(192, 192, 192));
        HGDIOBJ old = ::SelectObject(dc, pen);
        ::MoveToEx(dc, r.left, r.bottom, nullptr);
        ::LineTo(dc, r.right, r.bottom);
        ::LineTo(dc, r.right, r.top - 1);
        ::SelectObject(dc, old);
        ::DeleteObject(pen);
        if (size_t(row) >= rows.size() || size_t(col) >= rows[size_t(row)].size()) return;
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, fixed ? ::GetSysColor(COLOR_BTNTEXT) : COLORREF(kLibraryCellText));
        RECT t{r.left + 2, r.top, r.right - 2, r.bottom};
        ::DrawTextW(dc, rows[size_t(row)][size_t(col)].c_str(), -1, &t,
                    DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    };
    TV->OnExpanding = [this](TTreeNode* n) { Expand(n); };
    TV->OnChange = [this](TObject*) {
        if (TTreeNode* s = TV->Selected(); s && !s->Parent()) Expand(s);
        ShowRows();
        UpdateOk();
    };
    TV->OnDblClick = [this](TObject*) {
        if (btnOk->Visible() && btnOk->Enabled()) btnOk->Click();
    };
    OnResize = [this](TObject*) { Layout(); };
    OnClose = [this](TObject*, TCloseAction& a) {
        auto& st = LibraryColumnState();
        st.expanded.clear();
        for (int i = 0; i < TV->TopCount(); ++i)
            if (TV->TopItem(i)->Expanded()) st.expanded.push_back(TV->TopItem(i)->Text);
        TTreeNode* sel = TV->Selected();
        if (ModalResult() == mrOk && sel && sel->Parent()) colName = sel->Parent()->Text + L"." + sel->Text;
        CloseForm(a);
        a = caHide; // the caller reads the choice, then frees the form
    };
    InitForm(&gSelLibData, L"Select Library Data Column", bfSaveState);
}

TfmSelLibData::~TfmSelLibData() {
    if (gSelLibData == this) gSelLibData = nullptr;
}

void TfmSelLibData::Layout() {
    const int w = ClientWidth(), h = ClientHeight();
    TV->SetBounds(8, 8, 200, std::max(50, h - 52));
    grdData->SetBounds(214, 8, std::max(50, w - 222), std::max(50, h - 52));
    btnOk->SetBounds(w - 176, h - 36, 80, 25);
    btnCancel->SetBounds(w - 88, h - 36, 80, 25);
}

void TfmSelLibData::Fill(const std::wstring& select) {
    colName = select;
    TV->Clear();
    for (const std::wstring& name : TSampleTables::Instance().TableNames()) {
        TTreeNode* n = TV->AddChild(nullptr, name);
        TV->SetNodeImage(n, DbTreeKindImage(otTable), 0);
        TV->AddChild(n, kPlaceholder);
    }
    for (const std::wstring& e : LibraryColumnState().expanded)
        for (int i = 0; i < TV->TopCount(); ++i)
            if (EqualIdentText(TV->TopItem(i)->Text, e)) TV->TopItem(i)->Expand();
    const auto [table, column] = LibraryChoiceParts(select);
    TTreeNode* chosen = nullptr;
    for (int i = 0; i < TV->TopCount() && !chosen; ++i) {
        TTreeNode* t = TV->TopItem(i);
        if (!EqualIdentText(t->Text, table)) continue;
        t->Expand();
        Expand(t);
        chosen = t;
        for (int k = 0; k < t->Count(); ++k)
            if (!column.empty() && EqualIdentText(t->Item(k)->Text, column)) chosen = t->Item(k);
    }
    if (chosen) TV->SetSelected(chosen);
    ShowRows();
    UpdateOk();
}

void TfmSelLibData::Expand(TTreeNode* node) {
    if (!IsPlaceholder(node)) return;
    TV->Delete(node->Item(0));
    try {
        const TSampleTable& t = TSampleTables::Instance().GetTable(node->Text);
        for (const std::wstring& c : t.Columns()) TV->SetNodeImage(TV->AddChild(node, c), DbTreeKindImage(otLast), 0);
    } catch (const std::exception&) {
        // seam-check: allow empty-catch — a file that cannot be read is a table without columns.
    }
}

void TfmSelLibData::ShowRows() {
    TTreeNode* sel = TV->Selected();
    TTreeNode* table = sel && sel->Parent() ? sel->Parent() : sel;
    rows.clear();
    if (table) {
        try {
            rows = LibraryGridRows(TSampleTables::Instance().GetTable(table->Text));
        } catch (const std::exception&) {
            rows.clear();
        }
    }
    if (rows.empty()) {
        grdData->SetColCount(2);
        grdData->SetRowCount(2);
        grdData->Invalidate();
        return;
    }
    size_t cols = 0;
    for (auto& r : rows) cols = std::max(cols, r.size());
    grdData->SetColCount(int(std::max<size_t>(cols, 2)));
    grdData->SetRowCount(int(std::max<size_t>(rows.size(), 2)));
    grdData->SetFixedCols(1);
    grdData->SetFixedRows(1);
    // Each column as wide as its widest text plus 5 pixels.
    HDC dc = ::GetDC(grdData->Handle());
    HGDIOBJ old = ::SelectObject(dc, grdData->Font()->Handle());
    for (size_t c = 0; c < cols; ++c) {
        int w = 20;
        for (auto& r : rows) {
            if (c >= r.size()) continue;
            SIZE s{};
            ::GetTextExtentPoint32W(dc, r[c].c_str(), int(r[c].size()), &s);
            w = std::max(w, int(s.cx) + 5);
        }
        grdData->SetColWidth(int(c), std::min(w, 400));
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(grdData->Handle(), dc);
    // The chosen column is the current one, scrolled into view.
    if (sel && sel->Parent())
        for (size_t c = 1; c < rows[0].size(); ++c)
            if (EqualIdentText(rows[0][c], sel->Text)) {
                grdData->FocusCell(int(c), 1);
                break;
            }
    grdData->Invalidate();
}

void TfmSelLibData::UpdateOk() {
    TTreeNode* sel = TV->Selected();
    btnOk->SetEnabled(sel && sel->Parent() && sel->Text != kPlaceholder);
}

bool SelectLibDataColumn(std::wstring& colName, bool browseOnly) {
    if (gSelLibData) return false;
    auto* f = new TfmSelLibData(nullptr);
    if (browseOnly) {
        f->btnOk->Hide();
        f->btnCancel->SetCaption(L"OK");
    }
    f->Fill(colName);
    const int r = f->ShowModal();
    const bool ok = !browseOnly && r == mrOk && !f->colName.empty();
    if (ok) colName = f->colName;
    delete f;
    return ok;
}

} // namespace qv

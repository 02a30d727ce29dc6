/*
 * Shows row counts of tables in a modeless window whose grid is an ordinary result pane.
 * ShowRowCounts finds the open form or makes one, sets caption and info line, and lets SetTables
 * replace the pane with one over a fresh count table. Layout must run after each such replacement,
 * because it also gives the pane its size.
 */
#include "exec/results/win/RowCountForm.h"

#include "db/TableData.h"
#include "exec/results/RowCounts.h"
#include "exec/results/win/TablePan.h"
#include "foundation/MyList.h"
#include "ui/win/DockPan.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {
// InitForm gets the address of this pointer, and OpenRowCounts reads it to find the form; null
// means that a new one has to be made.
TBaseForm* gCountRows = nullptr;
constexpr int kMargin = 8, kInfoHeight = 18, kButtonW = 75, kButtonH = 25;
} // namespace

QV_IMPLEMENT_CLASS(TfmCountRows);
void TfmCountRows::DefineProps(TClassBuilder<TfmCountRows>&) {}

TfmCountRows::TfmCountRows(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmCountRows");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    Constraints().MinWidth = 260;
    Constraints().MinHeight = 200;
    HandleNeeded();
    SetClientWidth(420);
    SetClientHeight(460);
    lblInfo = NewControl<TLabel>(this, this, L"lblInfo", kMargin, kMargin, 300, kInfoHeight);
    lblInfo->FAutoSize = false;
    pnlGrid = NewControl<TPanel>(this, this, L"pnlGrid", 0, 0, 100, 100);
    pnlGrid->FBevelOuter = bvNone;
    pnlGrid->FShowCaption = false;
    btnClose = NewControl<TButton>(this, this, L"btnClose", 0, 0, kButtonW, kButtonH, L"Close");
    btnClose->FCancel = true;
    btnClose->OnClick = [this](TObject*) { Close(); };
    OnResize = [this](TObject*) { Layout(); };
    InitForm(&gCountRows, L"", bfSaveState);
    OnClose = [this](TObject*, TCloseAction& a) { CloseForm(a); };
    Layout();
}

// The pane goes first, while the panel that hosts its window still exists.
TfmCountRows::~TfmCountRows() { FreeGrid(); }

// Resets the pointer because Layout, which can run on a resize at any time, uses tabPan whenever
// it is not null.
void TfmCountRows::FreeGrid() {
    if (tabPan) DestroyPaneWindow(tabPan);
    tabPan = nullptr;
}

void TfmCountRows::Layout() {
    const int w = ClientWidth(), h = ClientHeight();
    lblInfo->SetBounds(kMargin, kMargin, std::max(0, w - 2 * kMargin), kInfoHeight);
    // With a client height of 460 the grid runs from 30 (8 + 18 + 4) to 419 (460 - 25 - 16), so it
    // is 389 high. The max calls below keep a very small window from producing negative sizes.
    const int gridTop = kMargin + kInfoHeight + 4, gridBottom = h - kButtonH - 2 * kMargin;
    pnlGrid->SetBounds(kMargin, gridTop, std::max(0, w - 2 * kMargin), std::max(0, gridBottom - gridTop));
    btnClose->SetBounds(w - kMargin - kButtonW, h - kMargin - kButtonH, kButtonW, kButtonH);
    if (tabPan) {
        tabPan->site->SetBounds(0, 0, pnlGrid->ClientWidth(), pnlGrid->ClientHeight());
        tabPan->OnResize();
    }
}

void TfmCountRows::SetTables(TDBManager* dbm, const TMyStringList& tables) {
    FreeGrid();
    // CreateTablePan returns null when the pane cannot be made; the form then stays open with an
    // empty panel.
    tabPan = CreateTablePan(MakeRowCountTable(dbm, tables), pnlGrid->Handle());
    Layout();
}

TfmCountRows* OpenRowCounts() { return static_cast<TfmCountRows*>(gCountRows); }

void ShowRowCounts(TDBManager* dbm, const std::wstring& caption, const std::wstring& info,
                   const TMyStringList& tables) {
    auto* f = OpenRowCounts();
    if (!f) f = new TfmCountRows(nullptr);
    f->SetCaption(caption);
    f->lblInfo->SetCaption(info);
    f->SetTables(dbm, tables);
    f->Show();
}

} // namespace qv

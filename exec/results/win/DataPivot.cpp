#include "exec/results/win/DataPivot.h"

#include <algorithm>

#include "db/TableData.h"
#include "exec/results/win/TablePan.h"
#include "foundation/Global.h"
#include "foundation/PtrRegistry.h"
#include "foundation/win/LogUnitWin.h"
#include "ui/win/SplitterEx.h"

namespace qv {

namespace {
constexpr int kTopHeight = 30, kSplitterWidth = 5;

TColor ColorOfWindow(HWND w) {
    if (TWinControl* c = w ? TWinControl::FindControl(w) : nullptr) return c->Color();
    return clBtnFace;
}
} // namespace

void (*TfrmDataPivot::openManual)(const std::wstring& file) = [](const std::wstring& file) {
    ShellExec(nullptr, file, L"");
};

QV_IMPLEMENT_CLASS(TfrmDataPivot);
void TfrmDataPivot::DefineProps(TClassBuilder<TfrmDataPivot>&) {}

TfrmDataPivot::TfrmDataPivot(HWND host, TTableData* table)
    : TForm(nullptr), FData(table), fcxUserDataSet(table), host_(host) {
    SetName(L"frmDataPivot");
    FParentWindow = host;
    SetBorderStyle(bsNone);
    FVisible = true;
    RECT rc{};
    ::GetClientRect(host, &rc);
    SetBounds(0, 0, rc.right, rc.bottom);
    SetColor(ColorOfWindow(::GetParent(host)));
    HandleNeeded();

    pnlTop = NewControl<TPanel>(this, this, L"pnlTop", 0, 0, rc.right, kTopHeight);
    pnlTop->FBevelOuter = bvNone;
    pnlTop->FShowCaption = false;
    pnlTop->SetColor(Color());
    int x = 4;
    auto button = [&](const wchar_t* name, const wchar_t* caption, int w, const wchar_t* hint,
                      std::function<void()> run) {
        auto* b = NewControl<TButton>(this, pnlTop, name, x, 3, w, 24, caption);
        b->SetHint(hint);
        b->SetShowHint(true);
        b->OnClick = [run](TObject*) { run(); };
        x += w + 4;
        return b;
    };
    btnReturn = button(L"btnReturn", L"Data-grid View", 110, L"Data-grid View", [this] { ReturnToGrid(); });
    spHelp = button(L"spHelp", L"?", 26, L"Help", [this] { OpenHelp(); });
    SpeedButton1 = button(L"SpeedButton1", L"Report/PDF...", 100, L"Report/PDF...", [this] { RequestReport(); });
    x += 12;
    tbEditChart = button(L"tbEditChart", L"Chart Visual Properties...", 160, L"Chart Visual Properties",
                         [this] { Chart->EditProperties(cpChart); });

    // The cube reads every row once, through the view's data set.
    fcxCube.Activate(fcxUserDataSet);
    fcxSlice = std::make_unique<TPivotSlice>(fcxCube);
    SuggestSlice(*fcxSlice);
    fcxSlice->Build();

    fcxSliceGrid = NewControl<TPivotGridCtrl>(this, this, L"fcxSliceGrid", 0, kTopHeight, 100, 100);
    fcxSliceGrid->style.headerFill = Color() < 0 ? TColor(::GetSysColor(Color() & 0xFF)) : Color();
    fcxSliceGrid->style.statusFill = fcxSliceGrid->style.headerFill;
    fcxSliceGrid->style.shadowColor = TColor(::GetSysColor(COLOR_BTNSHADOW));
    fcxSliceGrid->slice = fcxSlice.get();
    fcxSliceGrid->Rebuild();
    Chart = NewControl<TPivotChartCtrl>(this, this, L"Chart", 0, kTopHeight, 100, 100);
    Chart->slice = fcxSlice.get();
    fcxSliceGrid->OnSliceChanged = [this] { Chart->Invalidate(); };
    fcxSliceGrid->OnResize = [this](TObject*) {
        // the splitter sized the grid: the chart takes the rest
        if (laying_) return;
        RECT g{};
        ::GetWindowRect(fcxSliceGrid->Handle(), &g);
        gridWidth_ = g.right - g.left;
        Layout();
    };
    // The buttons on top, the grid on the left and the chart in the rest, the splitter between
    // them resizing the grid (the grid's share is the splitter's only while the layout is not
    // placing it).
    laying_ = true;
    pnlTop->SetAlign(alTop);
    fcxSliceGrid->SetAlign(alLeft);
    Splitter = NewControl<TSplitterEx>(this, this, L"Splitter", 100, kTopHeight, kSplitterWidth, 100);
    Splitter->FMinSize = 60;
    Chart->SetAlign(alClient);
    laying_ = false;
    OnResize = [this](TObject*) { Layout(); };
    Layout();
}

TfrmDataPivot::~TfrmDataPivot() { DropCookiesOf(fcxSliceGrid); }

void TfrmDataPivot::CreateParams(TCreateParams& p) {
    TForm::CreateParams(p);
    p.Style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE;
    p.ExStyle = WS_EX_CONTROLPARENT;
}

void TfrmDataPivot::Layout() {
    if (!fcxSliceGrid || !Chart || laying_) return;
    laying_ = true;
    // The alignment places everything; the grid keeps its share, at least 60 pixels of it and
    // of the chart.
    const int w = ClientWidth();
    int gw = gridWidth_ < 0 ? w * 3 / 5 : gridWidth_;
    gw = std::clamp(gw, std::min(60, w), std::max(0, w - kSplitterWidth - 60));
    if (fcxSliceGrid->Width() != gw) fcxSliceGrid->SetWidth(gw);
    laying_ = false;
}

void TfrmDataPivot::FillHost() {
    RECT rc{};
    ::GetClientRect(host_, &rc);
    SetBounds(0, 0, rc.right, rc.bottom);
    Layout();
}

void TfrmDataPivot::RequestReport() {
    // The grid travels as a cookie: the pane acts only on a live one of this process.
    const TCookie c = IssueCookie(fcxSliceGrid, TPtrKind::PivotGrid);
    ::SendMessageW(host_, WM_APP_PIVOTREPORT, WPARAM(c), 0);
    DropCookie(c);
}

void TfrmDataPivot::ReturnToGrid() {
    Hide();
    ::InvalidateRect(host_, nullptr, TRUE);
}

void TfrmDataPivot::OpenHelp() { openManual(GetAppDir() + L"Quorvane.pdf"); }

TfrmDataPivot* CreateDataPivot(HWND host, TTableData* table) {
    auto* f = new TfrmDataPivot(host, table);
    f->FillHost();
    f->Show();
    return f;
}

} // namespace qv

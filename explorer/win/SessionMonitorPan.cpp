// The session monitor pane over explorer/SessionMonitor and the results grid.
#include "explorer/win/SessionMonitorPan.h"

#include <algorithm>

#include "assist/cache/AssistUnit.h"
#include "db/TableData.h"
#include "exec/results/TableSel.h"
#include "exec/results/win/TablePan.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "ui/win/DockPan.h"
#include "ui/win/SmallWnd.h"

namespace qv {

namespace {

constexpr int kTopBar = 30;
constexpr TColor kBlockedColor = TColor(13353215); // RGB 255, 192, 203
constexpr TColor kOwnSessionText = TColor(0xC0C0C0);

} // namespace

// The error text in the grid's place: red, word-wrapped, centred where it fits, an error icon
// at its left.
class TSessionErrorView : public TSmallWnd {
public:
    explicit TSessionErrorView(HWND parent) : TSmallWnd(L"TSessionErrorView") {
        WNDCLASSEXW wc{sizeof(wc)};
        wc.lpszClassName = L"TqvSessionMonitorError";
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
        CreateWnd(wc, 0, WS_CHILD, 0, 0, 10, 10, parent);
    }
    ~TSessionErrorView() override { DestroyWnd(); }
    std::wstring text;

protected:
    void Paint(HDC dc) override {
        RECT rc{};
        ::GetClientRect(wnd, &rc);
        ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
        const int iconW = ::GetSystemMetrics(SM_CXICON);
        RECT tr{rc.left + iconW + 16, rc.top + 8, rc.right - 8, rc.bottom - 8};
        HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
        RECT measure = tr;
        ::DrawTextW(dc, text.c_str(), -1, &measure, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
        const int th = measure.bottom - measure.top, tw = measure.right - measure.left;
        if (th < tr.bottom - tr.top) tr.top += (tr.bottom - tr.top - th) / 2;
        if (tw + 20 < tr.right - tr.left) tr.left += (tr.right - tr.left - tw) / 2;
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(255, 0, 0));
        ::DrawTextW(dc, text.c_str(), -1, &tr, DT_WORDBREAK | DT_NOPREFIX);
        ::DrawIconEx(dc, tr.left - iconW - 8, (rc.bottom - iconW) / 2, ::LoadIconW(nullptr, IDI_ERROR), iconW, iconW, 0,
                     nullptr, DI_NORMAL);
        ::SelectObject(dc, old);
    }
};

QV_IMPLEMENT_CLASS(TfrmSessionMonitor);
void TfrmSessionMonitor::DefineProps(TClassBuilder<TfrmSessionMonitor>&) {}

TfrmSessionMonitor::TfrmSessionMonitor(HWND parent) : TPanel(nullptr) {
    FParentWindow = parent;
    FBevelOuter = bvNone;
    FShowCaption = false;
    SetName(L"frmSessionMonitor");
    HandleNeeded();
    pnlTop = NewControl<TPanel>(this, this, L"pnlTop", 0, 0, 600, kTopBar);
    pnlTop->FBevelOuter = bvNone;
    pnlTop->FShowCaption = false;
    NewControl<TLabel>(this, pnlTop, L"lblShow", 6, 8, 36, 17, L"Show:");
    cbShowType = NewControl<TComboBox>(this, pnlTop, L"cbShowType", 44, 4, 130, 21);
    cbShowType->SetStyle(csDropDownList);
    cbShowType->Items()->Add(L"All sessions");
    cbShowType->Items()->Add(L"Running sessions");
    cbShowType->SetItemIndex(0);
    NewControl<TLabel>(this, pnlTop, L"lblRefresh", 186, 8, 74, 17, L"Auto-refresh:");
    cbRefreshType = NewControl<TComboBox>(this, pnlTop, L"cbRefreshType", 262, 4, 130, 21);
    cbRefreshType->SetStyle(csDropDownList);
    for (const wchar_t* s : {L"Don't refresh", L"Every minute", L"Every 5 minutes", L"Every 10 minutes"})
        cbRefreshType->Items()->Add(s);
    cbRefreshType->SetItemIndex(2);
    btnRefresh = NewControl<TButton>(this, pnlTop, L"btnRefresh", 404, 3, 110, 23, L"Refresh Monitor");
    btnRefresh->FHint = L"Refresh Monitor";
    btnKill = NewControl<TButton>(this, pnlTop, L"btnKill", 520, 3, 90, 23, L"Kill Session");
    btnKill->FHint = L"Kill Session";
    pnlGrid = NewControl<TPanel>(this, this, L"pnlGrid", 0, kTopBar, 600, 300);
    pnlGrid->FBevelOuter = bvNone;
    pnlGrid->FShowCaption = false;
    RefreshTimer = new TTimer(this);
    RefreshTimer->SetEnabled(false);
    RefreshTimer->OnTimer = [this](TObject*) { RefreshMonitor(); };
    cbRefreshType->OnSelect = [this](TObject*) { ApplyRefreshChoice(); };
    cbShowType->OnSelect = [this](TObject*) { RefreshMonitor(); };
    btnRefresh->OnClick = [this](TObject*) { RefreshMonitor(); };
    btnKill->OnClick = [this](TObject*) { KillSelected(); };
    ui.ask = [](const std::wstring& q) { return AskQuestion(q) == mb::IdYes; };
    ui.showError = [](const std::wstring& t) { ShowError(t); };
    errorView_ = std::make_unique<TSessionErrorView>(pnlGrid->Handle());
    btnKill->SetEnabled(false);
}

TfrmSessionMonitor::~TfrmSessionMonitor() {
    RefreshTimer->SetEnabled(false);
    if (pan) DestroyPaneWindow(pan);
    pan = nullptr;
}

void TfrmSessionMonitor::SetMonitor(std::unique_ptr<TSessionMonitor> m) {
    mon = std::move(m);
    ApplyRefreshChoice();
    RefreshMonitor();
}

void TfrmSessionMonitor::ApplyRefreshChoice() {
    const int ms = SessionRefreshMs(cbRefreshType->ItemIndex());
    RefreshTimer->SetEnabled(false);
    if (ms > 0) {
        RefreshTimer->SetInterval(unsigned(ms));
        RefreshTimer->SetEnabled(true);
    }
}

void TfrmSessionMonitor::Layout(int w, int h) {
    SetBounds(0, 0, w, h);
    pnlTop->SetBounds(0, 0, w, kTopBar);
    pnlGrid->SetBounds(0, kTopBar, w, std::max(0, h - kTopBar));
    ::SetWindowPos(errorView_->wnd, nullptr, 0, 0, w, std::max(0, h - kTopBar), SWP_NOZORDER | SWP_NOACTIVATE);
    if (pan) {
        pan->site->SetBounds(0, 0, w, std::max(0, h - kTopBar));
        pan->OnResize();
    }
}

std::vector<int> TfrmSessionMonitor::SelectedRawIds() const {
    std::vector<int> raws;
    if (!pan || !pan->Table() || !pan->tblSel) return raws;
    TTableData& t = *pan->Table();
    for (const TRect& r : pan->tblSel->arr) {
        const int a = std::max(1, std::min(r.top, r.bottom)), b = std::min(t.RowsCnt(), std::max(r.top, r.bottom));
        for (int row = a; row <= b; ++row) raws.push_back(t.RawIdOfRow(row - 1));
    }
    return raws;
}

void TfrmSessionMonitor::UpdateKill() {
    bool can = false;
    if (pan && pan->Table() && mon && mon->roles.sessionIdCol >= 0)
        can = !SelectedSessionIds(*pan->Table(), SelectedRawIds(), mon->roles.sessionIdCol, mon->selfSessRow).empty();
    btnKill->SetEnabled(can);
}

bool TfrmSessionMonitor::RefreshMonitor() {
    if (!mon) return false;
    mon->showType = cbShowType->ItemIndex();
    const bool ok = mon->RefreshMonitor();
    if (ok) {
        std::unique_ptr<TTableData> t = std::move(mon->result);
        const int cols = t->ColsCnt(), rows = t->RowsCnt();
        if (pan) {
            // Kept: the sort columns up to the first that is gone, the selection ranges that fit,
            // the scroll positions.
            const std::vector<TPoint> sort = pan->sortCols;
            const std::vector<TRect> sel = pan->tblSel ? pan->tblSel->arr : std::vector<TRect>{};
            const float sv = pan->GetScroll(stScrollV), sh = pan->GetScroll(stScrollH);
            pan->SetTbl(std::move(t));
            std::vector<TPoint> keep;
            for (const TPoint& s : sort) {
                if (s.x < 1 || s.x > cols) break;
                keep.push_back(s);
            }
            pan->sortCols = keep;
            if (!keep.empty()) pan->Sort();
            if (pan->tblSel) {
                pan->tblSel->DelSel();
                for (const TRect& r : sel)
                    if (std::max(r.left, r.right) <= cols && std::max(r.top, r.bottom) <= rows)
                        pan->tblSel->AddCurSel(r);
            }
            // -1 (no bar) and a position over an empty range (no number) are no place to return to.
            if (sv >= 0 && sv <= 1) pan->SetScroll(stScrollV, sv);
            if (sh >= 0 && sh <= 1) pan->SetScroll(stScrollH, sh);
        } else {
            pan = CreateTablePan(std::move(t), pnlGrid->Handle());
            if (pan) {
                pan->OnSelChanged = [this](TTablePan&) { UpdateKill(); };
                pan->OnDrawCell = [this](TPanNode*, TPaintCanvas& cv, const wchar_t*, bool, int col, int row, bool&) {
                    if (!mon || !pan || !pan->Table() || row < 1 || col < 1 || row > pan->Table()->RowsCnt()) return;
                    TTableData& tb = *pan->Table();
                    if (mon->roles.blockSessCol >= 0 && !tb.GetCell(mon->roles.blockSessCol, row - 1).empty()) {
                        cv.brushColor = kBlockedColor;
                    } else if (tb.RawIdOfRow(row - 1) == mon->selfSessRow && !pan->tblSel->IsPointInSel(col, row)) {
                        cv.fontColor = kOwnSessionText;
                    }
                };
            }
        }
        if (pan) pan->repTitle = L"Session Monitor";
        ::ShowWindow(errorView_->wnd, SW_HIDE);
    } else {
        if (pan) DestroyPaneWindow(pan);
        pan = nullptr;
        errorView_->text = mon->FError;
        ::ShowWindow(errorView_->wnd, SW_SHOW);
        ::InvalidateRect(errorView_->wnd, nullptr, TRUE);
    }
    Layout(ClientWidth(), ClientHeight());
    UpdateKill();
    return ok;
}

void TfrmSessionMonitor::KillSelected() {
    if (!mon || !pan || !pan->Table()) return;
    const auto ids = SelectedSessionIds(*pan->Table(), SelectedRawIds(), mon->roles.sessionIdCol, mon->selfSessRow);
    if (ids.empty()) return;
    bool asked = false, yes = false;
    TSessionMonitorUi once = ui;
    once.ask = [&](const std::wstring& q) {
        asked = true;
        yes = ui.ask && ui.ask(q);
        return yes;
    };
    mon->Kill(ids, once);
    if (asked && yes) RefreshMonitor();
}

TSessionMonitorPan::~TSessionMonitorPan() = default;

std::intptr_t TSessionMonitorPan::OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) {
    if (msg == WM_DESTROY) form.reset();
    return TDockablePan::OnMessage(msg, wPar, lPar, handled);
}

void TSessionMonitorPan::OnResize() {
    TDockablePan::OnResize();
    if (form) form->Layout(PanelWidth(), PanelHeight());
}

TSessionMonitorPan* ShowSessionMonitor(TAssistManager* am, HWND editorWnd) {
    if (!am) return nullptr;
    std::wstring warning, error;
    auto m = TSessionMonitor::Open(*am, warning, error);
    if (!m) {
        if (!warning.empty()) ShowWarning(warning);
        if (!error.empty()) ShowError(error);
        return nullptr;
    }
    try {
        const std::wstring caption = L"Session Monitor (" + am->GetConnName() + L")";
        auto* p = TDockablePan::CreateNew<TSessionMonitorPan>(caption, caption, nullptr, editorWnd, 2, 0, 55);
        p->form = std::make_unique<TfrmSessionMonitor>(p->Window());
        p->form->Layout(p->PanelWidth(), p->PanelHeight());
        p->form->SetMonitor(std::move(m));
        p->OnResize();
        return p;
    } catch (const std::exception& e) {
        LogWrite(L"Session monitor: " + ExceptionText(e));
        return nullptr;
    }
}

} // namespace qv

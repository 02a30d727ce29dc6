#include "ui/vcl/win/PropGrid.h"

#include <algorithm>

namespace qv {

namespace {

constexpr COLORREF kLine = RGB(0xDE, 0xDE, 0xDE);
constexpr COLORREF kGroupCaption = RGB(0x60, 0, 0);
constexpr COLORREF kGrey = RGB(0xC0, 0xC0, 0xC0);

void Line(HDC dc, int x0, int y0, int x1, int y1) {
    ::MoveToEx(dc, x0, y0, nullptr);
    ::LineTo(dc, x1, y1);
}

} // namespace

void TPropGrid::DefineProps(TClassBuilder<TPropGrid>&) {}
QV_IMPLEMENT_CLASS(TPropGrid);

TPropGrid::TPropGrid(TComponent* owner) : TDrawGrid(owner) {
    SetColCount(2);
    SetFixedCols(1);
    SetFixedRows(0);
    SetRowCount(0);
    SetDefaultRowHeight(18);
    FOptions = TGridOptions{goEditing, goAlwaysShowEditor, goThumbTracking};
    FAutoHideScrollBars = true;
}

TPropGrid::~TPropGrid() = default;

void TPropGrid::SetKeyWidth(int w) {
    FKeyWidth = w;
    FFitLeast = 0;
    BoundsChanged();
}

void TPropGrid::FitKeyWidth(int least) {
    FFitLeast = std::max(least, 1);
    BoundsChanged();
}

// The widest caption of the rows shown, with its indentation and the margin the cell keeps.
int TPropGrid::CaptionsWidth() {
    if (!HandleAllocated()) return 0;
    HDC dc = ::GetDC(Handle());
    HGDIOBJ old = ::SelectObject(dc, Font()->Handle());
    int widest = 0;
    for (int i = 0; i < Model.Count(); ++i) {
        if (!Model.Shown(i)) continue;
        const TPropRow& pr = Model.rows[size_t(i)];
        SIZE sz{};
        ::GetTextExtentPoint32W(dc, pr.key.c_str(), int(pr.key.size()), &sz);
        widest = std::max(widest, int(sz.cx) + (pr.level == 0 ? 14 : 22) + 8);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(Handle(), dc);
    return widest;
}

void TPropGrid::BoundsChanged() {
    TDrawGrid::BoundsChanged();
    if (ColCount() < 2) return;
    if (FFitLeast > 0) FKeyWidth = std::max(FFitLeast, std::min(CaptionsWidth(), Width() * 3 / 5));
    // The value column fills what the name column and a vertical scroll bar leave.
    const int client = Width() - ::GetSystemMetrics(SM_CXVSCROLL) - 8;
    SetColWidth(0, FKeyWidth);
    SetColWidth(1, std::max(40, client - FKeyWidth - 2));
}

void TPropGrid::Reload() {
    const int row = Row();
    HideEditor(false);
    SetRowCount(Model.Count());
    for (int i = 0; i < Model.Count(); ++i) {
        const int h = Model.rows[size_t(i)].height;
        SetRowHeight(i, h < 0 ? FDefaultRowHeight : h);
    }
    if (Model.Count() > 0) {
        int to = std::min(std::max(row, 0), Model.Count() - 1);
        while (to < Model.Count() - 1 && !Model.Shown(to)) ++to;
        FocusCell(1, to);
    }
    BoundsChanged();
    if (HandleAllocated()) ::InvalidateRect(Handle(), nullptr, TRUE);
}

TEditStyle TPropGrid::StyleOf(int col, int row) {
    if (col != 1 || row < 0 || row >= Model.Count() || !Model.Shown(row)) return esNone;
    switch (Model.rows[size_t(row)].editor) {
        case peText:
            return esSimple;
        case peReadOnly:
            return esNone;
        case pePickList:
            return esPickList;
        case peFixedList:
        case peYesNo:
            return esPickListReadOnly;
        case peBrowse:
        case peOpens:
            return esEllipsis;
    }
    return esNone;
}

void TPropGrid::GetEditText(int, int row, std::wstring& text) { text = Model.Text(row); }

void TPropGrid::SetEditText(int col, int row, const std::wstring& value) {
    if (col != 1 || row < 0 || row >= Model.Count()) return;
    TPropRow& r = Model.rows[size_t(row)];
    // The "..." rows that open something show what they opened, not typing.
    if (r.editor == peOpens || r.editor == peReadOnly || r.value == value) return;
    r.value = value;
    InvalidateCell(1, row);
    if (OnEdited) OnEdited(row);
}

void TPropGrid::GetPickList(int, int row, std::vector<std::wstring>& items) {
    items.clear();
    if (row < 0 || row >= Model.Count()) return;
    std::vector<TPropPick> picks;
    if (OnPicks) OnPicks(row, picks);
    const std::vector<TPropPick>& use = picks.empty() ? Model.rows[size_t(row)].picks : picks;
    for (const TPropPick& p : use) items.push_back(p.text);
}

void TPropGrid::WndProc(TMessage& m) {
    if ((m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN) && OnKey && Col() == 1 && Row() >= 0 && Row() < Model.Count() &&
        Model.rows[size_t(Row())].keyCell) {
        const unsigned vk = unsigned(m.WParam);
        const bool moves = vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_TAB ||
                           vk == VK_LEFT || vk == VK_RIGHT;
        if (!moves) {
            const unsigned shift = ((::GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0) |
                                   ((::GetKeyState(VK_CONTROL) & 0x8000) ? 2 : 0) |
                                   ((::GetKeyState(VK_MENU) & 0x8000) ? 4 : 0);
            OnKey(Row(), vk, shift);
            InvalidateCell(1, Row());
            m.Result = 0;
            return;
        }
    }
    TDrawGrid::WndProc(m);
}

void TPropGrid::EditButtonClick() {
    if (OnOpen) OnOpen(Row());
}

void TPropGrid::FixedCellClick(int col, int row) {
    // The marker of a row that opens a group works as its button.
    if (col == 0 && row >= 0 && row < Model.Count() && Model.rows[size_t(row)].group && OnOpen) OnOpen(row);
}

void TPropGrid::DefaultDrawCell(HDC dc, int col, int row, const RECT& r, TGridDrawState st) {
    HBRUSH b = ::CreateSolidBrush(ColorToRGB(clWindow));
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
    if (row < 0 || row >= Model.Count()) return;
    const TPropRow& pr = Model.rows[size_t(row)];
    HGDIOBJ oldFont = ::SelectObject(dc, Font()->Handle());
    ::SetBkMode(dc, TRANSPARENT);
    HPEN pen = ::CreatePen(PS_SOLID, 1, kLine);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    const int indent = pr.level == 0 ? 14 : 22;
    if (col == 0) {
        if (pr.group) {
            // The marker: a small box with a plus, or a minus while the group is open.
            const int cy = (r.top + r.bottom) / 2, x = r.left + 2;
            RECT box{x, cy - 4, x + 9, cy + 5};
            HBRUSH frame = ::CreateSolidBrush(RGB(0x80, 0x80, 0x80));
            ::FrameRect(dc, &box, frame);
            ::DeleteObject(frame);
            HPEN sign = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
            HGDIOBJ was = ::SelectObject(dc, sign);
            Line(dc, x + 2, cy, x + 7, cy);
            if (!pr.expanded) Line(dc, x + 4, cy - 2, x + 4, cy + 3);
            ::SelectObject(dc, was);
            ::DeleteObject(sign);
        }
        ::SetTextColor(dc, pr.group ? kGroupCaption : ColorToRGB(clWindowText));
        RECT t{r.left + indent, r.top, r.right - 2, r.bottom};
        ::DrawTextW(dc, pr.key.c_str(), int(pr.key.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        Line(dc, r.right - 1, r.top, r.right - 1, r.bottom);
    } else {
        const bool selected = st.Contains(gdSelected) && Focused();
        if (selected) {
            HBRUSH hb = ::CreateSolidBrush(ColorToRGB(clHighlight));
            ::FillRect(dc, &r, hb);
            ::DeleteObject(hb);
        }
        const bool grey = pr.value.empty() && !pr.deftxt.empty();
        const std::wstring masked = pr.secret && !grey ? std::wstring(pr.value.size(), L'*') : std::wstring();
        const std::wstring& s = grey ? pr.deftxt : pr.secret ? masked : pr.value;
        ::SetTextColor(dc, grey       ? kGrey
                           : selected ? ColorToRGB(TColor(clSystemColor | COLOR_HIGHLIGHTTEXT))
                                      : ColorToRGB(clWindowText));
        RECT t{r.left + 3, r.top, r.right - 3, r.bottom};
        ::DrawTextW(dc, s.c_str(), int(s.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    Line(dc, col == 0 && pr.level ? r.left + 12 : r.left, r.bottom - 1, r.right, r.bottom - 1);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    ::SelectObject(dc, oldFont);
}

} // namespace qv

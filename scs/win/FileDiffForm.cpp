/*
 * Compares two texts and shows them side by side, with tinted rows, marked character runs and a
 * bar that maps the changes over the whole length. Text from files, windows or callers is split
 * into src1 and src2 of a form, and DoCompare turns these into diff. The two memos and the bar
 * keep no copy but read the form's data when they paint. A non-zero gutterW means that a result is
 * shown; rows are then aligned diff rows instead of plain source lines, so gutterW and diff must
 * change together. Scrolling goes through SetTopRow, which keeps both sides in step. The forms
 * built on this base add a modal text compare, a repository compare and a compare of files,
 * windows or script revisions.
 */
#include "scs/win/FileDiffForm.h"

#include <windows.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <chrono>

#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/Global.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/UserFile.h"
#include "module/CmdHost.h"
#include "edit/EditCtrl.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/win/PanWnd.h"
#include "ui/win/RichMenuWin.h"
#include "ui/win/SplitterEx.h"
#include "scs/ScsProject.h"

namespace qv {

namespace {

// The colour tables of four are indexed by a row's or band's TDiffKind, so a change in the order
// of that enum needs the same change here.
constexpr COLORREF kTint[4] = {0, RGB(228, 232, 255), RGB(255, 228, 228), RGB(228, 255, 228)};
// Painted over the row tint of a modified row, under the character runs that differ.
constexpr COLORREF kMarkTint = RGB(187, 255, 187);
constexpr COLORREF kNumber[4] = {RGB(0, 0, 0), RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 128, 0)};
constexpr COLORREF kBand[4] = {0, RGB(202, 210, 255), RGB(255, 213, 213), RGB(179, 255, 179)};
constexpr int kTextMargin = 2;
constexpr int kBarWidth = 12; // the change bar
constexpr int kGap = 4;       // between the two sides

// Set while the modal text compare exists; ShowTextDiff refuses to open a second one.
TfmTextDiff* gTextDiff = nullptr;
// The current file compare. ShowFileDiff and ShowScriptRevisions close it before they put a new
// form here.
TfmFileDiff* gFileDiff = nullptr;
// Several repository compares may be open at once. The pointers do not own the forms: the
// constructor adds one and the destructor takes it out.
std::vector<TfmSCSRepFileDiff*> gRepDiffs;

void Fill(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = ::CreateSolidBrush(c);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
}

// A line with its tabs expanded to stops of 4, as it is drawn.
std::wstring Expanded(const std::wstring& s) {
    std::wstring r;
    r.reserve(s.size());
    for (wchar_t c : s) {
        // The spaces depend on the length reached so far: in "ab", tab, "c" the tab finds 2
        // characters, adds 4 - 2 = 2 spaces, and c lands in column 4. A tab that already sits on a
        // stop adds a full 4.
        if (c == L'\t')
            r.append(4 - r.size() % 4, L' ');
        else
            r.push_back(c);
    }
    return r;
}

} // namespace

// ---- TDiffMemo

QV_IMPLEMENT_CLASS(TDiffMemo);
void TDiffMemo::DefineProps(TClassBuilder<TDiffMemo>&) {}

void TDiffMemo::CreateParams(TCreateParams& p) {
    TCustomControl::CreateParams(p);
    // Read-only, as the shared edit menu reads it: it offers Copy and Select All only.
    p.Style |= WS_VSCROLL | WS_HSCROLL | ES_READONLY;
    p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TDiffMemo::CreateWnd() {
    TCustomControl::CreateWnd();
    // The menu is attached to the window handle, so the base class has to create the window first.
    // The menu then works through the EM_ and WM_ messages answered in WndProc.
    AttachRichMenu(Handle(), true);
}

// Reads form without testing it, so callers check form first.
const std::vector<std::wstring>& TDiffMemo::Lines() const { return side ? form->src2 : form->src1; }

// With a result this counts aligned rows, including those that have no line on this side; without
// one it counts the side's own source lines.
int TDiffMemo::RowCount() const {
    if (!form) return 0;
    return form->gutterW ? int(form->diff.rows.size()) : int(Lines().size());
}

// Left edge of unscrolled text. Paint computes the same value for itself, and PosAt relies on the
// two being equal to find the clicked character. With a gutterW of 30 the text starts at 30 + 5 +
// 2 = 37.
int TDiffMemo::TextX() const { return (form && form->gutterW ? form->gutterW + 5 : 0) + kTextMargin; }

std::wstring TDiffMemo::SelectedText() const {
    if (!form) return {};
    // Without a result the null diff makes the selection's rows count as source lines, just as
    // RowCount does.
    return DiffSelectedText(Lines(), form->gutterW ? &form->diff : nullptr, side, selAnchor, selCaret);
}

void TDiffMemo::SelectAll() {
    const int rows = RowCount();
    selAnchor = {};
    // The column is simply larger than a line can be long; PaintSelection cuts it to the length of
    // the last row's line.
    selCaret = {std::max(0, rows - 1), 1 << 30};
    if (rows == 0) selCaret = {};
    Invalidate();
}

void TDiffMemo::ClearSelection() {
    selAnchor = selCaret = {};
    selecting = false;
    // A selection may be reset before the window exists, and then there is nothing to repaint.
    if (HandleAllocated()) Invalidate();
}

bool TDiffMemo::CopySelection() const {
    // With nothing selected the clipboard keeps what it had.
    if (!HasSelection()) return false;
    return CopyTextToClipboard(SelectedText());
}

// Turns a point in the client area into a row and a character index, for mouse selection. Points
// outside the rows are pulled to the first or last row.
TDiffPos TDiffMemo::PosAt(int x, int y) {
    TDiffPos p;
    const int rows = RowCount();
    // A negative y needs its own case because integer division rounds toward zero: -5 / lineH
    // would give 0 and stay on topRow, while -1 reaches the row above it.
    p.row = std::clamp(topRow + (y < 0 ? -1 : y / TfmFileDiffBase::lineH), 0, std::max(0, rows - 1));
    const std::wstring* line =
        form ? DiffRowLine(Lines(), form->gutterW ? &form->diff : nullptr, side, p.row) : nullptr;
    // A row without a line on this side still gives a valid position, with the column left at its
    // default.
    if (!line) return p;
    HDC dc = ::GetDC(Handle());
    // The width must be measured in the memo's font, as a fresh DC has the system font selected.
    HGDIOBJ old = ::SelectObject(dc, Font()->Handle());
    const int cw = CharWidth(dc);
    ::SelectObject(dc, old);
    ::ReleaseDC(Handle(), dc);
    // Scrolling is added back before the division. With TextX 37, scrollX 0 and characters 7 wide,
    // x = 60 gives 23 / 7 = column 3; a point left of the text gives 0.
    const int column = std::max(0, x - TextX() + scrollX) / cw;
    // The column counts cells with tabs expanded, while a TDiffPos holds an index into the raw
    // line, so it has to be mapped back.
    p.col = CharAtColumn(*line, column);
    return p;
}

// Paints the selected part of one row over text that is already drawn. It fills the highlight and
// draws the whole line again, clipped to it, so the glyphs fall exactly on those beneath.
void TDiffMemo::PaintSelection(HDC dc, const RECT& client, int row, int y, const std::wstring& line, int textX) {
    TDiffPos a = selAnchor, b = selCaret;
    // A drag upward leaves the caret before the anchor; the code below needs a to come first.
    if (b < a) std::swap(a, b);
    if (row < a.row || row > b.row || !HasSelection()) return;
    // A selection from row 3, character 4 to row 5, character 2 takes row 3 from 4 to its end, row
    // 4 whole and row 5 up to 2. The cut to the line's length also handles the oversized column
    // set by SelectAll.
    const int from = row == a.row ? std::min(int(line.size()), a.col) : 0;
    const int to = row == b.row ? std::min(int(line.size()), b.col) : int(line.size());
    const int cw = CharWidth(dc);
    int x1 = textX - scrollX + ExpandedColumn(line, from) * cw;
    int x2 = textX - scrollX + ExpandedColumn(line, to) * cw;
    if (row != b.row) x2 += cw; // the line's end is part of the selection
    // When the line is scrolled to the right its start lies under the gutter, and the highlight
    // must not cover the line numbers.
    x1 = std::max(x1, textX - kTextMargin);
    x2 = std::min(x2, int(client.right));
    // This part is scrolled out of view, or the selection takes no character of this row.
    if (x2 <= x1) return;
    const RECT r{x1, y, x2, y + TfmFileDiffBase::lineH};
    Fill(dc, r, ::GetSysColor(COLOR_HIGHLIGHT));
    HRGN clip = ::CreateRectRgnIndirect(&r);
    ::SelectClipRgn(dc, clip);
    const std::wstring text = Expanded(line);
    ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    ::TextOutW(dc, textX - scrollX, y + 1, text.c_str(), int(text.size()));
    ::SelectClipRgn(dc, nullptr);
    ::DeleteObject(clip);
}

// Expects the memo's font to be selected in dc. Columns are computed from this one width, which
// holds for a fixed-pitch font.
int TDiffMemo::CharWidth(HDC dc) {
    SIZE sz{};
    ::GetTextExtentPoint32W(dc, L"0", 1, &sz);
    // At least 1, since callers divide by the result.
    return std::max(1L, sz.cx);
}

int TDiffMemo::VisibleRows() {
    RECT r{};
    if (HandleAllocated()) ::GetClientRect(Handle(), &r);
    // Counts whole rows, so a row cut off at the bottom does not count. The result is at least 1,
    // also before the window exists, so paging moves in any case.
    return std::max(1, int(r.bottom) / TfmFileDiffBase::lineH);
}

// Brings topRow and scrollX back into range and then tells Windows. It has to run whenever the
// lines, the result or the window's size change.
void TDiffMemo::UpdateScrollBars() {
    if (!HandleAllocated() || !form) return;
    const int rows = form->gutterW ? int(form->diff.rows.size()) : int((side ? form->src2 : form->src1).size());
    // With 100 rows and 30 visible the last allowed top row is 70. The range below ends at rows -
    // 1 because Windows counts the maximum as part of it: 99 - 30 + 1 is again 70. Bars that are
    // not needed stay visible but disabled, so the client area keeps its size.
    topRow = std::clamp(topRow, 0, std::max(0, rows - VisibleRows()));
    SCROLLINFO vs{sizeof(vs),
                  SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                  0,
                  std::max(0, rows - 1),
                  UINT(VisibleRows()),
                  topRow,
                  0};
    ::SetScrollInfo(Handle(), SB_VERT, &vs, TRUE);
    std::size_t widest = 0;
    for (const std::wstring& s : side ? form->src2 : form->src1) widest = std::max(widest, s.size());
    HDC dc = ::GetDC(Handle());
    HGDIOBJ old = ::SelectObject(dc, Font()->Handle());
    const int cw = CharWidth(dc);
    ::SelectObject(dc, old);
    ::ReleaseDC(Handle(), dc);
    RECT r{};
    ::GetClientRect(Handle(), &r);
    const int textW = std::max(1, int(r.right) - form->gutterW - 5 - kTextMargin);
    // The 4 extra cells leave some room behind the widest line.
    const int w = int(widest + 4) * cw;
    // Shorter lines or a wider window can make the old offset too large; it then falls back to the
    // new maximum, or to 0 if everything fits.
    scrollX = std::clamp(scrollX, 0, std::max(0, w - textW));
    SCROLLINFO hs{
        sizeof(hs), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, std::max(0, w - 1), UINT(textW), scrollX,
        0};
    ::SetScrollInfo(Handle(), SB_HORZ, &hs, TRUE);
}

// The single way to scroll vertically. Callers may pass a row far out of range, as it is clamped
// here and in UpdateScrollBars.
void TDiffMemo::SetTopRow(int row, bool sync) {
    topRow = std::max(0, row);
    UpdateScrollBars();
    Invalidate();
    // The partner gets the clamped row, and false stops it from calling back here without end. It
    // clamps once more for itself, since without a result the two sides can differ in length.
    if (sync && partner) partner->SetTopRow(topRow, false);
    // The bar frames the visible part, so it has to follow the scrolling.
    if (form) form->pbChanges->Invalidate();
}

// Paints in layers, and their order matters: background and gutter, row tint, marked runs, text,
// selection, and last the frame of the current change, which would otherwise be covered.
void TDiffMemo::Paint(HDC dc, const RECT& client) {
    Fill(dc, client, ::GetSysColor(COLOR_WINDOW));
    if (!form) return;
    const bool result = form->gutterW != 0;
    const int g = form->gutterW;
    const int lineH = TfmFileDiffBase::lineH;
    const std::vector<std::wstring>& lines = side ? form->src2 : form->src1;
    const int rows = result ? int(form->diff.rows.size()) : int(lines.size());
    if (result) {
        Fill(dc, RECT{2, 0, g + 3, client.bottom}, ::GetSysColor(COLOR_BTNFACE));
        Fill(dc, RECT{g + 3, 0, g + 6, client.bottom}, ::GetSysColor(COLOR_WINDOW));
    }
    const int textX = (result ? g + 5 : 0) + kTextMargin;
    // Keeps text that is scrolled to the right out of the gutter. It is selected after the row's
    // number is drawn, as the number lies outside it, and taken off again at the end of the row.
    HRGN textClip = ::CreateRectRgn(textX - kTextMargin, 0, client.right, client.bottom);
    ::SetBkMode(dc, TRANSPARENT);
    for (int r = topRow, y = 0; r < rows && y < client.bottom; ++r, y += lineH) {
        const TDiffRow* row = result ? &form->diff.rows[std::size_t(r)] : nullptr;
        // Line numbers start at 1, and 0 stands for a row that has no line on this side; such a
        // row gets no number, tint or text here. Without a result, row r is simply line r + 1.
        const int line = row ? (side ? row->lineR : row->lineL) : r + 1;
        const TDiffKind kind = row ? row->kind : dkSame;
        if (row && line > 0) {
            // The line's number, right-aligned 4 pixels before the gutter's edge.
            const std::wstring num = std::to_wstring(line);
            ::SetTextColor(dc, kNumber[kind]);
            RECT nr{2, y, g + 3 - 4, y + lineH};
            ::DrawTextW(dc, num.c_str(), int(num.size()), &nr, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        ::SelectClipRgn(dc, textClip);
        if (row && line > 0 && kind != dkSame) {
            Fill(dc, RECT{g + 3, y, client.right, y + lineH}, kTint[kind]);
            if (kind == dkModified) {
                const std::wstring& text = lines[std::size_t(line) - 1];
                // Each run's edges measured on the line's own text with the memo's font.
                auto edge = [&](int i) {
                    // The text before the run is measured with its tabs expanded, so the edge
                    // falls where the drawn text has it.
                    const std::wstring head = Expanded(text.substr(0, std::size_t(i)));
                    SIZE sz{};
                    ::GetTextExtentPoint32W(dc, head.c_str(), int(head.size()), &sz);
                    return textX - scrollX + int(sz.cx);
                };
                // The second value of a run is the index just past its last character: a run of 2
                // and 5 marks characters 2, 3 and 4.
                for (const auto& run : MarkRuns(side ? row->marksR : row->marksL)) {
                    int x1 = edge(run.first);
                    const int x2 = edge(run.second);
                    // A run at the start of the line also colours the small margin before the
                    // text.
                    if (run.first == 0) x1 = g + 3;
                    Fill(dc, RECT{std::max(x1, g + 3), y, std::min(int(client.right), x2), y + lineH}, kMarkTint);
                }
            }
        }
        if (line > 0 && std::size_t(line) <= lines.size()) {
            const std::wstring text = Expanded(lines[std::size_t(line) - 1]);
            ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
            ::TextOutW(dc, textX - scrollX, y + 1, text.c_str(), int(text.size()));
            ::SelectClipRgn(dc, nullptr);
            PaintSelection(dc, client, r, y, lines[std::size_t(line) - 1], textX);
        }
        ::SelectClipRgn(dc, nullptr);
    }
    ::DeleteObject(textClip);
    // The current change's frame; its top or bottom edge left out when it runs off the view.
    if (result && form->curDiff >= 0 && std::size_t(form->curDiff) < form->diff.changes.size()) {
        const TDiffChange& c = form->diff.changes[std::size_t(form->curDiff)];
        // A change covers first to last inclusive. With topRow 10, rows 12 to 14 and a height of
        // 16, top is 2 * 16 = 32 and bottom is 5 * 16 - 1 = 79, the last pixel of row 14.
        const int top = (c.first - topRow) * lineH, bottom = (c.last + 1 - topRow) * lineH - 1;
        if (bottom >= 0 && top < client.bottom) {
            HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
            HGDIOBJ old = ::SelectObject(dc, pen);
            const int right = int(client.right) - 1;
            // The sides are cut to the visible part. LineTo leaves out its end point, hence the +
            // 1 in the calls that follow.
            const int t = std::max(top, 0), b = std::min(bottom, int(client.bottom) - 1);
            ::MoveToEx(dc, 3, t, nullptr);
            ::LineTo(dc, 3, b + 1);
            ::MoveToEx(dc, right, t, nullptr);
            ::LineTo(dc, right, b + 1);
            if (top >= 0) {
                ::MoveToEx(dc, 3, top, nullptr);
                ::LineTo(dc, right + 1, top);
            }
            if (bottom < client.bottom) {
                ::MoveToEx(dc, 3, bottom, nullptr);
                ::LineTo(dc, right + 1, bottom);
            }
            ::SelectObject(dc, old);
            ::DeleteObject(pen);
        }
    }
}

// Handles scrolling, mouse selection, dropped files and keys, and answers the edit messages
// through which the shared menu talks to an edit control. Messages left with break go on to the
// base class.
void TDiffMemo::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_SIZE:
            TCustomControl::WndProc(m);
            // A larger window can show more than the old position allows, so the positions are
            // clamped again after the base class has handled the new size.
            UpdateScrollBars();
            return;
        case WM_VSCROLL:
        case WM_HSCROLL: {
            const bool vert = m.Msg == WM_VSCROLL;
            SCROLLINFO si{sizeof(si), SIF_ALL};
            ::GetScrollInfo(Handle(), vert ? SB_VERT : SB_HORZ, &si);
            const int step = vert ? 1 : 20;
            int pos = si.nPos;
            switch (LOWORD(m.WParam)) {
                case SB_LINEUP:
                    pos -= step;
                    break;
                case SB_LINEDOWN:
                    pos += step;
                    break;
                case SB_PAGEUP:
                    pos -= int(si.nPage);
                    break;
                case SB_PAGEDOWN:
                    pos += int(si.nPage);
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    // The message itself carries just 16 bits of the thumb's position; nTrackPos
                    // has all 32, so long texts can be dragged to their end.
                    pos = si.nTrackPos;
                    break;
                case SB_TOP:
                    pos = 0;
                    break;
                case SB_BOTTOM:
                    // Beyond the last allowed position on purpose; it is clamped further on.
                    pos = si.nMax;
                    break;
                default:
                    break;
            }
            if (vert) {
                SetTopRow(pos, true);
            } else {
                // Sideways scrolling belongs to this side alone; the partner keeps its own offset.
                scrollX = std::max(0, pos);
                UpdateScrollBars();
                Invalidate();
            }
            m.Result = 0;
            return;
        }
        case WM_MOUSEWHEEL:
            // One wheel notch away from the user is a delta of 120 and moves the view 3 rows back.
            SetTopRow(topRow - GET_WHEEL_DELTA_WPARAM(m.WParam) / WHEEL_DELTA * 3, true);
            m.Result = 0;
            return;
        case WM_LBUTTONDOWN: {
            ::SetFocus(Handle());
            const TDiffPos p = PosAt(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
            // With Shift held the old anchor stays, so the click extends the selection instead of
            // starting a new one.
            if (!(m.WParam & MK_SHIFT)) selAnchor = p;
            selCaret = p;
            selecting = true;
            ::SetCapture(Handle());
            Invalidate();
            m.Result = 0;
            return;
        }
        case WM_MOUSEMOVE:
            if (selecting && (m.WParam & MK_LBUTTON)) {
                const int y = GET_Y_LPARAM(m.LParam);
                // Past the top or bottom edge the side scrolls along.
                if (y < 0) SetTopRow(topRow - 1, true);
                if (y >= VisibleRows() * TfmFileDiffBase::lineH) SetTopRow(topRow + 1, true);
                // Worked out after the scrolling above, so the caret goes to the row that now lies
                // at the edge.
                const TDiffPos p = PosAt(GET_X_LPARAM(m.LParam), y);
                if (!(p == selCaret)) {
                    selCaret = p;
                    Invalidate();
                }
                m.Result = 0;
                return;
            }
            break;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (selecting) {
                // The flag is cleared before the capture is released, because ReleaseCapture sends
                // WM_CAPTURECHANGED back to this handler, which must then find nothing to do.
                selecting = false;
                if (m.Msg == WM_LBUTTONUP) ::ReleaseCapture();
            }
            break;
        // What the shared edit menu asks and does.
        case EM_GETSEL: {
            // These are not real character offsets: 0 to 1 tells that something is selected, 0 to
            // 0 that nothing is.
            const DWORD end = HasSelection() ? 1 : 0;
            if (m.WParam) *reinterpret_cast<DWORD*>(m.WParam) = 0;
            if (m.LParam) *reinterpret_cast<DWORD*>(m.LParam) = end;
            m.Result = MAKELONG(0, end);
            return;
        }
        case EM_SETSEL:
            // 0 and -1 are the usual way to ask an edit control for its whole text; other ranges
            // just drop the selection.
            if (m.WParam == 0 && static_cast<int>(m.LParam) == -1)
                SelectAll();
            else
                ClearSelection();
            m.Result = 0;
            return;
        case EM_CANUNDO:
            m.Result = 0;
            return;
        case WM_GETTEXTLENGTH:
            m.Result = form ? LRESULT(RowCount()) : 0; // read as "has lines"
            return;
        case WM_COPY:
            CopySelection();
            m.Result = 0;
            return;
        case WM_DROPFILES: {
            auto drop = reinterpret_cast<HDROP>(m.WParam);
            wchar_t name[MAX_PATH + 1] = {};
            // Takes the first file of a drop and ignores the rest. The name has to be read before
            // DragFinish frees the drop data.
            const bool got = ::DragQueryFileW(drop, 0, name, MAX_PATH) > 0;
            ::DragFinish(drop);
            if (got && onDropFile) onDropFile(name);
            m.Result = 0;
            return;
        }
        case WM_GETDLGCODE:
            // Keeps the form's keyboard navigation from taking the arrow keys, which scroll here.
            m.Result = DLGC_WANTARROWS;
            return;
        // The keys move the view, not the selection's caret; except for Ctrl+A the selection is
        // changed with the mouse.
        case WM_KEYDOWN: {
            const int page = VisibleRows();
            const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
            if (ctrl && (m.WParam == 'C' || m.WParam == VK_INSERT)) {
                CopySelection();
                return;
            }
            if (ctrl && m.WParam == 'A') {
                SelectAll();
                return;
            }
            switch (m.WParam) {
                case VK_UP:
                    SetTopRow(topRow - 1, true);
                    return;
                case VK_DOWN:
                    SetTopRow(topRow + 1, true);
                    return;
                case VK_PRIOR:
                    SetTopRow(topRow - page, true);
                    return;
                case VK_NEXT:
                    SetTopRow(topRow + page, true);
                    return;
                case VK_HOME:
                    if (::GetKeyState(VK_CONTROL) < 0) SetTopRow(0, true);
                    return;
                case VK_END:
                    // Far past the last row; SetTopRow brings it back to the last full page.
                    if (::GetKeyState(VK_CONTROL) < 0) SetTopRow(1 << 30, true);
                    return;
                default:
                    break;
            }
            break;
        }
        default:
            break;
    }
    TCustomControl::WndProc(m);
}

// ---- TDiffBar

QV_IMPLEMENT_CLASS(TDiffBar);
void TDiffBar::DefineProps(TClassBuilder<TDiffBar>&) {}

// Draws the changes of the whole result scaled to the bar's height, and on top a red frame for the
// part the memos show. Without a result there is just the empty bar with its border.
void TDiffBar::Paint(HDC dc, const RECT& client) {
    Fill(dc, client, RGB(255, 255, 255));
    HBRUSH border = ::CreateSolidBrush(RGB(192, 192, 192));
    ::FrameRect(dc, &client, border);
    ::DeleteObject(border);
    if (!form || !form->gutterW) return;
    const int h = int(client.bottom);
    for (const TBarBand& b : ChangeBarBands(form->diff, h))
        Fill(dc, RECT{1, b.top, client.right - 1, std::min(b.top + b.height, h - 1)}, kBand[b.kind]);
    RECT mr{};
    ::GetClientRect(form->memoLeft->Handle(), &mr);
    int top = 0, height = 0;
    if (!ChangeBarView(form->diff.rows.size(), form->memoLeft->TopRow(), int(mr.bottom), TfmFileDiffBase::lineH, h, top,
                       height))
        return;
    HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
    const RECT view{0, top, client.right, std::min(top + height, h)};
    ::FrameRect(dc, &view, red);
    ::DeleteObject(red);
}

void TDiffBar::ScrollAt(int y) {
    if (!form || !form->gutterW) return;
    const int row = ChangeBarRow(form->diff.rows.size(), y, Height());
    // Puts the chosen row in the middle of the view: row 200 with 30 visible rows gives a top row
    // of 185. The synchronised call moves the right side too.
    form->memoLeft->SetTopRow(row - form->memoLeft->VisibleRows() / 2, true);
}

void TDiffBar::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_LBUTTONDOWN:
            dragging = true;
            ::SetCapture(Handle());
            ScrollAt(GET_Y_LPARAM(m.LParam));
            m.Result = 0;
            return;
        case WM_MOUSEMOVE:
            if (dragging && (m.WParam & MK_LBUTTON)) ScrollAt(GET_Y_LPARAM(m.LParam));
            m.Result = 0;
            return;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (dragging) {
                // Cleared first for the same reason as in the memo: releasing the capture leads
                // straight back into this case.
                dragging = false;
                if (m.Msg == WM_LBUTTONUP) ::ReleaseCapture();
            }
            m.Result = 0;
            return;
        default:
            break;
    }
    TCustomControl::WndProc(m);
}

// ---- TfmFileDiffBase

QV_IMPLEMENT_CLASS(TfmFileDiffBase);
void TfmFileDiffBase::DefineProps(TClassBuilder<TfmFileDiffBase>&) {}

// Builds what the derived forms share. Their constructors then add controls to pnlTop and
// pnlBottom and call InitForm once these exist. pnlTop stays hidden until a derived form shows it.
TfmFileDiffBase::TfmFileDiffBase(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmFileDiffBase");
    SetPosition(poScreenCenter);
    SetClientWidth(820);
    SetClientHeight(520);
    Constraints().MinWidth = 640;
    Constraints().MinHeight = 200;
    stBar = NewControl<TStatusBar>(this, this, L"stBar", 0, 0, 0, 0);
    stBar->SetPanelWidths({500, 50});
    pnlBottom = NewControl<TPanel>(this, this, L"pnlBottom", 0, 0, 820, 34);
    pnlBottom->SetAlign(alBottom);
    pnlBottom->FBevelOuter = bvNone;
    pnlTop = NewControl<TPanel>(this, this, L"pnlTop", 0, 0, 820, 20);
    pnlTop->SetAlign(alTop);
    pnlTop->FBevelOuter = bvNone;
    pnlTop->SetVisible(false);
    // The two sides and the change bar are placed by LayoutControls: the left side keeps half
    // of the width whatever the form's size.
    pbChanges = NewControl<TDiffBar>(this, this, L"pbChanges", 808, 0, kBarWidth, 400);
    pbChanges->form = this;
    pbChanges->SetAlign(alRight);
    pnlLeft = NewControl<TPanel>(this, this, L"pnlLeft", 0, 0, 400, 400);
    pnlLeft->FBevelOuter = bvNone;
    pnlLeft->SetAlign(alLeft);
    // The product's splitter with its grip, made as such so the base set-up keeps this object.
    Splitter = NewControl<TSplitterEx>(this, this, L"Splitter", 400, 0, kGap, 400);
    Splitter->SetAlign(alLeft);
    // The same 60 pixels that LayoutControls keeps free for either side.
    Splitter->FMinSize = 60;
    pnlRight = NewControl<TPanel>(this, this, L"pnlRight", 404, 0, 400, 400);
    pnlRight->FBevelOuter = bvNone;
    pnlRight->SetAlign(alClient);
    Splitter->OnMoved = [this](TObject*) {
        const int w = std::max(1, ClientWidth() - kBarWidth - kGap);
        // The drag is stored as a share, so later resizing keeps the proportion. With a client
        // width of 820, w is 820 - 12 - 4 = 804, and a left side of 603 gives 0.75.
        leftShare = std::clamp(double(pnlLeft->Width()) / w, 0.05, 0.95);
        LayoutControls();
    };
    memoLeft = NewControl<TDiffMemo>(this, pnlLeft, L"memoLeft", 0, 0, 0, 0);
    memoRight = NewControl<TDiffMemo>(this, pnlRight, L"memoRight", 0, 0, 0, 0);
    for (TDiffMemo* m : {memoLeft, memoRight}) {
        m->SetAlign(alClient);
        m->form = this;
        m->SetParentFont(false);
        // A fixed-pitch font is needed here: hit testing and the selection compute positions as
        // column times one character width.
        m->Font()->SetName(L"Courier New");
        m->Font()->SetHeight(-11);
        m->SetColor(clWindow);
        m->FTabStop = true;
    }
    // Each memo scrolls the other through this link in SetTopRow.
    memoLeft->partner = memoRight;
    memoRight->partner = memoLeft;
    // Makes this memo read src2 and the right-hand line numbers and marks of the diff.
    memoRight->side = 1;
    btnPrev = NewControl<TButton>(this, pnlBottom, L"btnPrev", 6, 5, 75, 24, L"Previous ");
    btnNext = NewControl<TButton>(this, pnlBottom, L"btnNext", 86, 5, 75, 24, L"Next  ");
    btnAbort = NewControl<TButton>(this, pnlBottom, L"btnAbort", 166, 5, 75, 24, L"Abort");
    chbIgnoreCase = NewControl<TCheckBox>(this, pnlBottom, L"chbIgnoreCase", 256, 9, 90, 17, L"Ignore Case");
    chbIgnoreBlanks = NewControl<TCheckBox>(this, pnlBottom, L"chbIgnoreBlanks", 352, 9, 100, 17, L"Ignore Blanks");
    btnPrev->SetEnabled(false);
    btnNext->SetEnabled(false);
    btnAbort->SetEnabled(false);
    btnPrev->OnClick = [this](TObject*) { StepChange(-1); };
    btnNext->OnClick = [this](TObject*) { StepChange(+1); };
    // Just sets the flag. The compare is still running further up the call stack and sees it at
    // its next progress call.
    btnAbort->OnClick = [this](TObject*) { cancel = true; };
    chbIgnoreCase->OnClick = [this](TObject*) { Recompare(); };
    chbIgnoreBlanks->OnClick = [this](TObject*) { Recompare(); };
    OnResize = [this](TObject*) { LayoutControls(); };
    // Closing while a compare runs is refused once and stops the compare.
    OnCloseQuery = [this](TObject*, bool& canClose) {
        if (comparing && !closeRefused) {
            closeRefused = true;
            cancel = true;
            canClose = false;
        }
    };
}

void TfmFileDiffBase::LayoutControls() {
    // The left side keeps its share of the width whatever the form's size.
    const int w = std::max(0, ClientWidth() - kBarWidth - kGap);
    // At a client width of 820 w is 804, and a share of 0.5 gives 402. The bounds leave 60 pixels
    // to either side.
    const int left = std::clamp(int(w * leftShare + 0.5), std::min(w, 60), std::max(0, w - 60));
    // Only the left panel gets a width; Realign then places the splitter and lets the right panel
    // fill the rest.
    if (pnlLeft->Width() != left) pnlLeft->SetWidth(left);
    Realign();
}

void TfmFileDiffBase::WndProc(TMessage& m) { TBaseForm::WndProc(m); }

// Drops the result but keeps src1 and src2, so the memos go back to showing plain lines.
void TfmFileDiffBase::ClearResult() {
    // Reset before the memos are scrolled below, as their row count depends on it.
    gutterW = 0;
    curDiff = -1;
    diff = TTextDiff{};
    stBar->SetPanelText(0, L"");
    stBar->SetPanelText(1, L"");
    for (TDiffMemo* m : {memoLeft, memoRight}) m->ClearSelection();
    btnPrev->SetEnabled(false);
    btnNext->SetEnabled(false);
    for (TDiffMemo* m : {memoLeft, memoRight}) {
        // No synchronising needed, since the loop reaches both sides.
        m->SetTopRow(0, false);
        m->Invalidate();
    }
    pbChanges->Invalidate();
}

// Loads both sides and compares them. An empty file name means that the caller has already put
// that side's lines into list1 or list2. These lists are emptied by the call; src1 and src2 keep
// the lines that are shown.
void TfmFileDiffBase::DoCompare(const std::wstring& f1, const std::wstring& f2, bool showWaitCursor, bool doTrim) {
    // Messages are dispatched during the compare, so a click can lead back here while the first
    // call is still at work.
    if (comparing) return;
    comparing = true;
    cancel = false;
    closeRefused = false;
    btnAbort->SetEnabled(true);
    // The memos may repaint while the compare runs. With 0 they draw plain lines and do not look
    // up rows of the previous diff in the new sources.
    gutterW = 0;
    // One before the first change, so that StepChange(+1) at the end lands on change 0.
    curDiff = -1;
    const auto started = std::chrono::steady_clock::now();
    HCURSOR oldCursor = showWaitCursor ? ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT)) : nullptr;
    TDiffOptions opt;
    opt.ignoreCase = chbIgnoreCase->Checked();
    opt.ignoreBlanks = chbIgnoreBlanks->Checked();
    auto load = [&](const std::wstring& file, std::vector<std::wstring>& list, std::vector<std::wstring>& src) {
        if (!file.empty()) {
            std::wstring text;
            if (LoadFileText(file, text))
                src = SplitTextLines(text);
            else {
                // A file that cannot be read counts as an empty side after the message, and the
                // compare goes on.
                src.clear();
                ShowError(L"Cannot open file \"" + file + L"\".");
            }
        } else {
            src = std::move(list);
        }
        if (doTrim) TrimBlankEdgeLines(src);
        list.clear();
    };
    load(f1, list1, src1);
    load(f2, list2, src2);
    // The character pass lets the window's messages through now and then, so Abort can be clicked.
    int asked = 0;
    diff = CompareTextLines(src1, src2, opt, [this, &asked] {
        // Messages are handled at calls 256, 512 and so on, but the flag is returned at every
        // call. A click on Abort handled at call 256 therefore ends the compare at that same call.
        if (++asked % 256 == 0) {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        return cancel;
    });
    // From here on the memos read aligned rows, so this has to follow the assignment of diff.
    gutterW = DiffGutterWidth(diff.rows.size());
    if (!diff.cancelled) {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        stBar->SetPanelText(0, DiffCountText(diff.changes.size()));
        stBar->SetPanelText(1, MsToDurStr(ms));
    }
    // Selections hold row numbers, and these now mean diff rows instead of source lines.
    for (TDiffMemo* m : {memoLeft, memoRight}) m->ClearSelection();
    for (TDiffMemo* m : {memoLeft, memoRight}) m->SetTopRow(0, false);
    if (!diff.changes.empty()) {
        StepChange(+1);
    } else {
        btnPrev->SetEnabled(false);
        btnNext->SetEnabled(false);
    }
    if (oldCursor) ::SetCursor(oldCursor);
    btnAbort->SetEnabled(false);
    comparing = false;
    memoLeft->Invalidate();
    memoRight->Invalidate();
    pbChanges->Invalidate();
}

// Compares two texts already in memory. If both are empty no compare is run and the form is just
// cleared; a single empty side is compared as usual.
void TfmFileDiffBase::DoCompareText(const std::wstring& txt1, const std::wstring& txt2, bool showWaitCursor) {
    list1 = SplitTextLines(txt1);
    list2 = SplitTextLines(txt2);
    if (list1.empty() && list2.empty()) {
        src1.clear();
        src2.clear();
        ClearResult();
        return;
    }
    // The empty names make DoCompare take the two lists filled above.
    DoCompare(L"", L"", showWaitCursor, false);
}

void TfmFileDiffBase::Recompare() {
    if (comparing) return;
    // The lines on show are compared again without reading the files. They go back into the lists,
    // since DoCompare moves the lists into the sources. Where edge lines were trimmed, src already
    // lacks them, so no second trim is asked for.
    list1 = src1;
    list2 = src2;
    DoCompare(L"", L"", true, false);
}

void TfmFileDiffBase::ScrollToLine(int row) { memoLeft->SetTopRow(row, true); }

// Moves the current change by delta and scrolls it into view. At either end it stays put: with 3
// changes, -1 from change 0 gives 0 again, and the button for that direction is disabled.
void TfmFileDiffBase::StepChange(int delta) {
    const int n = int(diff.changes.size());
    if (n == 0) return;
    curDiff = std::clamp(curDiff + delta, 0, n - 1);
    btnPrev->SetEnabled(curDiff > 0);
    btnNext->SetEnabled(curDiff < n - 1);
    // A little room above the change, so its context shows.
    ScrollToLine(std::max(0, diff.changes[std::size_t(curDiff)].first - 2));
    memoLeft->Invalidate();
    memoRight->Invalidate();
}

// ---- TfmTextDiff

QV_IMPLEMENT_CLASS(TfmTextDiff);
void TfmTextDiff::DefineProps(TClassBuilder<TfmTextDiff>&) {}

// Both buttons end the modal loop through their modal result; ShowTextDiff turns mrOk into true.
TfmTextDiff::TfmTextDiff(TComponent* owner) : TfmFileDiffBase(owner) {
    SetName(L"fmTextDiff");
    pnlTop->SetVisible(true);
    Label1 = NewControl<TLabel>(this, pnlTop, L"Label1", 6, 3, 60, 14, L"Original");
    Label2 = NewControl<TLabel>(this, pnlTop, L"Label2", 420, 3, 60, 14, L"Modified");
    btnOk = NewControl<TButton>(this, pnlBottom, L"btnOk", 650, 5, 75, 24, L"Ok");
    btnOk->SetDefault(true);
    btnOk->FModalResult = mrOk;
    btnCancel = NewControl<TButton>(this, pnlBottom, L"btnCancel", 731, 5, 75, 24, L"Cancel");
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    InitForm(nullptr, L" Quorvane - Text Compare", bfSaveState);
}

TfmTextDiff::~TfmTextDiff() {
    // Also lets ShowTextDiff open a new form after an exception, when the form is deleted there.
    if (gTextDiff == this) gTextDiff = nullptr;
}

void TfmTextDiff::LayoutControls() {
    TfmFileDiffBase::LayoutControls();
    const int w = ClientWidth();
    // The buttons are 75 wide, so 81 leaves 6 pixels to the right edge, and 162 leaves 6 between
    // the two.
    btnCancel->SetLeft(w - 81);
    btnOk->SetLeft(w - 162);
    stBar->SetPanelWidth(0, btnOk->Left() + 2);
    Label2->SetLeft(pnlRight->Left() + 6);
}

TfmTextDiff* OpenTextDiff() { return gTextDiff; }

// Returns true if the user chose Ok, and false at once if such a form is already open. The
// original text goes to the left side although it is the second parameter.
bool ShowTextDiff(const std::wstring& newText, const std::wstring& orgText) {
    if (gTextDiff) return false;
    auto* f = new TfmTextDiff(nullptr);
    gTextDiff = f;
    f->OnClose = nullptr; // freed here once the loop ends
    f->LayoutControls();
    f->DoCompareText(orgText, newText, false);
    int r = mrCancel;
    try {
        r = f->ShowModal();
    } catch (...) {
        // The caught exception is passed on, but the form has to be freed first, as nothing else
        // does it here.
        delete f;
        throw;
    }
    // Has to come before the delete, as it works on the living form.
    f->SaveFormState();
    delete f;
    return r == mrOk;
}

// ---- TfmSCSRepFileDiff

QV_IMPLEMENT_CLASS(TfmSCSRepFileDiff);
void TfmSCSRepFileDiff::DefineProps(TClassBuilder<TfmSCSRepFileDiff>&) {}

TfmSCSRepFileDiff::TfmSCSRepFileDiff(TComponent* owner) : TfmFileDiffBase(owner) {
    SetName(L"fmSCSRepFileDiff");
    pnlTop->SetVisible(true);
    lbLeft = NewControl<TLabel>(this, pnlTop, L"lbLeft", 6, 3, 100, 14, L"Working Copy:");
    lbRight = NewControl<TLabel>(this, pnlTop, L"lbRight", 420, 3, 100, 14, L"Repository:");
    for (TLabel* l : {lbLeft, lbRight}) {
        l->SetParentFont(false);
        l->Font()->FStyle = TFontStyles{fsBold};
        // FStyle is set as a plain field, so the font has to be told about the change by hand.
        l->Font()->Changed();
    }
    // The form sees keys before the focused memo does, so Esc closes it wherever the focus is.
    FKeyPreview = true;
    OnClose = [this](TObject*, TCloseAction& a) { CloseForm(a); };
    OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
        if (key == VK_ESCAPE) Close();
    };
    InitForm(nullptr, L" Quorvane - Text Compare", bfSaveState);
    gRepDiffs.push_back(this);
    // The pointer is read once, so the test and the call use the same project. The destructor
    // undoes this registration.
    if (TSCSProject* prj = SCSProject.load()) prj->AddFrom(this);
}

TfmSCSRepFileDiff::~TfmSCSRepFileDiff() {
    gRepDiffs.erase(std::remove(gRepDiffs.begin(), gRepDiffs.end(), this), gRepDiffs.end());
    if (TSCSProject* prj = SCSProject.load()) prj->RemoveFrom(this);
}

void TfmSCSRepFileDiff::CloseWindow() { Close(); }

void TfmSCSRepFileDiff::LayoutControls() {
    TfmFileDiffBase::LayoutControls();
    const int half = pnlLeft->Width();
    // The labels must fit their captions before they are centred. With a half of 402 and a label
    // 100 wide, the left edge is (402 - 100) / 2 = 151.
    lbLeft->AdjustSize();
    lbRight->AdjustSize();
    lbLeft->SetLeft(std::max(0, (half - lbLeft->Width()) / 2));
    lbRight->SetLeft(pnlRight->Left() + std::max(0, (pnlRight->Width() - lbRight->Width()) / 2));
}

std::vector<TfmSCSRepFileDiff*> OpenRepFileDiffs() { return gRepDiffs; }

// Opens a new compare without waiting for it to be closed. If leftText is given it replaces the
// left file, whose name is then not used. Blank lines at the edges are trimmed on both sides.
TfmSCSRepFileDiff* ShowRepFileDiff(const std::wstring& leftFile, const std::wstring& rightFile,
                                   const std::wstring& ltitle, const std::wstring& rtitle,
                                   const std::wstring* leftText) {
    auto* f = new TfmSCSRepFileDiff(nullptr);
    if (!ltitle.empty()) f->lbLeft->SetCaption(ltitle);
    if (!rtitle.empty()) f->lbRight->SetCaption(rtitle);
    // Shown before the compare starts, so the window and its Abort button are there while it runs.
    f->Show();
    f->LayoutControls();
    if (leftText) f->list1 = SplitTextLines(*leftText);
    f->DoCompare(leftText ? L"" : leftFile, rightFile, true, true);
    return f;
}

// Starts the configured tool and does not wait for it to end. An empty program gives false without
// a trace; a failed start is traced.
bool RunExternalDiffTool(const std::wstring& cmd, const std::wstring& left, const std::wstring& right,
                         const std::wstring& out, const std::wstring& ltitle, const std::wstring& rtitle) {
    const TExternalDiffLaunch l = ExternalDiffCommand(cmd, left, right, out, ltitle, rtitle);
    if (l.program.empty()) return false;
    const auto r = reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", l.program.c_str(), l.params.c_str(),
                                                             nullptr, l.shown ? SW_SHOWNORMAL : SW_HIDE));
    if (r <= 32) Trace(L"The compare tool could not be started: " + l.program + L" " + l.params, 1);
    // ShellExecute reports success with a value above 32; smaller ones are error codes.
    return r > 32;
}

} // namespace qv

namespace qv {

// ---- TfmFileDiff

QV_IMPLEMENT_CLASS(TfmFileDiff);
void TfmFileDiff::DefineProps(TClassBuilder<TfmFileDiff>&) {}

TfmFileDiff::TfmFileDiff(TComponent* owner) : TfmFileDiffBase(owner) {
    SetName(L"fmFileDiff");
    // Just another name for the base form's top panel, made higher to hold the name boxes.
    pnlNames = pnlTop;
    pnlNames->SetHeight(30);
    pnlNames->SetVisible(true);
    cbLeft = NewControl<TComboBox>(this, pnlNames, L"cbLeft", 4, 4, 360, 22);
    sbOpenLeft = NewControl<TButton>(this, pnlNames, L"sbOpenLeft", 368, 4, 26, 22, L"...");
    cbRight = NewControl<TComboBox>(this, pnlNames, L"cbRight", 412, 4, 360, 22);
    sbOpenRight = NewControl<TButton>(this, pnlNames, L"sbOpenRight", 776, 4, 26, 22, L"...");
    for (TComboBox* c : {cbLeft, cbRight}) c->FDropDownCount = 16;
    sbTargetLeft = NewControl<TDiffTarget>(this, pnlNames, L"sbTargetLeft", 0, 4, 24, 22);
    sbTargetRight = NewControl<TDiffTarget>(this, pnlNames, L"sbTargetRight", 0, 4, 24, 22);
    sbTargetLeft->form = sbTargetRight->form = this;
    sbTargetRight->side = 1;
    sbTargetLeft->SetHint(L"Drag onto the window to compare");
    sbTargetRight->SetHint(L"Drag onto the window to compare");
    btnCompare = NewControl<TButton>(this, pnlBottom, L"btnCompare", 650, 5, 75, 24, L"Refresh");
    btnCompare->SetDefault(true);
    btnClose = NewControl<TButton>(this, pnlBottom, L"btnClose", 731, 5, 75, 24, L"Close");
    btnClose->FCancel = true;
    btnCompare->OnClick = [this](TObject*) { Refresh(true); };
    btnClose->OnClick = [this](TObject*) { Close(); };
    cbLeft->OnSelect = [this](TObject*) { LoadSide(0); };
    cbRight->OnSelect = [this](TObject*) { LoadSide(1); };
    // A local lambda copied into both button handlers, so they do not depend on it after the
    // constructor ends; it holds nothing but this.
    auto open = [this](int side) {
        TOpenDialog dlg(nullptr);
        dlg.FFilter = L"SQL files (*.sql;*.ddl)|*.sql;*.ddl|Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
        dlg.FFilterIndex = 3;
        dlg.FOptions = TOpenOptions{ofHideReadOnly, ofEnableSizing, ofPathMustExist, ofFileMustExist};
        if (!dlg.Execute()) return;
        (side ? cbRight : cbLeft)->SetCaption(dlg.FFileName);
        LoadSide(side);
    };
    sbOpenLeft->OnClick = [open](TObject*) { open(0); };
    sbOpenRight->OnClick = [open](TObject*) { open(1); };
    memoLeft->onDropFile = [this](const std::wstring& f) { SideDropped(0, f); };
    memoRight->onDropFile = [this](const std::wstring& f) { SideDropped(1, f); };
    OnClose = [this](TObject*, TCloseAction& a) {
        // In revision mode the boxes list captions of revisions, which must not end up in the list
        // of recent files.
        if (!revisions) MruSave();
        CloseForm(a);
    };
    InitForm(nullptr, L" Quorvane - Text Compare", bfSaveState);
    // Makes Windows send WM_DROPFILES to the memos, which pass the name on through onDropFile.
    for (TDiffMemo* m : {memoLeft, memoRight}) ::DragAcceptFiles(m->Handle(), TRUE);
    MruLoad();
}

TfmFileDiff::~TfmFileDiff() {
    // Tested because a newer form may already have taken this place when an old one is destroyed.
    if (gFileDiff == this) gFileDiff = nullptr;
}

TfmFileDiff* OpenFileDiff() { return gFileDiff; }

void TfmFileDiff::LayoutControls() {
    TfmFileDiffBase::LayoutControls();
    const int half = pnlLeft->Width();
    // Each side: its name, "..." and the drag target.
    const int wl = std::max(60, half - 62), wr = std::max(60, pnlRight->Width() - 58);
    cbLeft->SetBounds(4, 4, wl, 22);
    sbOpenLeft->SetBounds(wl + 6, 4, 26, 22);
    sbTargetLeft->SetBounds(wl + 34, 4, 24, 22);
    cbRight->SetBounds(pnlRight->Left(), 4, wr, 22);
    sbOpenRight->SetBounds(pnlRight->Left() + wr + 2, 4, 26, 22);
    sbTargetRight->SetBounds(pnlRight->Left() + wr + 30, 4, 24, 22);
    btnClose->SetLeft(ClientWidth() - 81);
    btnCompare->SetLeft(ClientWidth() - 162);
    stBar->SetPanelWidth(0, btnCompare->Left() + 2);
}

std::wstring TfmFileDiff::MruFile() { return GetUserVerDir() + L"FileDiff.mru"; }

void TfmFileDiff::MruLoad() {
    std::wstring text;
    if (!LoadFileText(MruFile(), text)) return;
    for (const std::wstring& s : SplitTextLines(text)) {
        if (s.empty()) continue;
        cbLeft->Items()->Add(s);
        cbRight->Items()->Add(s);
    }
    // Refresh puts the left name first and the right name second in the left list, which is the
    // one saved. Items 0 and 1 therefore bring back the last compared pair.
    if (cbLeft->Items()->Count() > 0) cbLeft->SetItemIndex(0);
    if (cbRight->Items()->Count() > 1) cbRight->SetItemIndex(1);
}

void TfmFileDiff::MruSave() {
    // Window references name windows of this run only: they are not kept.
    std::wstring text;
    // The left list is enough, because Refresh enters both names in both lists.
    for (int i = 0; i < cbLeft->Items()->Count(); ++i) {
        const std::wstring s = cbLeft->Items()->Get(i);
        if (!WindowRefHandle(s) && !s.empty()) text += s + L"\r\n";
    }
    // With nothing to keep, the earlier file stays as it is.
    if (text.empty()) return;
    if (const std::wstring error = WriteUserText(MruFile(), text); !error.empty()) Trace(error, 1);
}

// Switches the form to revision mode. Names in the boxes are then looked up in histItems by
// GetFile, and the recent list is neither updated nor saved.
void TfmFileDiff::SetRevisions(std::vector<std::wstring> items) {
    revisions = true;
    histItems = std::move(items);
}

std::wstring TfmFileDiff::GetFile(const std::wstring& name) const {
    return revisions ? RevisionFile(histItems, name) : name;
}

void TfmFileDiff::SideDropped(int side, const std::wstring& file) {
    (side ? cbRight : cbLeft)->SetCaption(file);
    // LoadSide takes the name from the box, so the box has to be set first.
    LoadSide(side);
}

// Reads the source named in one side's box and, once both sides have lines, starts the compare by
// itself. The name is either a window reference or a file; a source that is gone or unreadable
// leaves the side empty.
void TfmFileDiff::LoadSide(int side) {
    HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    // ClearResult sets gutterW to 0 before the other side is loaded, so that nested call skips
    // this block and the recursion stops after one level.
    if (gutterW) {
        // A shown result is dropped; both sides are shown as they are named again.
        ClearResult();
        if (side == 0)
            LoadSide(1);
        else
            LoadSide(0);
    }
    const std::wstring name = (side ? cbRight : cbLeft)->GetText();
    std::vector<std::wstring>& src = side ? src2 : src1;
    src.clear();
    if (const uintptr_t w = WindowRefHandle(name)) {
        if (::IsWindow(reinterpret_cast<HWND>(w))) src = ReadTargetText(w);
    } else if (const std::wstring file = GetFile(name); !file.empty() && IsFile(file)) {
        std::wstring text;
        if (LoadFileText(file, text)) src = SplitTextLines(text);
    }
    for (TDiffMemo* m : {memoLeft, memoRight}) m->SetTopRow(0, false);
    ::SetCursor(old);
    // Not asked for by the user, hence no wait cursor and no message if the two are equal.
    if (!src1.empty() && !src2.empty()) Refresh(false);
}

// Checks both names, updates the recent lists and compares. False means that a name was refused,
// with a message for the first fault found; true does not tell whether the compare was aborted.
bool TfmFileDiff::Refresh(bool byUser) {
    const std::wstring names[2] = {cbLeft->GetText(), cbRight->GetText()};
    // Per side: no name, no such window, no such file.
    static const wchar_t* const faults[2][3] = {
        {L"Please select left-side file or target window for comparison.", L"Cannot find left-side source window.",
         L"Cannot find left-side file."},
        {L"Please select right-side file or target window for comparison.", L"Cannot find right-side source window.",
         L"Cannot find right-side file."}};
    for (int i = 0; i < 2; ++i) {
        const uintptr_t w = WindowRefHandle(names[i]);
        // The value picks the column of the message table. The text naming a window that has since
        // been closed yields a handle, fails IsWindow and gives 1; a plain name is tested as a
        // file.
        const int fault = names[i].empty()                              ? 0
                          : w && !::IsWindow(reinterpret_cast<HWND>(w)) ? 1
                          : !w && !IsFile(GetFile(names[i]))            ? 2
                                                                        : -1;
        if (fault >= 0) {
            ShowError(faults[i][fault]);
            return false;
        }
    }
    if (!revisions) {
        // The other side's name is entered first and the own name after it, so the own one ends on
        // top. Comparing a with b gives a, b on the left and b, a on the right.
        PutComboTextFirst(cbLeft, names[1], false);
        PutComboTextFirst(cbLeft, names[0], true);
        PutComboTextFirst(cbRight, names[0], false);
        PutComboTextFirst(cbRight, names[1], true);
        cbLeft->SetCaption(names[0]);
        cbRight->SetCaption(names[1]);
    }
    std::wstring files[2];
    for (int i = 0; i < 2; ++i) {
        // A window's text goes into the side's list and its file name stays empty, which is how
        // DoCompare knows to use the list.
        if (const uintptr_t w = WindowRefHandle(names[i]))
            (i ? list2 : list1) = ReadTargetText(w);
        else
            files[i] = GetFile(names[i]);
    }
    DoCompare(files[0], files[1], byUser, false);
    // An aborted compare may have no changes yet, which does not mean that the files are equal.
    if (byUser && diff.changes.empty() && !diff.cancelled) ShowInfo(L"Files are equal.");
    return true;
}

// Takes the text straight from the editor if the window belongs to one, otherwise whatever Windows
// returns as the window's text.
std::vector<std::wstring> ReadTargetText(uintptr_t wnd) {
    if (TCmdHost* host = CmdHostOf(wnd))
        if (TEditCtrl* ec = host->Editor()) return SplitTextLines(ec->GetText());
    HWND w = reinterpret_cast<HWND>(wnd);
    const int n = ::GetWindowTextLengthW(w);
    // One character more than the length, for the terminating zero that GetWindowTextW writes. The
    // string is then cut to the count really copied, as the reported length can be larger than the
    // text.
    std::wstring text(std::size_t(std::max(0, n)) + 1, L'\0');
    text.resize(std::size_t(::GetWindowTextW(w, text.data(), n + 1)));
    return SplitTextLines(text);
}

// Builds the text that stands for a window in the name boxes. It takes the nearest non-empty
// caption, starting with the window itself and going up through its parents, and WindowRefHandle
// later gets the handle back from the result.
std::wstring GetWndTitle(uintptr_t wnd) {
    HWND w = reinterpret_cast<HWND>(wnd);
    std::wstring caption;
    for (HWND p = w; p && caption.empty(); p = ::GetParent(p)) {
        wchar_t buf[1025] = {};
        ::GetWindowTextW(p, buf, 1025);
        caption = buf;
        // An editor's own text is no caption: its window's is.
        if (p == w && CmdHostOf(wnd)) caption.clear();
    }
    return WindowRefText(caption, wnd);
}

// The value of other has three meanings: 0 for no second side, 1 to ask the user for a file, and
// anything greater for a window handle. The external tool is used if one is set and trgWnd is an
// editor; otherwise the built-in form opens.
void ShowFileDiff(uintptr_t trgWnd, uintptr_t other, const std::wstring& tool) {
    if (!tool.empty() && CmdHostOf(trgWnd)) {
        // The settings' compare tool: each editor's text in a temporary file of its own.
        auto temp = [](const std::vector<std::wstring>& lines) {
            wchar_t dir[MAX_PATH] = {}, name[MAX_PATH] = {};
            ::GetTempPathW(MAX_PATH, dir);
            // With 0 as the number Windows picks an unused name and creates the file, so the two
            // sides cannot get the same one. An empty result stands for a failure.
            if (!::GetTempFileNameW(dir, L"ddl", 0, name)) return std::wstring();
            std::wstring text;
            for (const std::wstring& l : lines) text += l + L"\r\n";
            return WriteUserText(name, text).empty() ? std::wstring(name) : std::wstring();
        };
        std::wstring right;
        if (other == 1) {
            TOpenDialog dlg(nullptr);
            dlg.FFilter = L"SQL files (*.sql;*.ddl)|*.sql;*.ddl|Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
            dlg.FFilterIndex = 2;
            if (!dlg.Execute()) return;
            right = dlg.FFileName;
        } else if (other) {
            right = temp(ReadTargetText(other));
        }
        const std::wstring left = temp(ReadTargetText(trgWnd));
        RunExternalDiffTool(tool, left, right, L"", other == 0 ? L"Editor" : L"Code", other > 1 ? L"Editor" : L"");
        return;
    }
    // Closing comes first because the old form saves its recent names on close, and the new form's
    // constructor reads them.
    if (gFileDiff) gFileDiff->Close();
    auto* f = new TfmFileDiff(nullptr);
    gFileDiff = f;
    f->Show();
    f->LayoutControls();
    f->cbLeft->SetCaption(GetWndTitle(trgWnd));
    f->cbRight->SetCaption(other > 1 ? GetWndTitle(other) : std::wstring());
    // On the new form the right side is still empty, so the first call just shows the left text;
    // loading the right side then starts the compare.
    f->LoadSide(0);
    if (other > 1) f->LoadSide(1);
    if (other == 1) f->sbOpenRight->Click();
}

// Opens the compare form for the revisions of a script. The left side starts with the first entry,
// which is the editor if wnd is given, and the right side waits for the user's choice.
void ShowScriptRevisions(uintptr_t wnd, std::vector<std::wstring> revisions) {
    if (gFileDiff) gFileDiff->Close();
    auto* f = new TfmFileDiff(nullptr);
    gFileDiff = f;
    f->SetCaption(L" Quorvane - Compare Script Revisions");
    // Must come before the lists are filled, as their captions are made from histItems.
    f->SetRevisions(std::move(revisions));
    // Only the editor and the revisions to pick from, on both sides.
    for (TComboBox* c : {f->cbLeft, f->cbRight}) {
        // Removes the recent files that the constructor loaded.
        c->Items()->Clear();
        if (wnd) c->Items()->Add(GetWndTitle(wnd));
        for (const std::wstring& caption : RevisionCaptions(f->histItems)) c->Items()->Add(caption);
    }
    f->cbLeft->SetItemIndex(f->cbLeft->Items()->Count() > 0 ? 0 : -1);
    f->cbRight->SetItemIndex(-1);
    f->cbRight->SetCaption(L"");
    f->Show();
    f->LayoutControls();
    f->LoadSide(0);
    // Opens the right list at once, after the window is visible, so that the revision can be
    // picked right away.
    if (f->cbRight->HandleAllocated()) ::SendMessageW(f->cbRight->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
}

// ---- TDiffTarget

QV_IMPLEMENT_CLASS(TDiffTarget);
void TDiffTarget::DefineProps(TClassBuilder<TDiffTarget>&) {}

void TDiffTarget::Paint(HDC dc, const RECT& client) {
    RECT r = client;
    Fill(dc, r, ::GetSysColor(COLOR_BTNFACE));
    ::DrawEdge(dc, &r, capture ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    // A target: a ring with a cross through it, gone while it is being dragged.
    if (capture) return;
    // For a size of 24 by 22 the centre is 11, 10. Ellipse and LineTo leave out their far edge, so
    // the far values are one larger to keep the drawing symmetric.
    const int cx = (client.right - 1) / 2, cy = (client.bottom - 1) / 2;
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(153, 50, 255));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Ellipse(dc, cx - 6, cy - 6, cx + 7, cy + 7);
    ::MoveToEx(dc, cx - 8, cy, nullptr);
    ::LineTo(dc, cx + 9, cy);
    ::MoveToEx(dc, cx, cy - 8, nullptr);
    ::LineTo(dc, cx, cy + 9);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
}

// Draws a frame around another window with an XOR pen, so a second call on the same window removes
// it again. Calls must come in pairs, or the frame stays on the screen.
void TDiffTarget::Frame(HWND w) {
    if (!w || !::IsWindow(w)) return;
    RECT r{};
    ::GetWindowRect(w, &r);
    ::OffsetRect(&r, -r.left, -r.top);
    HDC dc = ::GetWindowDC(w);
    const int old = ::SetROP2(dc, R2_XORPEN);
    HPEN pen = ::CreatePen(PS_INSIDEFRAME, 3, RGB(153, 50, 255));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, 3, 3, r.right - 3, r.bottom - 3);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    ::SetROP2(dc, old);
    ::ReleaseDC(w, dc);
    ::GdiFlush();
}

// Moves the frame to the window under the mouse and shows that window's title in the side's box.
void TDiffTarget::Follow(POINT screen) {
    HWND w = ::WindowFromPoint(screen);
    // Drawing again on the same window would erase its frame.
    if (w == wndTrg) return;
    Frame(wndTrg);
    wndTrg = nullptr;
    TComboBox* box = side ? form->cbRight : form->cbLeft;
    // Over this window the side keeps the name it had.
    if (!w || ::GetAncestor(w, GA_ROOT) == form->Handle()) {
        // wndTrg is null by now, so letting the button go here loads nothing.
        box->SetCaption(strPrev);
        return;
    }
    wndTrg = w;
    Frame(wndTrg);
    box->SetCaption(GetWndTitle(reinterpret_cast<uintptr_t>(w)));
}

void TDiffTarget::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_LBUTTONDOWN: {
            capture = true;
            wndTrg = nullptr;
            // Kept so that Follow can restore the name when the mouse comes back over this form.
            strPrev = (side ? form->cbRight : form->cbLeft)->GetText();
            ::SetCapture(Handle());
            ::SetCursor(::LoadCursorW(nullptr, IDC_CROSS));
            Invalidate();
            m.Result = 0;
            return;
        }
        case WM_MOUSEMOVE:
            if (capture) {
                POINT pt{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
                ::ClientToScreen(Handle(), &pt);
                ::SetCursor(::LoadCursorW(nullptr, IDC_CROSS));
                Follow(pt);
            }
            m.Result = 0;
            return;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED: {
            if (!capture) break;
            // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED then leaves this case at the
            // test above.
            capture = false;
            if (m.Msg == WM_LBUTTONUP) ::ReleaseCapture();
            ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
            // The second XOR drawing takes the frame off the target.
            Frame(wndTrg);
            HWND picked = wndTrg;
            wndTrg = nullptr;
            Invalidate();
            // A lost capture ends the drag without loading; only releasing the button over a
            // target does. The box already holds the window's reference, which LoadSide reads.
            if (picked && m.Msg == WM_LBUTTONUP) form->LoadSide(side);
            m.Result = 0;
            return;
        }
        default:
            break;
    }
    TCustomControl::WndProc(m);
}

} // namespace qv

/*
 * Draws a pivot slice as a grid and as a chart, both through a memory bitmap, and turns window
 * messages into scrolling, field commands and the property dialog. The grid paints a stored
 * layout, so Rebuild has to follow a change of the slice before the new cells show. The chart
 * instead works out its geometry in Paint and keeps it, and PartAt judges a double click against
 * that last painted picture.
 */
#include "ui/pivot/win/PivotGridWnd.h"

#include <objidl.h> // PROPID and IStream, which the GDI+ headers take as given
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <gdiplus.h>

#include "ui/pivot/PivotFieldMenu.h"
#include "ui/win/GdiCanvas.h"

namespace qv {

QV_IMPLEMENT_CLASS(TPivotGridCtrl);
void TPivotGridCtrl::DefineProps(TClassBuilder<TPivotGridCtrl>&) {}
QV_IMPLEMENT_CLASS(TPivotChartCtrl);
void TPivotChartCtrl::DefineProps(TClassBuilder<TPivotChartCtrl>&) {}

// ---- the grid -------------------------------------------------------------------------------

void TPivotGridCtrl::Rebuild() {
    // A null slice leaves an empty layout, so the grid can be painted before it has data.
    layout = slice ? slice->Layout() : TPivotLayout{};
    painter.widths.clear();
    // Offsets kept from a larger layout could lie past the end of the new one.
    painter.scrollCol = painter.scrollRow = 0;
    Invalidate();
}

void TPivotGridCtrl::RunFieldCommand(int id) {
    // A command that reports no change stops here, without a build or a callback. Otherwise the
    // order counts: the slice is built, the layout taken from it, and OnSliceChanged then finds
    // both up to date.
    if (!slice || !ApplyPivotFieldCommand(*slice, id)) return;
    slice->Build();
    Rebuild();
    if (OnSliceChanged) OnSliceChanged();
}

void TPivotGridCtrl::Paint(HDC dc, const RECT& client) {
    // Painted into a bitmap first, so scrolling does not flicker.
    HDC mem = ::CreateCompatibleDC(dc);
    // At least 1 by 1, because GDI answers a zero size with a monochrome bitmap.
    HBITMAP bmp = ::CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    HGDIOBJ old = ::SelectObject(mem, bmp);
    {
        // The inner block ends the canvas before the bitmap is deselected and its DC deleted.
        TGdiCanvas cv;
        cv.SetDC(mem);
        std::wstring status;
        if (slice)
            status = L"Rows: " + std::to_wstring(slice->RowKeyCount()) + L"   Columns: " +
                     std::to_wstring(slice->ColKeyCount()) + L"   Records: " +
                     std::to_wstring(slice->Cube().RowCount()) + L"   (right-click for fields)";
        painter.Paint(cv, layout, style, {client.left, client.top, client.right, client.bottom}, status);
    }
    ::BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
}

void TPivotGridCtrl::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_ERASEBKGND:
            // Reported as erased, since Paint covers the client area from its bitmap; a separate
            // erase would flash between two paints.
            m.Result = 1;
            return;
        case WM_MOUSEWHEEL: {
            // The largest offset keeps one body row in view: 20 rows with 2 header rows scroll
            // from 0 to 17.
            const int rows = std::max(0, layout.rows - layout.headerRows - 1);
            // One wheel notch is 120, so it moves 3 rows; forward is positive and scrolls up. From
            // row 2 a forward notch gives -1, which is clamped to 0.
            painter.scrollRow = std::clamp(painter.scrollRow - GET_WHEEL_DELTA_WPARAM(m.WParam) / 40, 0, rows);
            Invalidate();
            m.Result = 0;
            return;
        }
        case WM_KEYDOWN: {
            // Same limits as for the wheel. A key other than the four arrows breaks out of the
            // switch and reaches the inherited handler.
            const int rows = std::max(0, layout.rows - layout.headerRows - 1),
                      cols = std::max(0, layout.cols - layout.headerCols - 1);
            if (m.WParam == VK_DOWN)
                painter.scrollRow = std::min(rows, painter.scrollRow + 1);
            else if (m.WParam == VK_UP)
                painter.scrollRow = std::max(0, painter.scrollRow - 1);
            else if (m.WParam == VK_RIGHT)
                painter.scrollCol = std::min(cols, painter.scrollCol + 1);
            else if (m.WParam == VK_LEFT)
                painter.scrollCol = std::max(0, painter.scrollCol - 1);
            else
                break;
            Invalidate();
            m.Result = 0;
            return;
        }
        case WM_LBUTTONDOWN:
            // The arrow keys arrive only with the focus, so a click takes it before the inherited
            // handling goes on.
            SetFocus();
            break;
        case WM_CONTEXTMENU: {
            if (!slice) break;
            HMENU menu = ::CreatePopupMenu();
            HMENU sub = nullptr;
            // The list is flat: an item with id 0 opens a submenu, and the items after it go there
            // until the next such item. The first command therefore needs an id 0 item before it.
            for (const TPivotMenuItem& it : PivotFieldMenu(*slice)) {
                if (it.id == 0) {
                    // Once appended, the submenu belongs to menu and is destroyed along with it.
                    sub = ::CreatePopupMenu();
                    ::AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), it.caption.c_str());
                    continue;
                }
                // The id modulo 16 is the action; a separator is put before pfaSum and pfaRemove.
                if (it.id % 16 == pfaSum || it.id % 16 == pfaRemove) ::AppendMenuW(sub, MF_SEPARATOR, 0, nullptr);
                ::AppendMenuW(sub, MF_STRING | (it.checked ? MF_CHECKED : 0) | (it.enabled ? 0 : MF_GRAYED),
                              UINT_PTR(it.id), it.caption.c_str());
            }
            POINT pt{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
            // Windows sends -1, -1 when the menu is asked for from the keyboard; it then opens
            // near the client's top left corner.
            if (pt.x == -1 && pt.y == -1) {
                pt = {10, 10};
                ::ClientToScreen(Handle(), &pt);
            }
            // TPM_RETURNCMD hands back the chosen id instead of sending WM_COMMAND, and 0 when the
            // menu is dismissed.
            const int id = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, 0, Handle(), nullptr);
            ::DestroyMenu(menu);
            if (id) RunFieldCommand(id);
            m.Result = 0;
            return;
        }
        default:
            break;
    }
    TCustomControl::WndProc(m);
}

// ---- the chart ------------------------------------------------------------------------------

namespace {

// GDI+ is started once per process, on the first chart painted.
void StartGdiPlus() {
    static ULONG_PTR token = 0;
    if (token) return;
    Gdiplus::GdiplusStartupInput in;
    Gdiplus::GdiplusStartup(&token, &in, nullptr);
}

Gdiplus::Color GpColor(TColor c, BYTE alpha = 255) {
    // A negative value is a system colour with its index in the low byte: 0x8000000F asks for
    // index 15.
    if (c < 0) c = TColor(::GetSysColor(c & 0xFF));
    // TColor keeps red in the low byte, while GDI+ takes red, green, blue: 0x0000FF becomes (255,
    // 0, 0).
    return Gdiplus::Color(alpha, BYTE(c & 0xFF), BYTE((c >> 8) & 0xFF), BYTE((c >> 16) & 0xFF));
}

HFONT MeasureFont() {
    // A negative height sets the character height, without internal leading. The font is made once
    // and shared by later paints, so callers must not delete it.
    static HFONT f = ::CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    return f;
}

HFONT HeadingFont() {
    static HFONT f = ::CreateFontW(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    return f;
}

// Measures with the font that Paint uses for the labels, so the room the layout reserves fits the
// drawn text.
int LabelWidth(const std::wstring& s) {
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, MeasureFont());
    SIZE sz{};
    ::GetTextExtentPoint32W(dc, s.c_str(), int(s.size()), &sz);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return sz.cx;
}

} // namespace

void TPivotChartCtrl::Paint(HDC dc, const RECT& client) {
    StartGdiPlus();
    HDC mem = ::CreateCompatibleDC(dc);
    HBITMAP bmp = ::CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    HGDIOBJ old = ::SelectObject(mem, bmp);
    struct TText {
        TRect r;
        std::wstring s;
        bool heading;
    };
    // Filled while the shapes are drawn and declared outside the block, so it survives the
    // Graphics object. That object must be gone before GDI writes to the same DC.
    std::vector<TText> texts;
    {
        Gdiplus::Graphics g(mem);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::SolidBrush back(GpColor(backColor));
        g.FillRectangle(&back, 0, 0, int(client.right), int(client.bottom));
        const TPivotChartData data = slice ? PivotChartData(*slice) : TPivotChartData{};
        TRect area{8, 8, int(client.right) - 8, int(client.bottom) - 8};
        const bool hasTitle = !title.empty() && !data.Empty();
        // Moves the top from 8 to 26, the bottom of the heading's rectangle below.
        if (hasTitle) area.top += 18;
        geometry = LayoutPivotChart(data, kind, area, &LabelWidth, showLegend);
        // Texts are drawn with GDI after the shapes: GDI+ finds only installed families, while
        // GDI substitutes faces as the rest of the product's windows do.
        const std::wstring heading = geometry.title.empty() ? title : geometry.title;
        if (!heading.empty()) texts.push_back({{0, 6, int(client.right), 26}, heading, true});
        // A title set by the layout replaces the chart's own and stands alone: neither plot nor
        // legend is drawn.
        if (geometry.title.empty()) {
            const TRect& p = geometry.plot;
            Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
            g.FillRectangle(&white, p.left, p.top, p.right - p.left, p.bottom - p.top);
            Gdiplus::Pen grid(Gdiplus::Color(255, 0xDD, 0xDD, 0xDD));
            // The half step absorbs rounding: 0.1 added three times slightly exceeds 0.3 and would
            // lose the last line. The loop relies on a step above 0.
            for (double v = geometry.axisMin; v <= geometry.axisMax + geometry.step / 2; v += geometry.step)
                g.DrawLine(&grid, p.left, geometry.Y(v), p.right, geometry.Y(v));
            for (const auto& b : geometry.bars) {
                Gdiplus::SolidBrush br(GpColor(PivotSeriesColor(b.series)));
                // A bar of no height still shows as one pixel.
                g.FillRectangle(&br, b.r.left, b.r.top, b.r.right - b.r.left, std::max(1, b.r.bottom - b.r.top));
            }
            for (size_t s = 0; s < geometry.lines.size(); ++s) {
                Gdiplus::Pen pen(GpColor(PivotSeriesColor(int(s))), 2.5f);
                const auto& pts = geometry.lines[s];
                for (size_t i = 1; i < pts.size(); ++i)
                    g.DrawLine(&pen, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
                Gdiplus::SolidBrush dot(GpColor(PivotSeriesColor(int(s))));
                // Seven pixels from pt - 3 centre the dot on the point; a series with a single
                // point shows just this dot.
                for (const TPoint& pt : pts) g.FillEllipse(&dot, pt.x - 3, pt.y - 3, 7, 7);
            }
            Gdiplus::Pen axis(Gdiplus::Color(255, 0x60, 0x60, 0x60));
            g.DrawLine(&axis, p.left, p.top, p.left, p.bottom);
            // The base line lies at zero when the axis starts below it, otherwise at axisMin: -20
            // gives 0, 5 gives 5.
            g.DrawLine(&axis, p.left, geometry.Y(std::max(geometry.axisMin, 0.0)), p.right,
                       geometry.Y(std::max(geometry.axisMin, 0.0)));
            for (const auto& l : geometry.axisLabels)
                texts.push_back({{l.at.x, l.at.y, l.at.x + 400, l.at.y + 16}, l.text, false});
            for (const auto& l : geometry.categoryLabels)
                texts.push_back({{l.at.x, l.at.y, l.at.x + 400, l.at.y + 16}, l.text, false});
            if (!geometry.legend.empty()) {
                const TRect& la = geometry.legendArea;
                g.FillRectangle(&white, la.left, la.top, la.right - la.left, la.bottom - la.top);
                Gdiplus::Pen frame(Gdiplus::Color(255, 0xB0, 0xB0, 0xB0));
                // DrawRectangle includes its right and bottom edges, hence the 1 less than for the
                // fill.
                g.DrawRectangle(&frame, la.left, la.top, la.right - la.left - 1, la.bottom - la.top - 1);
                // The index s picks both the colour and the name, so it must be valid in
                // data.series.
                for (const auto& [box, s] : geometry.legend) {
                    Gdiplus::SolidBrush br(GpColor(PivotSeriesColor(s)));
                    g.FillRectangle(&br, box.left, box.top, box.right - box.left, box.bottom - box.top);
                    texts.push_back(
                        {{box.right + 4, box.top - 3, la.right - 2, box.top + 13}, data.series[size_t(s)], false});
                }
            }
        }
    }
    ::SetBkMode(mem, TRANSPARENT);
    ::SetTextColor(mem, RGB(0x20, 0x20, 0x20));
    for (const TText& t : texts) {
        ::SelectObject(mem, t.heading ? HeadingFont() : MeasureFont());
        RECT r{t.r.left, t.r.top, t.r.right, t.r.bottom};
        ::DrawTextW(mem, t.s.c_str(), int(t.s.size()), &r,
                    DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | (t.heading ? DT_CENTER : 0));
    }
    ::BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
}

// The first match wins. The legend is tested before the bars because it is painted over them. Bars
// alone give cpSeries; a point on a line falls through to the tests after them.
TPivotChartPart TPivotChartCtrl::PartAt(int x, int y) const {
    const TPoint pt{x, y};
    // With a layout message in place of the plot there is no title part to hit.
    if (y < geometry.plot.top && geometry.title.empty()) return cpTitle;
    if (!geometry.legend.empty() && PtInRectIncl(pt, geometry.legendArea)) return cpLegend;
    for (const auto& b : geometry.bars)
        if (PtInRectIncl(pt, b.r)) return cpSeries;
    if (x < geometry.plot.left || y > geometry.plot.bottom) return cpAxis;
    return cpChart;
}

void TPivotChartCtrl::WndProc(TMessage& m) {
    if (m.Msg == WM_ERASEBKGND) {
        m.Result = 1;
        return;
    }
    if (m.Msg == WM_LBUTTONDBLCLK) {
        // The click opens the editor and goes no further.
        EditProperties(PartAt(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
        m.Result = 0;
        return;
    }
    TCustomControl::WndProc(m);
}

} // namespace qv

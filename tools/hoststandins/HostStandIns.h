// Stand-in host editor controls for the adapter tests, registered for the calling module:
//   "wedit"         edit messages (a real EDIT inside), data and view blocks behind the window's
//                   first extra pointer; its horizontal scroll bar is the window's own
//   "EditControl"   edit messages, a painted top rule and gutter line the adapter finds by pixels
//   "OKttbx"        edit messages, but EM_LINEINDEX takes the line in lParam
//   "SqlplusWClass" a console line: typed characters (WM_CHAR) are shown, Backspace removes one
//   "DimensionEdit" lines and columns, its private messages and its memory layout
//   "LEdit32"       lines and columns, its WM_USER message set (lines 1-based)
#pragma once
#include <windows.h>

#include <string>

namespace qv {

bool RegisterHostStandIns();

// wedit: what its blocks hold, and whether the view block points back to the data block.
struct TWeditLayout {
    int gutter = 40;
    int scrollUnit = 10;
    int charW = 7;
    int tabSize = 4;
    bool linksBack = true;
};
void SetWeditLayout(HWND wedit, const TWeditLayout& layout);

// EditControl: rows above `top` and the gutter left of `left` are painted; the text child
// starts at (left, top).
constexpr int kUltraTopRule = 5;     // the row of the top rule: the adapter finds top = 6
constexpr int kUltraGutterLine = 30; // the column of the gutter line: the adapter finds 34

// DimensionEdit: its layout fields, and a window without its data pointer.
struct TDimensionLayout {
    int charW = 8, lineH = 16, hScroll = 0, firstLine = 0, tabSize = 4, gutter = 20;
    bool gutterShown = true;
};
void SetDimensionLayout(HWND dim, const TDimensionLayout& layout);
void DropDimensionData(HWND dim);

// LEdit32: first visible line (1-based) and column, cell size.
struct TLEditLayout {
    int firstLine = 1, firstCol = 0, charW = 8, lineH = 16;
};
void SetLEditLayout(HWND ledit, const TLEditLayout& layout);

// The text a stand-in holds (CR LF between lines).
std::wstring StandInText(HWND wnd);

} // namespace qv

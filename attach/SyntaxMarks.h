// The marks of a target's message list over its editor, as values: where each message's mark
// lies and how it is drawn, which messages typing at the caret makes stale, which mark is under
// the mouse and what its hint says. attach/win/SyntaxWnd carries the decisions out.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/DbKinds.h"
#include "foundation/Geometry.h"
#include "foundation/SysColors.h"

namespace qv {

// A message's errHili.top while its mark is not painted.
constexpr int kMarkNotPainted = -65535;
// The adornment kind of a message's mark, for editors that draw marks themselves.
constexpr int kMarkAdornment = 4;

// The wave's colour by message kind: errors (0, 4) red, notes (3) blue, hints (5) orange,
// others grey.
TColor SyntaxMarkColor(int errType);

// What the painter reads of the editor, in its client coordinates.
struct TMarkView {
    TRect client;
    int lineHeight = 0;
    int topLine = 0;
    // The client point of a column of a line (its top left).
    std::function<TPoint(int line, int col)> coord;
    // The length of a line, which ends a mark that runs past it; empty: marks are not cut.
    std::function<int(int line)> lineLen;
};

// One mark to draw: the message's index, its line and columns, and the wave's span (x from
// left to right, 3 rows down from top) for editors without adornments.
struct TMarkDraw {
    size_t index = 0;
    int line = 0, startCol = 0, endCol = 0;
    int left = 0, right = 0, top = 0;
    TColor color = 0;
};

// Lays the marks out for one paint: every message gets its errHili (top kMarkNotPainted when it
// is not painted: the same place as the last painted one, above the top line or the client
// area; the first one below the client area ends the walk, it and all later ones unpainted).
// A message without extent (errLen -1) gets a zero-width rectangle one line high and is not
// drawn. The others are answered in order; their rectangle spans the line, 2 pixels wider than
// the text on each side.
std::vector<TMarkDraw> LayoutSyntaxMarks(TExecMsgArr& msgs, const TMarkView& v);

// The first painted message whose mark contains the point, -1 none.
int SyntaxMarkAt(const TExecMsgArr& msgs, TPoint p);

// Typing at the caret: the messages at or after it (on a later line, on the caret's line at or
// after its column, or any note on the caret's line) go, those before it stay in their order
// (also when the list is not sorted by place). rescan: some that went were notes, which a scan
// of the text from the caret's line brings back.
struct TTrimAtCaret {
    bool changed = false;
    bool rescan = false;
};
TTrimAtCaret TrimAtCaret(TExecMsgArr& msgs, int caretLine, int caretCol);

// The web-search line of error hints: empty without a hot key (keyName empty).
std::wstring WebSearchSuffix(const std::wstring& keyName);
// A mark's hint: the message's text, for an error (kind 0) with the web-search line.
std::wstring SyntaxMarkHint(const TExecMessage& m, const std::wstring& webKeyName);

} // namespace qv

// The indicator bar's rules: the strip along the right edge of an attached editor with one mark
// per message of the target's list (scaled to the whole text) under a status icon of the syntax
// check. Geometry, colours, counts and texts here; the window is attach/win/SyntaxBarWin.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "attach/ProductMenu.h"
#include "db/DbKinds.h"
#include "exec/worker/ExecProtocol.h"
#include "foundation/Geometry.h"

namespace qv {

using TBarColor = std::uint32_t; // 0x00BBGGRR

enum TSynStatus { ssUnknown = 0, ssNoErrors = 1, ssErrors = 2, ssChecking = 3, ssWarnings = 7 };

constexpr int kSynBarWidth = 14;
constexpr int kSynBarTop = 15; // the status icon's rows above the marks
// The bar's timer of the checking state's animation.
constexpr unsigned kSynAnimTimer = 1, kSynAnimMs = 300;

struct TSynMarkColors {
    TBarColor fill, hot, line;
};
TSynMarkColors SynMarkColors(int errType);

class TSyntaxBarModel {
public:
    std::vector<int> marks; // indices into the message list, one per distinct place
    int warnCnt = 0, todoCnt = 0, errCnt = 0;
    int status = ssUnknown;
    int animateState = 0; // 0 to 3: the turn of the checking icon
    bool isRefactoring = false;
    double adjX = 0; // pixels per editor line

    // isTrunc 0 after a new list, 1 after a cut at the caret, 2 for refactoring results.
    void OnSynArrChange(const TExecMsgArr& msgs, int isTrunc);
    // lines: the larger of the editor's line count and its visible lines.
    void AdjustScale(int barHeight, int lines);
    // The mark's rectangle in a bar of this size.
    TRect MarkRect(const TExecMessage& m, int barWidth, int barHeight) const;
    // The mark under a point of the bar, -1 none (the index into marks).
    int MarkAt(const TExecMsgArr& msgs, TPoint p, int barWidth, int barHeight) const;
    // "Syntax check status: " and the status text.
    std::wstring StatusHint() const;
    // The checking state on (the icon turns) or off: errors when the target has messages, or
    // warnings when the last list held only warnings and notes.
    void OnSynStart(bool val, bool hasMessages);
    // One tick of the animation timer; true when the bar must repaint.
    bool AnimateTick();
    // The status icon shown: 0 no errors, 1 errors, 2 to 5 the turns of checking, 6 warnings;
    // -1 none.
    int StatusImage() const;
};

// The bar's popup menu: the bar switch (checked while on), "Refresh" and the Auto Check
// submenu with the idle delay that is current checked (0 while checks are off). Empty for
// refactoring results, which have no menu.
TProductMenu SyntaxBarMenu(bool barOn, int delay, bool isRefactoring);

// The bar's place in the editor's client rectangle: kSynBarWidth wide at its right edge, from
// the adapter's top-right offset down.
TRect SyntaxBarRect(const TRect& client, int topRightOffset);
// The top line that brings line to the middle of the window.
int CentredTopLine(int line, int visibleLines);

} // namespace qv

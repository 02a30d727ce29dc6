// The rows and the status bar of a Messages pane, on any painted pane: how an incoming message
// becomes a row (its line, whether it may be highlighted, its icon), how rows and the progress
// bar paint and answer the mouse, the texts the menu copies and saves, and which menu entries
// are enabled. Portable, so the rules are tested without windows; exec/worker/win/SyntaxPan
// puts them on a docked pane and carries out what they decide.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/Pan.h"

namespace qv {

// A message's line and kind as a row shows them. errLine below -99 is line -errLine-100 that
// must not be highlighted; kinds 4 and 5 show as 0 (error) and 2 (information).
struct TMsgRowKind {
    int line = -1;
    bool highlight = false;
    std::wstring txtLine; // line + 1, empty without a line
    int icon = -1;
};
TMsgRowKind DecodeMsgRow(int errLine, int iconId);
// A progress or summary line for the status bar: a kind other than -1 with a high word.
bool IsProgressMsg(int iconId);
// The text a row shows: tabs and line breaks made blanks unless multLine.
std::wstring RowShownText(const std::wstring& msg, bool multLine);
TColor RowTextColor(int icon);

constexpr TColor kMsgPaneColor = RGBColor(255, 251, 240), kMsgRowHoverColor = RGBColor(239, 235, 224);
constexpr int kMsgRowGap = 2, kMsgLineX = 20, kMsgTextX = 60, kStatusHeight = 20;
enum : std::uint32_t { pnSyntaxRow = 111, pnStatus = 112 };

// What rows ask of the pane they sit on.
class ISyntaxRowsOwner {
public:
    virtual ~ISyntaxRowsOwner() = default;
    virtual bool MultLine() const = 0;
    // The editor's line marked (scroll: also brought into view).
    virtual void HighlightLine(int line, bool scroll) = 0;
    // The editor's caret put at the message's place: line, column, extent selected (len 0 none).
    virtual void PlaceCaret(int line, int col, int len) {
        (void)line;
        (void)col;
        (void)len;
    }
    virtual void SearchWeb(const std::wstring& text) = 0;
    // Only Ctrl of the modifier keys is held now.
    virtual bool CtrlOnly() const = 0;
};

class TPNSyntaxRow : public TPanNode {
public:
    TPNSyntaxRow(std::uint32_t code, TPNGroup* parent, TPNData data, ISyntaxRowsOwner& owner);
    void _Paint(TPaintData& pd) override;
    void MouseUp(TMouseData& md) override;
    void MouseMove(TMouseData& md) override;
    void SetMouseOver(bool val) override;
    void CalcSize();
    std::wstring DisplayText() const { return RowShownText(src_txt, owner_.MultLine()); }
    void SearchError();
    void HighlightLine(bool scroll);

    int line = -1;
    int col = -1, len = 0; // the message's column and extent on its line; -1 none
    std::wstring src_txt, txt_line;
    int iconId = -1;
    bool highlight = false;
    std::vector<int> regs;
    bool linkHlt = false;

private:
    ISyntaxRowsOwner& owner_;
};

class TStatusNode : public TPanNode {
public:
    using TPanNode::TPanNode;
    void _Paint(TPaintData& pd) override;
    void AdjustRect() override; // the pane's bottom, above a horizontal bar, beside a vertical one
    std::wstring txt;
    int progress = 0;
};

// The operations of a Messages pane over its pane's root (rows) and fixed tree (status bar).
class TSyntaxRows {
public:
    TSyntaxRows(TPan& pan, ISyntaxRowsOwner& owner) : pan_(pan), owner_(owner) {}
    // A row, or null for a note or a progress line (which goes to the status bar). errPos: the
    // column on the message's line (-1 none), errLen the extent there.
    TPNSyntaxRow* AddRow(int errLine, const std::wstring& errMsg, int iconId, int errPos = -1, int errLen = 0);
    // Rows and status bar removed.
    void Clear();
    int MessageCount() const;
    TPNSyntaxRow* Row(int index) const;
    std::wstring MessageAt(int index) const; // not GetMessage: windows.h renames that
    int GetMessageIcon(int index) const;
    bool GetStatus(int& progress, std::wstring& text) const;
    // Every row's message joined by CR LF.
    std::wstring AllText() const;
    // Sizes and positions of every row again (after multLine changed).
    void Relayout();
    // The hint over a row: its whole message when it is cut or shown changed, else empty.
    std::wstring HintOf(const TPNSyntaxRow* row) const;
    struct TMenuState {
        bool copyLine, copyAll, saveAs, searchWeb, multLine;
    };
    TMenuState MenuState(const TPNSyntaxRow* under) const;
    bool isErrors = false;

private:
    TStatusNode* Status() const;
    TPan& pan_;
    ISyntaxRowsOwner& owner_;
};

// The three row icons (0 error, 1 warning, 2 information), 16 by 16; null for other kinds.
const TPixmap* MsgIcon(int icon);

} // namespace qv

// The typing aids of every attached editor over its context manager: indentation on Enter,
// outdenting of block ends, Tab replacement, comment commands, bracket and block partners, and
// highlighting of names and of the INSERT column a VALUES item fills.
#pragma once
#include <cstdint>
#include <string>

#include "assist/EditUnit.h"

namespace qv {

// What the editing aids need of the target that owns the analyser.
struct TEditAidsHost {
    bool tabReplace = false;
    int tabSize = 4;
    std::wstring indentTab = L"    "; // one indentation unit
    bool hiliInsVal = true;
    TEditPos hiliBrack[6];
    int hiliBrackColor = 0;
    std::wstring hiliStr;
    // The formatter's keyword test (names that are keywords are never highlighted).
    bool (*isKeyword)(const std::wstring& word) = nullptr;
};

// A view over one context manager, made where an aid is needed; it keeps no state of its own.
class TEditAids {
public:
    explicit TEditAids(TEditManager& m) : m_(m), ec(m.ec), host(m.host) {}

    // Leading blanks of the line of pos (null: caret) up to pos; with force every character
    // before pos counts and is blanked in the cache.
    int GetIndent(const TEditPos* pos, bool force);
    bool PutIndent(bool autoIndent, int autoComm);
    bool UnIndent(wchar_t key);
    bool ReplaceTab(uintptr_t& wPar, int tabSize, bool modifierDown = false);
    std::wstring ExpandTabs(const std::wstring& s);
    // cmdCommentLines comments with "-- ", cmdCommentBlock with "/* */", cmdUncomment uncomments;
    // meth: the commMeth option.
    void Comment(int cmd, bool meth);
    // Finds the partner of the bracket, comment mark or block word at the caret; tkn returns the
    // partner, tkn0 the token at the caret and hotRect (when given) the caret token's rectangle.
    // With hiliColor both ranges are stored in the host and highlighted. With scrollId not
    // negative it returns the hot item flags: 1 the partner is the opening one, 2 it lies above
    // or below the client area, 4 left or right of it; the result is 1 only then.
    int HiLiBrackets(int hiliColor, TEditToken& tkn, TEditToken& tkn0, int* scrollId, TRect* hotRect = nullptr);
    bool HiLiInsPair();
    // hiliColor 0: decides the name to highlight into hiliStr; true when it changed. Otherwise
    // highlights every token of the visible lines that equals hiliStr; true when one was.
    bool HiLiNames(std::wstring& hiliStr, int hiliColor);
    // Highlights a range: as an adornment (code 2) where the editor draws them, else by
    // inverting its rectangle with the colour's complement, so it shows in the colour over white.
    void HiLiTokenRect(int hiliColor, const TEditPos& pos);
    bool HasSelection();

private:
    void Invert(int slot, int hiliColor, const TEditPos& pos);
    template <class F>
    void ForEachToken(int line, F f);
    TKwType FindOpener(TEditToken& t, TKwType closer);
    TEditManager& m_;
    TEditCtrl* ec;
    TEditAidsHost* host;
};

// The item the hover state makes hot: a bracket or block word to jump to, a "*" to expand or
// statement help.
struct THotItem {
    int mode = 0; // 1 the hand cursor over it and a click jumps, 2 the hint only
    // Bracket flags of HiLiBrackets; 256 expansion after a button-up, 272 after a key; 512
    // statement help.
    int kind = 0;
    TRect hotRect{};   // the area that keeps the item hot (client coordinates)
    TEditToken target; // the partner to jump to; the statement help's text
    TEditToken caret;  // the bracket or word at the caret, for "select to"
    TKwType kwCtx = kwNone;
};
constexpr int hotExpandClick = 256, hotExpandKey = 272, hotStmtHelp = 512;

// The hint of a hot item; keyText names the key of the completion list.
std::wstring HotHintText(const THotItem& item, const std::wstring& keyText);
// The action of a bracket item: type 0 jumps to the partner, 2 selects from the caret's token
// to it. A partner out of view is scrolled to first.
void HotBracketJump(TEditCtrl& ec, const THotItem& item, int type);

} // namespace qv

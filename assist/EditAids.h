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
    // 60925 comment with "-- ", 60926 with "/* */", 60929 uncomment; meth: the commMeth option.
    void Comment(int cmd, bool meth);
    // Finds the partner of the bracket, comment mark or block word at the caret and stores both
    // ranges in the host; tkn returns the partner, tkn0 the token at the caret.
    int HiLiBrackets(int hiliColor, TEditToken& tkn, TEditToken& tkn0, int* scrollId);
    bool HiLiInsPair();
    // hiliColor 0: decides the name to highlight into hiliStr; true when it changed.
    bool HiLiNames(std::wstring& hiliStr, int hiliColor);
    bool HasSelection();

private:
    TKwType FindOpener(TEditToken& t, TKwType closer);
    TEditManager& m_;
    TEditCtrl* ec;
    TEditAidsHost* host;
};

} // namespace qv

// How a catalogue name is written into the editor: quoted when the kind needs it or the quoting
// option asks for it, and cased where the kind and the formatting rules allow. The one home of
// these rules: the completion list's choices and the qualifying helpers of completion use it.
#pragma once
#include <functional>
#include <string>

#include "assist/cache/CtxTypes.h"

namespace qv {

// What the target's formatting rules say (none: `present` false).
struct TFormatRules {
    bool present = false;
    bool kwLower = false;     // keywords converted to lower case
    bool autoLowCase = false; // names written in lower case where the kind allows
};

struct TNameQuoting {
    TDbType dbType = dbOracle;
    // The quoting option: 0 quote when needed, "l" the same but never for the case alone of a
    // never-delimited keyword, "[" brackets, "-" never, any other character on both sides.
    wchar_t addDelim = 0;
    TContextType ctx = ctxNone;
    TFormatRules fmt;
    // The target's keyword check (its formatting rules); null: no word is a keyword.
    std::function<bool(const std::wstring&)> isKeyword;
    // Names the keyword snippets list as never delimited (the "l" option).
    std::function<bool(const std::wstring&)> isNoDelim;
};

// Lower case as names are written: ASCII and the basic Cyrillic capitals.
std::wstring NameLower(std::wstring s);

// mode 0 display lower case, 1 insertion (quoted when needed), 2 display, 3 as 1 but brackets
// that are not needed are dropped, 4 as 2 with blanks as "_". noQuote: the caller asks for none.
std::wstring QuoteNameFor(const TNameQuoting& q, const std::wstring& name, int mode, bool noQuote = false);

} // namespace qv

// Plain-buffer SQL scanning for the formatter and the reference pane.
#include "assist/EditUtils.h"

#include "edit/EditCtrl.h"
#include "db/sql/SqlScan.h"

namespace qv {

// Comments, literals and quoted names end where the shared scanner core ends them (base rules:
// doubled quotes, comments that do not nest).
bool SkipBlanks(const wchar_t*& p, bool skipComments, bool skipStrings) {
    for (;;) {
        wchar_t c = *p;
        if (c == 0) return false;
        if (c <= 32) {
            ++p;
        } else if (skipComments && c == L'-' && p[1] == L'-') {
            p = SqlSkipLineComment(p, nullptr);
            if (!*p) return false;
            ++p;
        } else if (skipComments && c == L'/' && p[1] == L'*') {
            p = SqlSkipBlockComment(p, nullptr, false);
            if (!*p && p[-1] != L'/') return false;
        } else if (c == L'\'' && skipComments && skipStrings) {
            p = SqlSkipString(p, nullptr, false);
        } else if (c == L'N' && p[1] == L'\'' && !skipComments) {
            p = SqlSkipString(p + 1, nullptr, false);
        } else {
            return true;
        }
    }
}

int GetTokenLen(const wchar_t* p, bool inclQuotes) {
    if (*p <= 32) return 0;
    const wchar_t* s = p;
    if (*p == L'N' && p[1] == L'\'') ++p;
    if (*p == L'\'') return int(SqlSkipString(p, nullptr, false) - s);
    if (IsSeparSql(*p, inclQuotes)) return 1;
    if (*p == L'"' || *p == L'[' || *p == L'`') {
        const wchar_t* q = SqlSkipQuotedName(p, nullptr);
        const bool closed = q > p + 1 && q[-1] == SqlCloseQuote(*p);
        return closed ? int(q - s) : 1;
    }
    while (*p && !IsSeparSql(*p, false)) ++p;
    return int(p - s);
}

void UpdateCommentState(const wchar_t* p, int& state, const wchar_t* bufStart) {
    wchar_t c = *p;
    // Without a buffer start the caller promises that p[-1] is readable.
    wchar_t prev = (!bufStart || p > bufStart) ? p[-1] : 0;
    if (c == L'\n') {
        if (state == csLine) state = csCode;
    } else if (c == L'\'') {
        if (state == csCode)
            state = csString;
        else if (state == csString)
            state = csCode;
    } else if (c == L'-' && p[1] == L'-') {
        if (state == csCode) state = csLine;
    } else if (c == L'/') {
        if (p[1] == L'*' && state == csCode)
            state = csBlock;
        else if (prev == L'*' && state == csBlock)
            state = csCode;
    }
}

} // namespace qv

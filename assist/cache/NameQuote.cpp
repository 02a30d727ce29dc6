/*
 * Decides whether a name is quoted, in which characters, and whether its letters are lowered.
 * QuoteNameFor first settles the mode and the contexts that forbid quoting, then asks NeedsQuote
 * and the caller's keyword checks, then fixes the case, and adds the delimiters last. The order
 * matters, since a quoted name must keep the letters it was judged by. Nothing is kept between
 * calls.
 */
#include "assist/cache/NameQuote.h"

#include "foundation/TextRules.h"

#include <algorithm>

namespace qv {

namespace {

bool IsMs(TDbType d) { return d == dbSqlServer || d == dbSybASE || d == dbSybASA; }
bool IsLowerLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= 0x430 && c <= 0x44F); }
bool IsUpperLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= 0x402 && c <= 0x42F); }

// caseOnly is set only when letter case is the sole reason: Oracle's "Emp" returns true with
// caseOnly, while "my emp" returns true without it because of the blank. For the PostgreSQL family
// capitals are the reason instead, so "emp" stays plain.
bool NeedsQuote(TDbType dbType, const std::wstring& name, bool& caseOnly) {
    caseOnly = false;
    if (name.empty()) return false;
    if (name[0] >= L'0' && name[0] <= L'9') return true;
    for (wchar_t c : name) {
        const bool plain = IsAsciiLetter(c) || (c >= L'0' && c <= L'9') || c == L'_' || (c >= 0x402 && c <= 0x44F) ||
                           (dbType != dbMySql && (c == L'#' || c == L'@')) || (!IsMs(dbType) && c == L'$');
        if (!plain) return true;
    }
    const bool oraLike = dbType == dbOracle || dbType == dbDB2 || dbType == dbNetezza;
    for (wchar_t c : name)
        if ((oraLike && IsLowerLetter(c)) || (IsPgFamily(dbType) && IsUpperLetter(c))) caseOnly = true;
    return caseOnly;
}

} // namespace

std::wstring NameLower(std::wstring s) {
    for (wchar_t& c : s) c = TextLower(c);
    return s;
}

std::wstring QuoteNameFor(const TNameQuoting& q, const std::wstring& name0, int mode, bool noQuote) {
    std::wstring name = name0;
    const wchar_t opt = q.addDelim;
    const TDbType dbType = q.dbType;
    const TContextType ctx = q.ctx;
    const TFormatRules& fmt = q.fmt;
    const auto& isKeyword = q.isKeyword;
    const auto& isNoDelim = q.isNoDelim;
    // A grantee that starts with an apostrophe carries its own quotes, so it is taken as display
    // text and not quoted again.
    if (mode == 1 && dbType == dbMySql && ctx == ctxGrantTo && !name.empty() && name[0] == L'\'') mode = 2;
    // "[Orders]" comes back at once as "Orders", before the option and the casing are looked at.
    // "[Order Details]" goes on without its brackets and is delimited again below.
    if (mode == 3 && name.size() >= 2 && name.front() == L'[' && name.back() == L']') {
        std::wstring inner = name.substr(1, name.size() - 2);
        bool co;
        if (!NeedsQuote(dbType, inner, co) && !(isKeyword && isKeyword(inner))) return inner;
        name = inner;
    }
    if (mode == 3) mode = 1;
    const bool never = noQuote || opt == L'-' || ctx == ctxDog || ctx == ctxDog2 || ctx == ctxSharp || ctx == ctxSet ||
                       ctx == ctxHistory || ctx == ctxKwList ||
                       (IsMs(dbType) && !name.empty() && (name[0] == L'#' || name[0] == L'@'));
    bool quote = false, always = false, keyword = false;
    if (mode == 1 && !never) {
        if (opt != 0 && opt != L'l') {
            quote = always = true;
        } else {
            bool caseOnly = false;
            quote = NeedsQuote(dbType, name, caseOnly);
            if (quote && caseOnly && opt == L'l' && isNoDelim && isNoDelim(name)) quote = false;
            if (!quote && isKeyword && isKeyword(name)) quote = keyword = true;
        }
    } else if (isKeyword && isKeyword(name)) {
        // Names that are not to be quoted are checked too, because a keyword is never lowered.
        keyword = true;
    }
    // Lower case: always for mode 0; for Oracle's upper-case names where the rules allow it.
    // A quoted name keeps its letters: quoting makes the case part of the name.
    bool lower = mode == 0;
    // Only names without a lower-case letter qualify: with autoLowCase on, an unquoted "EMP"
    // becomes "emp".
    if (!lower && dbType == dbOracle && !always && !never && !quote &&
        std::none_of(name.begin(), name.end(), IsLowerLetter))
        lower = true;
    // This holds for mode 0 as well: rules without autoLowCase keep the letters even there.
    if (fmt.present && !fmt.autoLowCase) lower = false;
    if (!fmt.present && mode != 0) lower = false;
    if (keyword) lower = false;
    if (lower) name = NameLower(name);
    if (mode == 4) std::replace(name.begin(), name.end(), L' ', L'_');
    if (!quote) return name;
    wchar_t ql = L'"', qr = L'"';
    if (opt == 0 || opt == L'l') {
        if (IsMs(dbType) && dbType != dbSybASA) {
            ql = L'[';
            qr = L']';
        } else if (dbType == dbAccess) {
            ql = L'[';
            qr = L']';
        } else if (dbType == dbMySql)
            ql = qr = L'`';
    } else if (opt == L'[') {
        ql = L'[';
        qr = L']';
    } else {
        ql = qr = opt;
    }
    std::wstring r(1, ql);
    // Only the closing character is doubled: with brackets, "a]b" becomes "[a]]b]" and a "["
    // inside stays single.
    for (wchar_t c : name) {
        r += c;
        if (c == qr) r += c; // a quote inside the name is doubled
    }
    r += qr;
    return r;
}

} // namespace qv

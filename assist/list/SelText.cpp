// Names, aliases, joins, sequences and templates of a completion choice.
#include "assist/list/SelText.h"

#include <algorithm>
#include <regex>

#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/AssistPref.h"

namespace qv {

namespace {

bool IsMs(TDbType d) { return d == dbSqlServer || d == dbSybASE || d == dbSybASA; }
int VisualWidth(const std::wstring& s) {
    int w = 0;
    for (wchar_t c : s) w = c == L'\t' ? (w / 4 + 1) * 4 : w + 1;
    return w;
}
// "A" identity, "D" auto not null, "L" auto nullable: values the server fills.
bool IsAutoColumn(const TCacheRaw* r) { return r->col_isnull == 'A' || r->col_isnull == 'D' || r->col_isnull == 'L'; }
bool IsResultArg(const TCacheRaw* r) { return r->arg_inout == 'C' || r->arg_inout == 'R'; }

} // namespace

std::wstring TSelText::KwCase(const std::wstring& kw) const { return fmt.present && fmt.kwLower ? NameLower(kw) : kw; }

std::wstring TSelText::PanQuoteName(const std::wstring& name, int mode, bool noQuote) const {
    TNameQuoting q;
    q.dbType = dbType;
    q.addDelim = pref ? pref->addDelim : 0;
    q.ctx = ctx;
    q.fmt = fmt;
    q.isKeyword = isKeyword;
    q.isNoDelim = isNoDelim;
    return QuoteNameFor(q, name, mode, noQuote);
}

std::wstring TSelText::MakeAlias(const std::wstring& name, const std::wstring& schName) const {
    std::wstring base = name;
    size_t dot = base.rfind(L'.');
    if (dot != std::wstring::npos) base = base.substr(dot + 1);
    if (base.size() >= 2 && (base.front() == L'"' || base.front() == L'[' || base.front() == L'`'))
        base = base.substr(1, base.size() - 2);
    // The user's rules first: "pattern TAB alias" lines, plain names or regular expressions.
    if (pref && !pref->custAliases.empty() && !schName.empty()) {
        const std::wstring qualified = schName + L"." + base;
        size_t start = 0;
        const std::wstring& rules = pref->custAliases;
        while (start <= rules.size()) {
            size_t end = rules.find_first_of(L"\r\n", start);
            if (end == std::wstring::npos) end = rules.size();
            const std::wstring line = rules.substr(start, end - start);
            start = end + 1;
            const size_t tab = line.find(L'\t');
            if (tab == std::wstring::npos || tab == 0) continue;
            const std::wstring pattern = line.substr(0, tab), target = line.substr(tab + 1);
            if (pref->custAliasKind == 0) {
                const bool hit =
                    EqualIdentText(qualified, pattern) ||
                    (qualified.size() > pattern.size() && qualified[qualified.size() - pattern.size() - 1] == L'.' &&
                     EqualIdentText(std::wstring_view(qualified).substr(qualified.size() - pattern.size()), pattern));
                if (hit) return TrimStr(target);
            } else {
                try {
                    std::wregex re(pattern, std::regex_constants::ECMAScript | std::regex_constants::icase);
                    if (std::regex_match(qualified, re)) return TrimStr(std::regex_replace(qualified, re, target));
                } catch (const std::regex_error&) {
                    // seam-check: allow empty-catch — A rule that is no valid expression applies to nothing.
                }
            }
        }
    }
    if (pref && !pref->ignoreNamePref.empty()) {
        size_t s = 0;
        const std::wstring& l = pref->ignoreNamePref;
        while (s <= l.size()) {
            size_t e = l.find(L',', s);
            if (e == std::wstring::npos) e = l.size();
            const std::wstring p = TrimStr(l.substr(s, e - s));
            s = e + 1;
            if (!p.empty() && base.size() > p.size() &&
                EqualIdentText(std::wstring_view(base).substr(0, p.size()), p)) {
                base = base.substr(p.size());
                break;
            }
        }
    }
    size_t i = 0;
    while (i < base.size() && !IsAsciiLetter(base[i])) ++i;
    if (i >= base.size()) return {};
    std::wstring a;
    bool wordStart = true, prevLower = false;
    for (; i < base.size(); ++i) {
        const wchar_t c = base[i];
        if (c == L' ' || c == L'_') {
            wordStart = true;
            prevLower = false;
            continue;
        }
        if (c >= L'A' && c <= L'Z') {
            if (wordStart || prevLower) a += AsciiLower(c);
            prevLower = false;
        } else if (c >= L'a' && c <= L'z') {
            if (wordStart) a += c;
            prevLower = true;
        } else {
            prevLower = false;
        }
        wordStart = false;
    }
    return a;
}

int TSelText::SetAliasStr(std::wstring& str, std::wstring& alias, bool allowHint, const std::wstring& schName) const {
    alias.clear();
    if (str.empty() || !pref || pref->addAlias == 0) return 0;
    std::wstring a = MakeAlias(str, schName);
    if (a.empty()) return 0;
    switch (pref->aliasCase) {
        case 1:
            a = NameLower(a);
            break;
        case 2:
            a = AsciiUpperStr(a);
            break;
        case 3:
            for (size_t i = 0; i < a.size(); ++i)
                if (i == 0 || a[i - 1] == L' ') a[i] = AsciiUpper(a[i]);
            break;
        default:
            break;
    }
    // Unique in the statement: o taken gives o2, o2 taken gives o3.
    int need = 0;
    if (fromTokens)
        for (const std::wstring& t : *fromTokens) {
            size_t k = 0;
            while (k < t.size() && (IsAsciiLetter(t[k]) || t[k] == L'_')) ++k;
            if (k == 0 || !EqualIdentText(std::wstring_view(t).substr(0, k), a)) continue;
            if (k == t.size()) {
                need = std::max(need, 2);
            } else if (std::all_of(t.begin() + long(k), t.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }) &&
                       t.size() - k < 9) {
                need = std::max(need, std::stoi(t.substr(k)) + 1);
            }
        }
    if (need > 0)
        a += std::to_wstring(need);
    else if (a.size() > 1 && isKeyword && isKeyword(a))
        a += L"1";
    const size_t before = str.size();
    if (pref->addAlias == 2) str += KwCase(L" AS");
    str += L" " + a;
    if ((dbType == dbSqlServer || dbType == dbSybASA) && allowHint && !pref->addNoLock.empty())
        str += KwCase(L" WITH(") + pref->addNoLock + L")";
    alias = a;
    return int(str.size() - before);
}

std::wstring TSelText::SequenceText(const std::wstring& name) const {
    if (dbType == dbOracle || dbType == dbSybASA) return name + L".nextval";
    if (dbType == dbDB2) return KwCase(L"NEXTVAL FOR ") + name;
    if (IsPgFamily(dbType)) {
        std::wstring lit;
        for (wchar_t c : name) {
            lit += c;
            if (c == L'\'') lit += c; // the name goes inside a string literal
        }
        return L"nextval('" + lit + L"')";
    }
    return name;
}

std::wstring TSelText::JoinText(const std::vector<PCacheObject>& pairs, const std::wstring& itemQual,
                                const std::wstring& curSchema, const std::wstring& lineIndent, bool withTable) const {
    if (pairs.empty() || !pairs[0]) return {};
    const PCacheObject j = pairs[0];
    const std::wstring refTbl = j->join_reftbl(), refSch = j->join_refsch();
    std::wstring table = PanQuoteName(refTbl, 1);
    const TQualifyType q = pref ? pref->addSchema : qwNone;
    if (!refSch.empty() && (!EqualIdentText(refSch, curSchema) || q == qwSchema || q == qwDb))
        table = PanQuoteName(refSch, 1) + L"." + table;
    std::wstring alias;
    if (ctx != ctxJoinOn) SetAliasStr(table, alias, true, refSch);
    const std::wstring refQual = alias.empty() ? PanQuoteName(refTbl, 1) : alias;
    const std::wstring own = itemQual.empty() ? std::wstring() : itemQual + L".";
    std::wstring cond;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0) cond += KwCase(L" AND ");
        cond += refQual + L"." + PanQuoteName(pairs[i]->join_refcol(), 1) + L" = " + own +
                PanQuoteName(pairs[i]->join_col(), 1);
    }
    if (!withTable) return cond;
    return table + L"\r\n" + lineIndent + KwCase(L"    ON ") + cond;
}

std::wstring TSelText::CallParamName(const std::wstring& arg) const {
    std::wstring p = arg;
    if (IsMs(dbType) && !p.empty() && p[0] == L'@') p.erase(0, 1);
    if (IsPgFamily(dbType) && StartsAsciiText(p, L"unnamed parameter ")) p.erase(0, 18);
    return L"v_" + p;
}

bool TSelText::ExpandSelStr(TObjType objType, const std::wstring& name, const std::vector<PCacheObject>& rows,
                            const std::wstring& lineIndent, std::wstring& str) const {
    if (rows.empty()) return false;
    const std::wstring lb = L"\r\n" + lineIndent;
    const std::wstring& u = indentUnit;
    auto col = [&](PCacheObject o) { return PanQuoteName(o->raw->Name().empty() ? o->name() : o->raw->Name(), 1); };
    const bool routine = objType == otProc || objType == otFunc || objType == otTblFunc || objType == otBuiltFunc;
    TContextType c = ctx;
    if (routine && objType != otProc && (c == ctxInsert || c == ctxUpdate || c == ctxSelect)) c = ctxCall;
    std::wstring r;
    if (c == ctxInsert || c == ctxUpdate) {
        std::vector<PCacheObject> real;
        for (auto* o : rows)
            if (!IsAutoColumn(o->raw)) real.push_back(o);
        const PCacheObject lastReal = real.empty() ? nullptr : real.back();
        if (c == ctxInsert) {
            r = name + lb + L"(";
            for (auto* o : rows) {
                if (IsAutoColumn(o->raw)) {
                    r += lb + u + L"-- " + col(o) + L" -- this column value is auto-generated";
                } else {
                    r += lb + u + col(o) + (o == lastReal ? L"" : L",");
                }
            }
            r += lb + L")" + lb + KwCase(L"VALUES") + lb + L"(";
            for (auto* o : real) r += lb + u + L"/*{ " + col(o) + L" }*/" + (o == lastReal ? L"" : L",");
            r += lb + L")";
        } else {
            r = name + lb + KwCase(L"SET");
            for (auto* o : rows) {
                if (IsAutoColumn(o->raw)) {
                    r += lb + u + L"-- " + col(o) + L" -- this column value is auto-generated";
                } else {
                    r += lb + u + col(o) + L" = /*{ " + col(o) + L" }*/" + (o == lastReal ? L"" : L",");
                }
            }
        }
    } else if (c == ctxExec) {
        r = name;
        bool first = true;
        for (auto* o : rows) {
            if (IsResultArg(o->raw)) continue;
            r += (first ? L" " : L"," + lb + u) + col(o) + L" = null";
            first = false;
        }
    } else if (c == ctxCall && dbType == dbOracle) {
        r = name + L"(";
        bool first = true;
        for (auto* o : rows) {
            if (IsResultArg(o->raw)) continue;
            r += (first ? L"" : L"," + lb + u) + L"/*{ " + col(o) + L" }*/";
            first = false;
        }
        r += L")";
    } else if (c == ctxCall) {
        // One line of ", "-separated parameters, wrapped before column 80 (less the indentation
        // and the name's width); continuation lines line up under the first parameter.
        r = name + L"(";
        const int limit = 80 - VisualWidth(lineIndent) - int(name.size()) - 5;
        const std::wstring cont = lb + std::wstring(name.size() + 5, L' ');
        int lineLen = 0;
        bool first = true;
        for (auto* o : rows) {
            if (IsResultArg(o->raw)) continue;
            const std::wstring p = CallParamName(o->raw->Name());
            if (!first && lineLen + 2 + int(p.size()) > limit) {
                r += L"," + cont;
                lineLen = 0;
            } else if (!first) {
                r += L", ";
                lineLen += 2;
            }
            r += p;
            lineLen += int(p.size());
            first = false;
        }
        r += L")";
    } else if (c == ctxSelect) {
        std::wstring n = name, alias;
        SetAliasStr(n, alias, false, L"");
        const std::wstring q = alias.empty() ? name : alias;
        bool first = true;
        for (auto* o : rows) {
            r += (first ? L"" : L"," + lb + u) + q + L"." + col(o);
            first = false;
        }
        r += lb + KwCase(L"FROM") + lb + u + n;
    } else if (c == ctxDeclare) {
        bool first = true;
        for (auto* o : rows) {
            const std::wstring v = o->raw->Name(), t = Str16(o->raw->col_type, 60);
            if (dbType == dbOracle)
                r += (first ? L"" : lb) + v + L" " + t + L";";
            else if (dbType == dbSqlServer)
                r += (first ? L"" : L"," + lb + u + u) + L"@" + v + L" " + t;
            else
                r += (first ? L"" : lb + KwCase(L"DECLARE ")) + v + L" " + t + L";";
            first = false;
        }
        r += lb;
    } else if (routine && dbType == dbOracle) {
        r = name + L"(";
        bool first = true;
        for (auto* o : rows) {
            if (IsResultArg(o->raw)) continue;
            r += (first ? L"" : L", ") + col(o) + L" => /*{ " + col(o) + L" }*/";
            first = false;
        }
        r += L")";
    } else {
        return false;
    }
    str = r;
    return true;
}

} // namespace qv

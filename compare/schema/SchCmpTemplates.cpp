// The compare rules' template language: which rule applies to a node, the condition of a
// template, and the expansion of "$" macros from the node, its attributes, its children (list
// macros) and the side's connection. Every value is written for where it stands in the text
// expanded so far: inside an open string literal or quoted name with that quote's closing
// character doubled (and MySQL's backslashes), so no catalogue name can end it; outside, names
// (path levels, the node's name, the connection's names) as quoted identifiers of the side's
// kind and attribute values as the rule's query returned them (the factory queries return them
// quoted by the server). ".STRING" makes any value a string literal; nothing is placed inside
// a dollar-quoted body, whose tag a name could hold.
#include "compare/schema/SchemaCompare.h"

#include "assist/cache/AssistUnit.h"
#include "db/sql/SqlScan.h"
#include "db/sql/dbUtils.h"
#include "foundation/Global.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/ToolPrefs.h"
#include "refactor/CodeReplacer.h"

#include <cstdlib>
#include <ctime>
#include <cwchar>

namespace qv {

namespace {

// Modes recognised after the last dot of a list entry. A last part that is not among them stays
// part of the type name.
const wchar_t* const kListModes[] = {L"target", L"target_old", L"target_only", L"only_new"};

// Tests each comma-separated piece, trimmed, against the trimmed item. The loop runs once even for
// an empty list, so an empty list holds the empty item and nothing else.
bool ListHas(const std::wstring& list, const std::wstring& item) {
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(L',', start);
        if (comma == std::wstring::npos) comma = list.size();
        if (EqualText(TrimStr(list.substr(start, comma - start)), TrimStr(item))) return true;
        start = comma + 1;
    }
    return false;
}

// Cuts the tail only when it is there and reports whether it did, so a caller can peel suffixes
// off one by one.
bool CutTail(std::wstring& name, const wchar_t* tail) {
    if (!EndsText(name, tail)) return false;
    name.resize(name.size() - std::wcslen(tail));
    return true;
}

// The second variable serves when the first is unset or empty, which covers the differing names on
// Windows and Unix; with neither set the text is empty.
std::wstring EnvText(const char* a, const char* b) {
    const char* v = std::getenv(a);
    if (!v || !*v) v = std::getenv(b);
    return v ? DecodeUtf8(v) : std::wstring();
}

// Formats the local time with a wcsftime pattern. The macros pass %x and %X, so the result follows
// the C locale of the process.
std::wstring NowText(const wchar_t* format) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    wchar_t buf[64] = {};
    std::wcsftime(buf, 63, format, &tm);
    return buf;
}

// The construct the text leaves open at its end, read by the one SQL scanner: the opening
// character of a string literal or quoted name ('\'' for a prefixed literal such as N'...'),
// '$' inside a dollar-quoted body, 0 outside any (a comment counts as outside).
wchar_t OpenQuoteAtEnd(const std::wstring& text, TDbType db, bool& isString) {
    // The scan starts at the beginning of the text on every call, because whether a quote is open
    // depends on everything written before it.
    const std::wstring t = text + L'\x01'; // a sentinel: a construct that reaches it never closed
    const unsigned flags = SqlDialectFlags(db);
    const wchar_t* p = t.data();
    const wchar_t* end = p + t.size();
    wchar_t prev = 0;
    while (p < end) {
        const wchar_t* after = nullptr;
        const TSqlSpan span = SqlSpanAt(p, end, prev, flags, &after);
        // Outside any construct the scan moves one character. prev is handed to the scanner
        // because what precedes a character can decide whether it opens a construct.
        if (span == ssNone || !after || after <= p) {
            prev = *p++;
            continue;
        }
        // The construct has swallowed the sentinel, so it is still open where the next value would
        // go. One that closed on the last real character ends before the sentinel and does not
        // count.
        if (after >= end) {
            isString = span == ssStringLit;
            if (span == ssStringLit) {
                // Steps over the literal's prefix to its quote character: for text ending in N'ab
                // the span begins at N, and the quote after it is returned.
                const wchar_t* q = p;
                while (q < end && *q != L'\'' && *q != L'"') ++q;
                return q < end ? *q : L'\'';
            }
            if (span == ssQuotedName) return *p;
            return span == ssDollarQuote ? L'$' : 0;
        }
        prev = after[-1];
        p = after;
    }
    return 0;
}

// A value written inside an open quote: its closing character doubled, and in a string of a
// kind that reads backslash escapes, its backslashes too.
std::wstring InsideQuote(const std::wstring& value, wchar_t open, bool isString, TDbType db) {
    // A bracketed name is the one quote whose closing character differs from its opening one. So
    // a]b inside [ is written a]]b, and O'Brien inside ' is written O''Brien.
    const wchar_t close = open == L'[' ? L']' : open;
    const bool backslash = isString && (SqlDialectFlags(db) & sdBackslashStrings);
    std::wstring out;
    for (wchar_t c : value) {
        out += c;
        if (c == close || (backslash && c == L'\\')) out += c;
    }
    return out;
}

} // namespace

// Tells batch rules from rules for one kind of object: a batch rule has path names but neither an
// object type nor a name column, or has no path names and the type Database. IsRuleApplicable uses
// this to keep the two groups apart.
bool IsBatchRule(const TSchemaCompareQueryPref& r) {
    return (r.pathNameCnt >= 1 && TrimStr(r.oType).empty() && TrimStr(r.nameColumn).empty()) ||
           (r.pathNameCnt == 0 && EqualText(TrimStr(r.oType), L"Database"));
}

// The state of one expansion: the rule, the side whose rules and batch delimiter serve, and the
// selection options of list macros.
struct TSchemaCompare::TExpand {
    // Replaced in the copy made for each nested rule; faults and unknown macros are reported under
    // it.
    const TSchemaCompareQueryPref* rule = nullptr;
    // Stays the same through nested rules, even where a child's values are read from the other
    // side.
    int side = 0;
    // useTarget makes list macros look at what is selected and gives unselected nodes the target's
    // values; include matters only without it, and admits unselected nodes that one side alone
    // has.
    bool useTarget = false, include = true;
    // Raised by one for each nested rule; ListMacro stops on it.
    int depth = 0;
};

// Decides whether a rule may serve at all, leaving its condition to FindRule. It checks the rule
// by itself first and then against its siblings for the server version, running the same basic
// test on them so that a disabled or unsuitable sibling cannot displace it.
bool TSchemaCompare::IsRuleApplicable(const TSchemaCompareQueryPref& rule, int side, const std::wstring& parentType,
                                      const std::wstring& templKind, bool templ, bool batch) const {
    // An empty templKind or parentType switches that filter off, which FindRule relies on when it
    // looks a rule up by caption.
    auto basic = [&](const TSchemaCompareQueryPref& r) {
        if (!r.enabled || (r.qType == 3) != templ || IsBatchRule(r) != batch) return false;
        if (!templKind.empty() && !EqualText(TrimStr(r.templType), templKind)) return false;
        // A batch rule must reach deep enough below the root. With rootLevel 3, a rule with two or
        // more path names passes, one with a single path name passes only if loadedObj lists
        // parentType, and one with none fails.
        if (batch &&
            !(r.pathNameCnt > rootLevel - 2 || (r.pathNameCnt == rootLevel - 2 && ListHas(r.loadedObj, parentType))))
            return false;
        if (!batch && !parentType.empty() && !ListHas(r.oType, parentType)) return false;
        // A rule that names the objects it loads is dropped when every one of them is wholly
        // ignored; one that still counts is enough. A blank list puts no limit on the rule.
        if (!TrimStr(r.loadedObj).empty()) {
            bool any = false;
            std::size_t start = 0;
            const std::wstring& l = r.loadedObj;
            while (start <= l.size() && !any) {
                std::size_t comma = l.find(L',', start);
                if (comma == std::wstring::npos) comma = l.size();
                any = !WhollyIgnored(TrimStr(l.substr(start, comma - start)));
                start = comma + 1;
            }
            if (!any) return false;
        }
        return true;
    };
    if (!basic(rule)) return false;
    // A rule with no minimum version skips the comparison with its siblings; where several
    // unconditional rules remain, their order decides in FindRule.
    if (rule.minVer == 0) return true;
    const uint32_t ver = objInfo[side].srvVer;
    if (ver < rule.minVer) return false;
    const TSchemaComparePref* rules = objInfo[side].pref;
    // Among rules with the same caption and condition, only the highest minVer the server reaches
    // applies. With minimums 90000, 100000 and 120000 on server 110000, the third fails the check
    // above, the first is displaced by the second, and the second serves. Equal minimums do not
    // displace each other.
    for (int i = 0; rules && i < rules->Count(); ++i) {
        auto* o = dynamic_cast<const TSchemaCompareQueryPref*>(rules->Kid(i));
        if (o && o != &rule && o->minVer > rule.minVer && o->minVer <= ver && EqualText(o->Caption(), rule.Caption()) &&
            EqualText(o->condition, rule.condition) && basic(*o))
            return false;
    }
    return true;
}

// Picks the template for a node. The first applicable rule whose condition is written and holds
// wins at once, even over unconditional rules placed before it; otherwise the last applicable
// unconditional rule is taken. Null means that the side has no rules or that none fits.
const TSchemaCompareQueryPref* TSchemaCompare::FindRule(TSchCmpItem* node, int side, TSourceIndex srcIdx,
                                                        const std::wstring& caption, const std::wstring& type,
                                                        const std::wstring& templKind) {
    const TSchemaComparePref* rules = objInfo[side].pref;
    if (!rules) return nullptr;
    const TSchemaCompareQueryPref* last = nullptr;
    for (int i = 0; i < rules->Count(); ++i) {
        auto* r = dynamic_cast<const TSchemaCompareQueryPref*>(rules->Kid(i));
        if (!r) continue;
        bool applies;
        // A rule asked for by caption is not filtered by type or template kind, but it must still
        // be an enabled template that suits the server.
        if (!caption.empty()) {
            applies = EqualText(r->Caption(), caption) && IsRuleApplicable(*r, side, L"", L"", true, false);
        } else {
            // "Object" stands for any node at the level of schema objects.
            const std::wstring t =
                EqualText(TrimStr(r->oType), L"Object") && node && DbLevel(node) == 3 ? L"Object" : type;
            applies = IsRuleApplicable(*r, side, t, templKind, true, false);
        }
        // Rules come from the given side while the condition is tested on srcIdx; the two differ
        // when a list composes a child from the other side.
        if (!applies || !EvalCondition(node, *r, srcIdx)) continue;
        if (!TrimStr(r->condition).empty()) return r;
        last = r;
    }
    return last;
}

// Terms separated by "&" and "|", read left to right (no precedence): a term is
// [prefixes] name [("=" | "<>") value]; prefixes "=", "+", "-", "*" ask for the node's state
// (equal, new in source, new in target, different), "." and "DDL" name the node itself.
bool TSchemaCompare::EvalCondition(TSchCmpItem* node, const TSchemaCompareQueryPref& rule, TSourceIndex srcIdx) {
    const std::wstring& cond = rule.condition;
    // With no node there is nothing to test, so even a rule with a condition counts as met.
    if (TrimStr(cond).empty() || !node) return true;
    bool result = true;
    std::size_t i = 0;
    for (;;) {
        std::size_t end = cond.find_first_of(L"&|", i);
        const wchar_t op = end == std::wstring::npos ? L'\0' : cond[end];
        if (end == std::wstring::npos) end = cond.size();
        std::wstring term = TrimStr(cond.substr(i, end - i));
        std::wstring states;
        // Several prefixes may stand together, with blanks between them; they are gathered before
        // the name is read.
        while (!term.empty() && std::wcschr(L"=+-*", term[0])) {
            states += term[0];
            term = TrimStr(term.substr(1));
        }
        // "<>" is looked for first so that an equals sign inside the value is not taken for the
        // operator: A <> x=1 compares A with x=1.
        std::size_t cmp = term.find(L"<>");
        const bool unequal = cmp != std::wstring::npos;
        if (!unequal) cmp = term.find(L'=');
        const std::wstring name = TrimStr(term.substr(0, cmp));
        if (name.empty()) {
            RuleFault(rule, L"condition \"" + cond + L"\" has a term without a name");
            return false;
        }
        // Stays false when the node has no such attribute, so a missing attribute fails the term
        // even with "<>".
        bool t = false;
        const bool self = name == L"." || EqualText(name, L"DDL");
        const TSchCmpItem* n = self ? node : node->FindAttribute(name);
        // Without a comparison the term asks for existence, or for one of the states named by the
        // prefixes: "+*Default" holds when Default is new in source or different.
        if (n && cmp == std::wstring::npos) {
            static const TCmpObjState kStates[] = {coEqual, coNewInSource, coNewInTarget, coDifferent};
            t = states.empty();
            // kStates follows the order of the characters in "=+-*", so the position of a prefix
            // is the index of its state.
            for (wchar_t c : states) t |= n->state == kStates[std::wcschr(L"=+-*", c) - L"=+-*"];
        } else if (n) {
            const std::wstring want = TrimStr(term.substr(cmp + (unequal ? 2 : 1)));
            auto sideValue = [&](int s) { return EqualText(name, L"DDL") ? n->DDL[s] : n->ValueText(s); };
            auto holds = [&](int s) { return EqualText(TrimStr(sideValue(s)), want) != unequal; };
            // With a comparison the prefixes choose the sides to read instead of testing the
            // state: "+" the source, "-" the target, and none, "=" or "*" the side in srcIdx. When
            // both sides are chosen, both must satisfy it, so "+-Type=int" needs int on each.
            const bool plain = states.empty() || states.find_first_of(L"=*") != std::wstring::npos;
            const bool src = (plain && srcIdx == 0) || states.find(L'+') != std::wstring::npos;
            const bool trg = (plain && srcIdx == 1) || states.find(L'-') != std::wstring::npos;
            t = (src || trg) && (!src || holds(0)) && (!trg || holds(1));
        }
        result = result && t;
        // A false term before "&" settles the whole condition, and a true one before "|" does the
        // same below. So A&B|C reads as A&(B|C) and is false whenever A is, while A|B&C reads as
        // A|(B&C).
        if (op == L'&' && !result) return false;
        if (op == L'|') {
            if (result) return true;
            // A failed left side of "|" must not weigh on what follows, so the result starts again
            // as true.
            result = true;
        }
        if (!op) break;
        i = end + 1;
    }
    return result;
}

// Entry point of an expansion: fills a fresh state at depth 0 and hands the rule's text to
// ExpandText. side gives the rules for nested templates and the SQL dialect, srcIdx the values.
std::wstring TSchemaCompare::ExpandTemplate(const TSchemaCompareQueryPref& rule, TSchCmpItem* node, int side,
                                            TSourceIndex srcIdx, bool useTargetForUnselected, bool includeUnselected) {
    TExpand x;
    x.rule = &rule;
    x.side = side;
    x.useTarget = useTargetForUnselected;
    x.include = includeUnselected;
    return ExpandText(x, rule.query, node, srcIdx);
}

// Copies the text and replaces each $...$ in three steps: split the macro into its parts, find the
// value, then write the value to suit the place it lands in. It calls itself through ListMacro for
// children, with the nested rule's text.
std::wstring TSchemaCompare::ExpandText(TExpand& x, const std::wstring& text, TSchCmpItem* node, TSourceIndex srcIdx) {
    const TAssistManager* am = objInfo[x.side].am;
    // The live connection decides the dialect, then the connection's preferences, and PostgreSQL
    // when neither is there. Quoting and the scan for open quotes both depend on it.
    const TDbType db = am && am->dbm ? am->dbm->dbType : am && am->pref ? am->pref->dbType : dbPostgre;
    const std::wstring batchDelim = am && am->pref ? am->pref->batchDelim : std::wstring();
    // Turns \b into the batch delimiter, \n into CR LF and \t into a tab; any other escaped
    // character stands for itself, and a lone backslash at the end is kept.
    auto unescape = [&](const std::wstring& s) {
        std::wstring out;
        for (std::size_t k = 0; k < s.size(); ++k) {
            if (s[k] != L'\\' || k + 1 == s.size()) {
                out += s[k];
                continue;
            }
            const wchar_t c = s[++k];
            if (c == L'b')
                out += batchDelim;
            else if (c == L'n')
                out += L"\r\n";
            else if (c == L't')
                out += L'\t';
            else
                out += c;
        }
        return out;
    };
    std::wstring out;
    std::size_t i = 0;
    while (i < text.size()) {
        const wchar_t c = text[i];
        // A "$" as the very last character opens nothing and is copied.
        if (c != L'$' || i + 1 >= text.size()) {
            out += c;
            ++i;
            continue;
        }
        // "$^" writes a plain dollar sign. A template that wants $$ in its output has to say $^$^,
        // because $$ is an empty macro and writes nothing.
        if (text[i + 1] == L'^') {
            out += L'$';
            i += 2;
            continue;
        }
        // A backslash takes the next character with it, so "\$" does not close the macro.
        std::size_t j = i + 1;
        while (j < text.size() && text[j] != L'$') j += text[j] == L'\\' ? 2 : 1;
        // The rest of the template is dropped along with the unclosed macro; what was expanded so
        // far is still returned.
        if (j >= text.size()) {
            RuleFault(*x.rule, L"the macro at position " + std::to_wstring(i + 1) + L" is not closed by \"$\"");
            break;
        }
        const std::wstring body = text.substr(i + 1, j - i - 1);
        i = j + 1;
        // prefix{name}suffix;alternative, or a list: separator|entries in the name's place.
        std::wstring prefix, name, suffix, alt;
        bool braced = false, list = false;
        int part = 1;              // 0 prefix (moved at "{"), 1 name, 2 suffix, 3 alternative
        std::size_t partStart = 0; // where the current part began
        std::size_t altAt = std::wstring::npos;
        // First pass: finds the last unescaped semicolon, where the alternative begins, so that
        // the second pass reads only what stands before it.
        for (std::size_t k = 0; k < body.size(); ++k) {
            if (body[k] == L'\\')
                ++k;
            else if (body[k] == L'{' && !braced)
                braced = true, partStart = k + 1;
            else if (body[k] == L'}' && braced)
                partStart = k + 1;
            else if (body[k] == L';' && k >= partStart)
                altAt = k;
        }
        const std::wstring head = body.substr(0, altAt);
        if (altAt != std::wstring::npos) alt = body.substr(altAt + 1);
        braced = false;
        // Text goes to the name until a brace shows that it was a prefix. For "LIKE {Name}!;none"
        // the head is "LIKE {Name}!", which splits into prefix "LIKE ", name "Name" and suffix
        // "!", with "none" as the alternative; without braces the whole head is the name.
        std::wstring* cur = &name;
        for (std::size_t k = 0; k < head.size(); ++k) {
            const wchar_t b = head[k];
            // Escapes are copied with their backslash and resolved only after the split, otherwise
            // an escaped brace or bar would be taken for a separator.
            if (b == L'\\' && k + 1 < head.size()) {
                *cur += b;
                *cur += head[++k];
            } else if (b == L'{' && !braced) {
                braced = true;
                prefix = name;
                name.clear();
            } else if (b == L'}' && braced && part == 1) {
                part = 2;
                cur = &suffix;
            } else if (b == L'|' && part == 1 && !list) {
                list = true;
                name += b;
            } else {
                *cur += b;
            }
        }
        prefix = unescape(prefix);
        suffix = unescape(suffix);
        alt = unescape(alt);
        std::wstring value;
        if (list) {
            // Before the bar stands the separator, with its escapes resolved; after it the
            // entries, which ListMacro parses. The result is already expanded text, so it skips
            // the quoting below.
            const std::size_t bar = name.find(L'|');
            value = ListMacro(x, unescape(name.substr(0, bar)), TrimStr(name.substr(bar + 1)), node, srcIdx);
        } else {
            name = TrimStr(unescape(name));
            // With nothing to look up, the prefix and suffix are written unconditionally.
            if (name.empty()) {
                out += prefix + suffix;
                continue;
            }
            // .STRING is cut first and so must come last: NAME.TRG.STRING is understood.
            bool literal = CutTail(name, L".STRING");
            const std::wstring full = name;
            TSchCmpItem* at = node;
            int b = srcIdx;
            bool fixed = false, prev = false;
            // Peels the other suffixes off in whatever order they come. fixed records that the
            // template named a side, which keeps the target's values from being substituted for an
            // unselected node.
            for (bool again = true; again;) {
                again = false;
                if (CutTail(name, L".TRG"))
                    b = 1, fixed = again = true;
                else if (CutTail(name, L".SRC"))
                    b = 0, fixed = again = true;
                else if (CutTail(name, L".PREV"))
                    prev = again = true;
            }
            // .PREV moves to the nearest sibling before the node that is not an unselected
            // addition from the source, since such a sibling will not exist in the target. With
            // siblings a, b (new in source, unselected) and c, the previous one of c is a.
            if (prev && at) {
                TSchCmpItem* p = at->parent;
                TSchCmpItem* found = nullptr;
                for (int k = 0; p && k <= p->Last() && p->Item(k) != at; ++k)
                    if (!(p->Item(k)->state == coNewInSource && p->Item(k)->trgAction == 0)) found = p->Item(k);
                at = found;
            }
            bool isName = false;
            // With .PREV and no earlier sibling the value stays empty, so the alternative is
            // written: "AFTER {NAME.PREV};FIRST" gives FIRST for the first column.
            if (at || !prev) value = ResolveMacro(x, name, at, b, fixed, isName, full);
            if (!value.empty()) {
                bool isString = false;
                // The prefix is included in the scan because it may open the quote itself, as in
                // "'{VALUE}'".
                const wchar_t open = OpenQuoteAtEnd(out + prefix, db, isString);
                if (open == L'$') {
                    RuleFault(*x.rule, L"the macro " + full + L" stands inside a dollar-quoted body");
                    // An emptied value makes the alternative appear in its place.
                    value.clear();
                } else if (literal) {
                    value = QuotedSqlStr(value, db);
                } else if (open) {
                    value = InsideQuote(value, open, isString, db);
                } else if (isName) {
                    // Only names are delimited here; attribute values go out unchanged, so
                    // delimiting them would turn an expression into an identifier.
                    value = DelimName(value, db);
                }
            }
        }
        // An empty value takes its prefix and suffix with it, which lets an optional clause vanish
        // whole.
        out += value.empty() ? alt : prefix + value + suffix;
    }
    return out;
}

// Looks a name up in a fixed order: path levels, connection and machine, then the node's own text,
// name and value, and its attributes last. An attribute that shares a name with an earlier entry
// is therefore never reached. isName tells ExpandText that the value is an identifier to be
// delimited.
std::wstring TSchemaCompare::ResolveMacro(TExpand& x, const std::wstring& name, TSchCmpItem* node, int b, bool fixed,
                                          bool& isName, const std::wstring& written) {
    isName = false;
    const TSchCmpSide& s = objInfo[b];
    const TSchCmpSide& own = objInfo[x.side];
    static const wchar_t* const kLevels[] = {L"DB_NAME", L"SCHEMA_NAME", L"OBJECT_NAME", L"SUBOBJ_NAME"};
    for (int lv = 0; lv < 4; ++lv)
        if (EqualText(name, kLevels[lv])) {
            isName = true;
            return LevelName(node, b, b == 1, lv + 1);
        }
    // The prefix has 11 characters, so NAME_LEVEL_3 reads level 3; text that is not a number gives
    // 0, for which LevelName returns nothing.
    if (StartsAsciiText(name, L"NAME_LEVEL_") && name.size() > 11) {
        isName = true;
        return LevelName(node, b, b == 1, std::wcstol(name.c_str() + 11, nullptr, 10));
    }
    // The connection's values come from the side whose rules are in use, not from b, so .SRC and
    // .TRG do not change them.
    PCacheObject ctx = own.ad.ctxSrv;
    if (EqualText(name, L"SERVER")) return isName = true, ctx ? ctx->server() : std::wstring();
    if (EqualText(name, L"LOGIN")) return isName = true, ctx ? ctx->login() : std::wstring();
    if (EqualText(name, L"DB")) return isName = true, ctx ? ctx->database() : std::wstring();
    if (EqualText(name, L"USER")) return isName = true, own.ad.GetCtxSchema();
    if (EqualText(name, L"DATE")) return NowText(L"%x");
    if (EqualText(name, L"TIME")) return NowText(L"%X");
    if (EqualText(name, L"OSUSER")) return EnvText("USERNAME", "USER");
    if (EqualText(name, L"MACHINE")) return EnvText("COMPUTERNAME", "HOSTNAME");
    if (EqualText(name, L"QV_TARGET")) return GetExeName();
    if (EqualText(name, L"QV_VERSION")) return GetShortVer();
    if (EqualText(name, L"SOURCE")) return objInfo[0].rootName;
    if (EqualText(name, L"TARGET")) return objInfo[1].rootName;
    // The macros above work without a node; those below are silently empty without one.
    if (!node) return {};
    const bool alter = EqualText(name, L"ALTER DDL");
    if (alter || EqualText(name, L"DDL")) {
        // Fetches the DDL on first use, which can itself expand a CREATE template; LoadDDL guards
        // against coming back to the same node.
        LoadDDL(node);
        // The source's DDL speaks of the source's database and schema: the target's take their place.
        std::wstring ddl = b == 0 ? MapNames(node->DDL[0], true, node) : node->DDL[1];
        if (alter && !ddl.empty()) {
            const TDbType db = s.am && s.am->dbm ? s.am->dbm->dbType : dbPostgre;
            ddl = MakeAlterCode(ddl, db,
                                EqualText(node->objType, L"Package") || EqualText(node->objType, L"Object Type"));
        }
        return ddl;
    }
    // An unselected node takes the target's values when the caller asks for them.
    const int vb = x.useTarget && !fixed && node->trgAction == 0 ? 1 : b;
    // linkByVal swaps the roles of name and value: when it is set, the name is read from the value
    // and VALUE gives objName.
    if (EqualText(name, L"NAME")) {
        isName = true;
        return node->linkByVal == 0 ? node->objName : node->value[vb];
    }
    if (EqualText(name, L"VALUE")) return node->linkByVal == 0 ? node->value[vb] : node->objName;
    // The attribute's own selection decides, not its node's, so one node can mix source and target
    // values. Source values that hold names are mapped to the target's, as its DDL is.
    if (TSchCmpItem* a = node->FindAttribute(name)) {
        const int ab = x.useTarget && !fixed && a->trgAction == 0 ? 1 : b;
        return a->hasNames && ab == 0 ? MapNames(a->value[0], true, nullptr) : a->value[ab];
    }
    // An unknown macro does not stop the expansion: it is noted in genErrors with the rule's
    // caption, and the empty value lets the alternative through.
    AddOnce(genErrors, L"\"" + x.rule->Caption() + L"\" [" + written + L"]");
    return {};
}

// Composes each child that an entry asks for with its own rule and joins the texts. Entries have
// the form Type.mode=Caption, of which mode and caption may be absent.
std::wstring TSchemaCompare::ListMacro(TExpand& x, const std::wstring& sep, const std::wstring& spec, TSchCmpItem* node,
                                       TSourceIndex srcIdx) {
    // Bounds templates that list themselves, for instance by an entry without a type, which
    // composes the same node again.
    if (!node || x.depth > 16) return {};
    std::wstring out;
    // Empty texts are skipped before the separator is written, so a child without a rule leaves no
    // doubled or trailing separator.
    auto append = [&](const std::wstring& t) {
        if (t.empty()) return;
        if (!out.empty()) out += sep;
        out += t;
    };
    auto compose = [&](TSchCmpItem* it, int b, const std::wstring& caption) {
        std::wstring kind = x.rule ? TrimStr(x.rule->templType) : std::wstring();
        // Inside an ALTER template a child that exists on one side only cannot be altered, so it
        // is created or dropped instead.
        if (EqualText(kind, L"ALTER") && it->state == coNewInSource)
            kind = L"CREATE";
        else if (EqualText(kind, L"ALTER") && it->state == coNewInTarget)
            kind = L"DROP";
        const TSchemaCompareQueryPref* r = caption.empty() ? FindRule(it, x.side, b, L"", it->objType, kind)
                                                           : FindRule(it, x.side, b, caption, L"", L"");
        if (!r) return std::wstring();
        // Works on a copy, so the caller's rule and depth are intact for the next child while the
        // selection options carry over.
        TExpand inner = x;
        inner.rule = r;
        ++inner.depth;
        return ExpandText(inner, r->query, it, b);
    };
    std::size_t start = 0;
    while (start <= spec.size()) {
        std::size_t comma = spec.find(L',', start);
        if (comma == std::wstring::npos) comma = spec.size();
        std::wstring entry = TrimStr(spec.substr(start, comma - start));
        start = comma + 1;
        std::wstring caption, mode;
        // The caption is cut off before the mode is looked for, so a dot in the caption does no
        // harm: "Column.only_new=Add column" gives type Column, mode only_new and caption "Add
        // column".
        if (std::size_t eq = entry.find(L'='); eq != std::wstring::npos) {
            caption = TrimStr(entry.substr(eq + 1));
            entry = TrimStr(entry.substr(0, eq));
        }
        if (std::size_t dot = entry.rfind(L'.'); dot != std::wstring::npos) {
            const std::wstring m = TrimStr(entry.substr(dot + 1));
            if (IndexOfText(m, std::span<const wchar_t* const>(kListModes)) >= 0) {
                mode = m;
                entry = TrimStr(entry.substr(0, dot));
            }
        }
        // An entry without a type composes the current node itself, usually through a named rule,
        // as "=Caption" does.
        if (entry.empty()) {
            append(compose(node, srcIdx, caption));
            continue;
        }
        std::vector<TSchCmpItem*> kids;
        // Folders are looked through, as they only group nodes; other children are not descended
        // into, so objects nested in them are not found.
        std::function<void(TSchCmpItem*)> collect = [&](TSchCmpItem* n) {
            for (auto& c : n->items) {
                if (c->IsFolder())
                    collect(c.get());
                else if (EqualText(c->objType, entry))
                    kids.push_back(c.get());
            }
        };
        collect(node);
        for (TSchCmpItem* c : kids) {
            const bool sel = c->trgAction != 0;
            int b = srcIdx;
            bool take;
            // Text of one side: nodes of the other side never belong, and nodes only this side has
            // are taken when selected or when include is set.
            if (!x.useTarget) {
                if (c->state == coNewInSource)
                    take = srcIdx == 0 && (x.include || sel);
                else if (c->state == coNewInTarget)
                    take = srcIdx == 1 && (x.include || sel);
                else
                    take = true;
            } else if (mode.empty()) {
                // Without a mode, the list holds the selected changes to be written with source
                // values: additions and differences, but no drops.
                take = (c->state == coNewInSource || c->state == coDifferent) && sel;
            } else if (EqualText(mode, L"only_new")) {
                take = c->state == coNewInSource && sel;
            } else {
                // "target" lists the target as it will be, "target_old" the same without
                // additions, "target_only" the target as it stands. A node found only in the
                // target is listed by the first two only if unselected, as selecting it means
                // dropping it; a different one gives its source values if selected, else its
                // target values.
                const bool onlyTarget = EqualText(mode, L"target_only");
                if (c->state == coNewInSource)
                    take = EqualText(mode, L"target") && sel;
                else if (c->state == coNewInTarget)
                    take = onlyTarget || !sel;
                else
                    take = true;
                if (c->state == coDifferent)
                    b = onlyTarget || !sel ? 1 : 0;
                else if (onlyTarget)
                    b = 1;
            }
            if (!take && !c->trgAuto) continue;
            // A node on one side has values there only, so a selected one is read from its own
            // side whatever was chosen above.
            if (sel && c->state == coNewInSource)
                b = 0;
            else if (sel && c->state == coNewInTarget)
                b = 1;
            if (c->trgAuto) {
                // Written with the deferred nodes (a foreign key whose table comes later). A key
                // both sides have as it is must still be written there when this list rebuilds
                // its table: the rebuild drops it with the table, and the deferred pass alone
                // writes nothing for an equal node.
                if (take && c->state != coNewInSource) KeepDeferredText(c, compose(c, b, caption));
                // Deferred nodes are left out of this list in every case; one that is new in
                // source is left wholly to the deferred pass.
                continue;
            }
            append(compose(c, b, caption));
        }
    }
    return out;
}

// Uses one side for both rules and values. An empty result may mean that no rule fits or that the
// template expanded to nothing.
std::wstring TSchemaCompare::ComposeFromTemplate(TSchCmpItem* item, const std::wstring& templKind,
                                                 TSourceIndex srcIdx) {
    if (!item) return {};
    const TSchemaCompareQueryPref* r = FindRule(item, srcIdx, srcIdx, L"", item->objType, templKind);
    return r ? ExpandTemplate(*r, item, srcIdx, srcIdx, false, true) : std::wstring();
}

// Levels down to the root come from the side's connection context, as the tree starts there;
// deeper ones come from the node's names, which run innermost first. With rootLevel 2 and names
// {col, tab}, level 3 takes names[1], tab, and level 4 takes names[0], col. A level with no name
// gives empty text.
std::wstring TSchemaCompare::LevelName(const TSchCmpItem* node, TSourceIndex srcIdx, bool useTarget, int level) const {
    if (level < 1) return {};
    if (level <= rootLevel) {
        PCacheObject o = objInfo[useTarget ? 1 : srcIdx].ad.pobj[level];
        return o ? o->name() : std::wstring();
    }
    if (!node) return {};
    std::vector<std::wstring> names = node->GetObjNames(srcIdx);
    const std::size_t depth = static_cast<std::size_t>(level - rootLevel); // 1: the topmost below the root
    return depth <= names.size() ? names[names.size() - depth] : std::wstring();
}

// Fills a node's DDL once for each side it exists on: a CREATE rule comes first, and the catalogue
// is asked only when no rule fits.
void TSchemaCompare::LoadDDL(TSchCmpItem* item) {
    if (!item || item->DDLLoaded != 0) return;
    // Marked before the work starts, so a CREATE template that uses the DDL macro on the same node
    // returns here instead of recursing without end.
    item->DDLLoaded = 2;
    for (int side = 0; side < (hasTarget ? 2 : 1); ++side) {
        if (!item->HasSrc(side)) continue;
        if (const TSchemaCompareQueryPref* r = FindRule(item, side, side, L"", item->objType, L"CREATE")) {
            StoreDDL(item, side, ExpandTemplate(*r, item, side, side, false, true));
            continue;
        }
        TSchCmpSide& s = objInfo[side];
        if (!s.am) continue;
        // The compared object itself: the catalogue's DDL (an extended object has none there).
        if (item == s.root.get() && rootLevel == 3) {
            // Works on a copy of the side's request, so the context other methods read from it is
            // unchanged.
            if (!s.ad.isExObject()) {
                TAssistData ad = s.ad;
                StoreDDL(item, side, s.am->GetObjectDDL(ad, nullptr, false, false, 0));
            }
            continue;
        }
        if (!item->IsDBObject()) continue;
        // The item's catalogue objects, level by level from the side's context down to the
        // object level, each looked up by its name in the level below the one before.
        const std::vector<std::wstring> names = item->GetObjNames(side);
        TAssistData ad = s.ad;
        int level = rootLevel;
        bool found = true;
        // Names run innermost first, so the walk goes backwards. Each match is put into the
        // request, which makes it the parent for the next lookup; a name that is not found ends
        // the walk. It stops at level 3, since DDL is fetched for whole objects.
        for (auto n = names.rbegin(); n != names.rend() && level < 3 && found; ++n) {
            ++level;
            ad.qType = level == 1 ? qtDatabases : level == 2 ? qtSchemas : qtObjects;
            const int arr = s.am->CacheGetData(ad);
            found = false;
            if (arr >= 2)
                for (auto& o : s.am->cache->obj[static_cast<std::size_t>(arr)])
                    if (EqualText(o.name(), *n)) {
                        ad.pobj[level] = &o;
                        found = true;
                        break;
                    }
        }
        // A walk that ends above the object level, as for a schema, stores nothing.
        if (found && level == 3) {
            ad.qType = qtColumns;
            StoreDDL(item, side, s.am->GetObjectDDL(ad, nullptr, false, false, 0));
        }
    }
}

} // namespace qv

#include "refactor/SqlFormatter.h"

#include <algorithm>
#include <cwctype>
#include <vector>

#include "assist/KwTables.h"
#include "db/sql/ScriptSplit.h"
#include "db/sql/SqlScan.h"
#include "db/sql/dbUtils.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "refactor/FormatRules.h"
#include "refactor/KwSnips.h"

namespace qv {
using namespace std::string_view_literals;

TFormatOptions TFormatOptions::Of(const TFormatRulesPref& s) {
    TFormatOptions o;
    const int db = s.DbType();
    o.dbType = db < 0 ? dbOracle : TDbType(db);
    o.maxLineLen = s.maxLineLen;
    o.maxBrkLen = s.maxBrkLen;
    o.spaceBr = s.spaceBr;
    o.spaceOper = s.spaceOper;
    o.separate = s.separate;
    o.alignTypes = s.alignTypes;
    o.alignAssign = s.alignAssign;
    o.alignAlias = s.alignAlias;
    o.maxAlignLen = s.maxAlignLen;
    return o;
}

std::wstring ExpandHeaderMacros(const std::wstring& header, const TFormatRun& run) {
    static const wchar_t* const names[] = {L"$DATE$", L"$TIME$",   L"$SERVER$",  L"$LOGIN$",     L"$DB$",
                                           L"$USER$", L"$OSUSER$", L"$MACHINE$", L"$QV_TARGET$", L"$QV_VERSION$"};
    std::wstring s = header;
    for (const wchar_t* n : names) {
        const size_t at = s.find(n);
        if (at == std::wstring::npos) continue;
        std::wstring v;
        if (!run.macro || !run.macro(n, v)) v.clear();
        s.replace(at, wcslen(n), v);
    }
    return s;
}

namespace {

bool IsTSql(TDbType db) { return db == dbSqlServer || db == dbSybASE || db == dbSybASA; }
bool IsBlockFamily(TDbType db) { return db == dbOracle || db == dbPostgre || db == dbRedshift || db == dbGreenplum; }

// A statement keyword of the dialect: one that starts a statement only at a statement start.
bool IsStmtKeyword(std::wstring_view w, TDbType db) {
    if (w.size() < 2) return false;
    if (FmtInList(
            w, {L"if",     L"set",    L"drop",   L"exec",    L"goto",    L"open",     L"alter",   L"close",  L"fetch",
                L"grant",  L"while",  L"commit", L"create",  L"cursor",  L"delete",   L"insert",  L"rename", L"return",
                L"revoke", L"select", L"update", L"declare", L"execute", L"rollback", L"truncate"}))
        return true;
    if (IsTSql(db))
        return FmtInList(w, {L"go", L"end", L"dbcc", L"kill", L"begin", L"break", L"print", L"backup", L"restore",
                             L"waitfor", L"continue", L"raiserror", L"use"});
    if (FmtInList(w, {L"for", L"call", L"exit", L"lock", L"audit", L"raise", L"repeat", L"analyze", L"savepoint"}))
        return true;
    switch (db) {
        case dbMySql:
            return FmtInList(w, {L"use", L"show", L"handler", L"replace", L"flush"});
        case dbOracle:
            return FmtInList(w, {L"type", L"purge", L"forall", L"pragma", L"merge", L"comment", L"connect", L"explain",
                                 L"associate", L"flashback"});
        case dbDB2:
            return FmtInList(w, {L"flush", L"merge", L"comment", L"connect", L"explain", L"associate", L"flashback",
                                 L"allocate", L"disconnect"});
        default:
            return false;
    }
}

// Tokens after which a new statement may begin.
bool StartsStatementsAfter(std::wstring_view w) {
    return w == L";"sv || FmtInList(w, {L"begin", L"loop", L"repeat", L"else", L"then", L"do", L"is"});
}

// Words that follow a name as a clause of the statement, never as its alias.
bool IsClauseWord(std::wstring_view w) {
    return FmtInList(
        w, {L"from",  L"join",   L"on",     L"inner",     L"left",    L"right",  L"full",  L"cross",     L"natural",
            L"outer", L"where",  L"group",  L"order",     L"having",  L"into",   L"union", L"intersect", L"except",
            L"minus", L"limit",  L"offset", L"fetch",     L"using",   L"window", L"for",   L"when",      L"then",
            L"else",  L"end",    L"and",    L"or",        L"not",     L"is",     L"in",    L"like",      L"between",
            L"over",  L"values", L"set",    L"returning", L"collate", L"escape"});
}

// 16 bytes: a 10 MB script has about two million of them.
struct TTok {
    uint32_t s = 0, e = 0;
    int32_t nlBefore = 0; // line breaks in the source gap before the token (LF, CR LF or CR)
    TTokenType tt = ttEof;
    bool gapBefore = false;
    bool lineComment = false;
};

// PostgreSQL's operator characters: a run of them is one operator, as the server's lexer reads
// it ("<->", "<->>", "!=-", "->>"), except that "--" and "/*" start a comment, and that a run of
// several ending in "+" or "-" gives those back unless it holds one of "~!@#%^&|`?" ("=-1" is
// "=" and a sign).
bool IsPgOpChar(wchar_t c) {
    switch (c) {
        case L'+':
        case L'-':
        case L'*':
        case L'/':
        case L'<':
        case L'>':
        case L'=':
        case L'~':
        case L'!':
        case L'@':
        case L'#':
        case L'%':
        case L'^':
        case L'&':
        case L'|':
        case L'`':
        case L'?':
            return true;
        default:
            return false;
    }
}

// The end of the PostgreSQL operator that starts at p.
const wchar_t* PgOperatorEnd(const wchar_t* p) {
    const wchar_t* e = p;
    while (IsPgOpChar(*e)) {
        if (e > p && ((e[0] == L'-' && e[1] == L'-') || (e[0] == L'/' && e[1] == L'*'))) break;
        if (e == p && ((e[0] == L'-' && e[1] == L'-') || (e[0] == L'/' && e[1] == L'*'))) break;
        ++e;
    }
    if (e - p > 1) {
        bool special = false;
        for (const wchar_t* q = p; q < e; ++q)
            special = special || std::wstring_view(L"~!@#%^&|`?").find(*q) != std::wstring_view::npos;
        if (!special)
            while (e - p > 1 && (e[-1] == L'+' || e[-1] == L'-')) --e;
    }
    return e > p ? e : p + 1;
}

bool IsOperatorText(std::wstring_view t) {
    return t == L"="sv || t == L"<>"sv || t == L"!="sv || t == L"<"sv || t == L">"sv || t == L"<="sv || t == L">="sv ||
           t == L"+"sv || t == L"-"sv || t == L"*"sv || t == L"/"sv || t == L"||"sv || t == L"%"sv;
}

// Only blanks stand before p on its line.
bool LineStartsAt(const wchar_t* base, const wchar_t* p) {
    while (p > base && (p[-1] == L' ' || p[-1] == L'\t')) --p;
    return p == base || p[-1] == L'\n' || p[-1] == L'\r';
}

// A client terminator that a quote character starts ("DELIMITER `"): where it stands it ends a
// statement instead of opening a quoted name or a literal.
bool IsQuoteTerm(std::wstring_view term) {
    return !term.empty() && (term[0] == L'`' || term[0] == L'\'' || term[0] == L'"');
}

// The tokens of src from position from on. hostCmds: "!!" lines are the host's commands;
// quoteTerm: the client's terminator when a quote character starts it.
std::vector<TTok> Tokenize(const std::wstring& src, TDbType db, size_t from, bool hostCmds,
                           std::wstring_view quoteTerm = {}) {
    std::vector<TTok> toks;
    toks.reserve((src.size() - from) / 6 + 4);
    TToken tk;
    tk.flags = SqlDialectFlags(db);
    const wchar_t delim = GetDelimChar(db);
    const wchar_t* base = src.c_str();
    const wchar_t* p = base + from;
    const wchar_t* prevEnd = p;
    // The data lines of each COPY ... FROM STDIN, as the script splitter reads them (the client
    // sends them as they stand).
    // Each statement's literals are read as the session reads them then: the script's own
    // SET standard_conforming_strings changes them from the next statement on.
    std::vector<TScriptStmt> copies, stmts;
    const bool pg = db == dbPostgre || db == dbRedshift || db == dbGreenplum;
    if (pg) {
        stmts = SplitSqlScript(src, db, L";");
        for (const TScriptStmt& st : stmts)
            if (st.hasData) copies.push_back(st);
    }
    size_t nextCopy = 0, nextStmt = 0;
    for (;;) {
        if (pg) {
            while (nextStmt < stmts.size() && stmts[nextStmt].end <= size_t(p - base)) ++nextStmt;
            tk.flags = nextStmt < stmts.size() ? stmts[nextStmt].flags : SqlDialectFlags(db);
        }
        const TTokenType tt = GetToken(p, tk, delim, false, false);
        if (tt == ttEof) break;
        TTok t;
        t.s = uint32_t(tk.p - base);
        t.e = uint32_t(t.s + tk.len);
        t.tt = tt;
        if (!quoteTerm.empty() && std::wstring_view(tk.p, src.size() - t.s).substr(0, quoteTerm.size()) == quoteTerm) {
            t.e = uint32_t(t.s + quoteTerm.size());
            t.tt = ttSymbol;
            p = base + t.e;
        }
        if (pg && tt == ttSymbol && IsPgOpChar(*tk.p)) {
            // One operator as the server reads it, never split by spacing or a line wrap.
            const wchar_t* e = PgOperatorEnd(tk.p);
            if (e > tk.p + tk.len) {
                t.e = uint32_t(e - base);
                p = e;
            }
        }
        // A literal's prefix is part of it ("B'0101'", "X'1f'", "U&'d\0061t'", U&"name"): no
        // blank or line break may come between them.
        if (pg && tt == ttIdent && tk.len <= 2) {
            const wchar_t* q = tk.p + tk.len;
            const bool uAmp =
                tk.len == 1 && (*tk.p == L'u' || *tk.p == L'U') && q[0] == L'&' && (q[1] == L'\'' || q[1] == L'"');
            const bool bx =
                tk.len == 1 && std::wstring_view(L"bBxXnN").find(*tk.p) != std::wstring_view::npos && q[0] == L'\'';
            if (uAmp || bx) {
                const wchar_t* open = uAmp ? q + 1 : q;
                const wchar_t* end = *open == L'"'
                                         ? SqlSkipQuotedName(open, nullptr)
                                         : SqlSkipString(open, nullptr, !uAmp && (tk.flags & sdBackslashStrings));
                t.e = uint32_t(end - base);
                t.tt = *open == L'"' ? ttDelimIdent : ttString;
                p = end;
            }
        }
        // psql's own commands ("\set", "\pset null ...", "\gset") run to the end of their line and
        // are its words, not SQL: they are kept as they stand, like a line comment.
        if (db == dbPostgre && tt == ttSymbol && *tk.p == L'\\' && (tk.p == base || tk.p[-1] <= L' ') &&
            (iswalpha(tk.p[1]) || tk.p[1] == L'!' || tk.p[1] == L'?' || tk.p[1] == L'.')) {
            const wchar_t* q = tk.p;
            while (*q && *q != L'\r' && *q != L'\n') ++q;
            t.e = uint32_t(q - base);
            p = q;
            t.tt = ttComment;
            t.lineComment = true;
        }
        // The host's script mode ("!!dir"): the rest of the line is the host's, kept as it stands.
        if (hostCmds && tt == ttSymbol && tk.p[0] == L'!' && tk.p[1] == L'!' && LineStartsAt(base, tk.p)) {
            const wchar_t* q = tk.p;
            while (*q && *q != L'\r' && *q != L'\n') ++q;
            t.e = uint32_t(q - base);
            p = q;
            t.tt = ttComment;
            t.lineComment = true;
        }
        // "x:=1": the cursor reads a label "x:"; the name and ":=" are two tokens.
        if (tt == ttIdent && tk.len > 1 && tk.p[tk.len - 1] == L':' && tk.p[tk.len] == L'=') {
            --t.e;
            p = base + t.e;
        }
        // "1e-5" and "2.5E3": the exponent belongs to the number.
        if (tt == ttNumber && (*p == L'e' || *p == L'E')) {
            const wchar_t* q = p + 1;
            if (*q == L'+' || *q == L'-') ++q;
            if (*q >= L'0' && *q <= L'9') {
                while (*q >= L'0' && *q <= L'9') ++q;
                if (SqlIsSepStd(*q) || !*q) { // "0.0e1a" stays as the server reads it
                    p = q;
                    t.e = uint32_t(p - base);
                }
            }
        }
        for (const wchar_t* g = prevEnd; g < tk.p; ++g)
            if (*g == L'\n' || (*g == L'\r' && g[1] != L'\n')) ++t.nlBefore; // a CR alone ends a line too
        t.gapBefore = tk.p > prevEnd;
        // (A psql command read above is one already.)
        t.lineComment = t.lineComment || (tt == ttComment && !(tk.p[0] == L'/' && tk.p[1] == L'*'));
        // Symbols that stand together in the source are one operator as far as spacing goes
        // ("::", ":=", "=>", "->>", "@>"): they are never split.
        // The rows of "COPY ... FROM STDIN;" follow it up to its "\\." line: data, kept as it stands.
        while (nextCopy < copies.size() && copies[nextCopy].dataBegin <= t.s) ++nextCopy;
        if (nextCopy < copies.size() && tt == ttSymbol && *tk.p == L';' && copies[nextCopy].end <= t.s) {
            const TScriptStmt& st = copies[nextCopy++];
            // The rest of the COPY line goes with the rows, and so does the end marker's line
            // with its line break: the rows keep one style.
            const wchar_t* d = p;
            while (d < base + st.dataBegin && (*d == L' ' || *d == L'\t')) ++d;
            const wchar_t* e = base + st.dataEnd;
            while (*e && *e != L'\n') ++e;
            if (*e) ++e;
            toks.push_back(t);
            prevEnd = base + t.e;
            TTok data;
            data.s = uint32_t(d - base);
            data.e = uint32_t(e - base);
            data.tt = ttComment;
            data.lineComment = true;
            data.gapBefore = d > p;
            toks.push_back(data);
            prevEnd = e;
            p = e;
            continue;
        }
        toks.push_back(t);
        prevEnd = base + t.e;
    }
    return toks;
}

struct TRuleInfo {
    const TFormatRule* rule = nullptr;
    int itemId = 0;
    std::wstring indentInt, indentExt, indentBrc;
    int brace = 0;  // brackets open inside the rule
    int itemBr = 0; // of them, the rule's own "(" items
    int braceCur = 0;
    std::vector<size_t> brStack;
    size_t startPos = 0;
    TKwType kwSkip = kwNone; // a kind the rule takes as no item of its own: kwAnd after BETWEEN
    bool noBrWrap = false;
    bool isAlignT = false; // a laid-out list of column definitions is inside the rule's bracket

    bool CurCompound() const {
        return itemId >= 0 && size_t(itemId) < rule->items.size() && rule->items[size_t(itemId)][0].isCompound;
    }
    bool IsAnchored(const wchar_t* w) const { return FmtEqWord(rule->Anchor(0), w); }
};

class TFormatRunner {
public:
    TFormatRunner(const std::wstring& src, const TFormatRules& rules, const TFormatOptions& opt, const TKwSnips* kw,
                  const TFormatRun& run)
        : src_(src),
          rules_(rules),
          opt_(opt),
          kw_(kw),
          run_(run),
          hostCmds_(run.hostCommands && IsTSql(opt.dbType)),
          toks_(Tokenize(src, opt.dbType, 0, hostCmds_)) {
        out_.reserve(src.size() + src.size() / 8 + 256);
    }

    std::wstring Run() {
        size_t first = 0;
        Header(first);
        for (i_ = first; i_ < toks_.size(); ++i_) Step();
        CloseAll();
        FlushDecl();
        FlushBlockDecl();
        // The text ends with its last token, and with one line break when the source has one
        // after it: a block left open (a BEGIN still being typed) owes no lines that would grow
        // with every run.
        // (A last token whose own text ends in a line break, a line comment or a string left
        // open, keeps it.)
        const std::wstring_view last = toks_.empty() ? std::wstring_view() : Text(toks_.back());
        const bool ownBreak = !last.empty() && (last.back() == L'\n' || last.back() == L'\r');
        while (!out_.empty() && (out_.back() == L' ' || out_.back() == L'\t' ||
                                 (!ownBreak && (out_.back() == L'\r' || out_.back() == L'\n'))))
            out_.pop_back();
        if (!toks_.empty()) {
            bool eol = false;
            for (size_t k = toks_.back().e; k < src_.size(); ++k)
                if (src_[k] == L'\n') eol = true;
            if (eol && !out_.empty()) out_ += L"\r\n";
        }
        return std::move(out_);
    }

private:
    const std::wstring& src_;
    const TFormatRules& rules_;
    const TFormatOptions& opt_;
    const TKwSnips* kw_;
    const TFormatRun& run_;
    const bool hostCmds_;
    std::vector<TTok> toks_;
    std::wstring out_;
    size_t lineStart_ = 0;
    size_t commentEnd_ = std::wstring::npos; // output position after the last line comment
    std::vector<TRuleInfo> stack_;
    size_t i_ = 0;
    bool stmtStart_ = true;
    bool afterUnion_ = false;
    int pendingNl_ = 0;   // line breaks owed before the next token
    size_t stmtOut_ = 0;  // output position where the current statement began
    std::wstring stmtKw_; // the word the current statement began with
    bool started_ = false;
    int plainBr_ = 0;                       // brackets open while no rule is open
    bool stmtWith_ = false;                 // the statement began with WITH: its main statement follows the CTEs
    bool joinLead_ = false;                 // INNER, LEFT ... wrote the JOIN item's lead; JOIN writes its word only
    std::wstring delim_;                    // the terminator a DELIMITER line named
    size_t cmdLine_ = std::wstring::npos;   // output line start of the last DELIMITER command
    size_t noWrapUntil_ = 0;                // source position: the end of the line of a DELIMITER word
    size_t noWrapLine_ = 0;                 // ... and the output line it stands on
    size_t minusEnd_ = std::wstring::npos;  // output position after the last minus sign
    size_t declMark_ = std::wstring::npos;  // declarations from here wait for their types to be aligned
    size_t blockMark_ = std::wstring::npos; // block family: the declarations of a routine begin here
    bool createStmt_ = false;               // the statement began with CREATE
    bool routineStmt_ = false;              // ... and creates a routine, whose AS or IS opens its declarations

    std::wstring_view Text(const TTok& t) const { return std::wstring_view(src_).substr(t.s, t.e - t.s); }
    std::wstring_view Text(size_t k) const { return k < toks_.size() ? Text(toks_[k]) : std::wstring_view(); }
    const TTok* Prev() const {
        for (size_t k = i_; k-- > 0;)
            if (toks_[k].tt != ttComment) return &toks_[k];
        return nullptr;
    }
    size_t NextSig(size_t k) const {
        while (k < toks_.size() && toks_[k].tt == ttComment) ++k;
        return k;
    }

    // ---- output ----
    bool AtLineStart() const {
        for (size_t k = lineStart_; k < out_.size(); ++k)
            if (out_[k] != L' ' && out_[k] != L'\t') return false;
        return true;
    }
    size_t Col() const { return out_.size() - lineStart_; }
    std::wstring Indent() const {
        std::wstring s = run_.baseIndent + ctlIndent_;
        for (const TRuleInfo& r : stack_) s += r.indentExt + r.indentBrc + r.indentInt;
        return s;
    }
    void TrimTrailing() {
        while (out_.size() > lineStart_ && (out_.back() == L' ' || out_.back() == L'\t')) out_.pop_back();
    }
    // The output ends in two minus signs that MySQL would read as a comment if a blank or a
    // line end followed them.
    bool AfterTwoMinus() const {
        return opt_.dbType == dbMySql && out_.size() == minusEnd_ && out_.size() >= 2 && out_[out_.size() - 2] == L'-';
    }
    void NewLine() {
        // A line that would read as the client's DELIMITER command in the next run goes on.
        if (LineIsClientCommand()) {
            if (!LastIsBlank()) out_ += L' ';
            return;
        }
        // MySQL reads "--" before a line end or a blank as a comment: two minus signs are
        // followed by what follows them.
        if (AfterTwoMinus()) return;
        TrimTrailing();
        out_ += L"\r\n";
        lineStart_ = out_.size();
        out_ += Indent();
    }
    // At a line start: the indentation of the stack, whatever was written there before.
    void TrimToStack() {
        out_.resize(lineStart_);
        out_ += Indent();
    }
    void EnsureLineStart() {
        if (out_.empty()) {
            out_ += Indent();
            return;
        }
        if (AtLineStart())
            TrimToStack();
        else
            NewLine();
    }
    // Removes a line break that ends the output (with the blanks around it), never one that
    // ends a line comment.
    void Join() {
        size_t k = out_.size();
        while (k > 0 && (out_[k - 1] == L' ' || out_[k - 1] == L'\t')) --k;
        if (k < 2 || out_[k - 1] != L'\n') return;
        size_t j = k - 1;
        if (j > 0 && out_[j - 1] == L'\r') --j;
        while (j > 0 && (out_[j - 1] == L' ' || out_[j - 1] == L'\t')) --j;
        if (j == 0 || j == commentEnd_) return;
        out_.resize(j);
        const size_t lf = out_.rfind(L'\n');
        lineStart_ = lf == std::wstring::npos ? 0 : lf + 1;
    }
    void PutRaw(std::wstring_view s) {
        out_.append(s);
        const size_t lf = s.rfind(L'\n');
        if (lf != std::wstring_view::npos) lineStart_ = out_.size() - (s.size() - lf - 1);
    }
    bool LastIsWordChar() const { return !out_.empty() && !SqlIsSepStd(out_.back()) && out_.back() > L' '; }
    bool LastIsBlank() const { return !out_.empty() && (out_.back() == L' ' || out_.back() == L'\t'); }

    // ---- header ----
    void Header(size_t& first) {
        if (!run_.atTop || rules_.header.empty()) return;
        const std::wstring& h = rules_.header;
        const size_t macro = h.find(L'$');
        std::wstring lead = h.substr(0, macro == std::wstring::npos ? h.size() : macro);
        while (!lead.empty() && lead.back() <= L' ') lead.pop_back();
        if (rules_.isHeader && !run_.noHeader) {
            PutRaw(ExpandHeaderMacros(h, run_));
            if (!out_.empty() && out_.back() != L'\n') PutRaw(L"\r\n");
        }
        // An old copy of the header at the top is dropped with the blanks after it.
        const bool usable = lead.size() > 3 || (lead.size() == 3 && lead[2] != L' ');
        while (usable && first < toks_.size() && toks_[first].tt == ttComment) {
            const std::wstring_view c = Text(toks_[first]);
            if (c.size() < lead.size() || !FmtEqWord(c.substr(0, lead.size()), lead)) break;
            ++first;
        }
        if (first > 0 && first < toks_.size()) toks_[first].nlBefore = 0;
        started_ = !out_.empty();
    }

    // ---- statements ----
    void CloseRule() {
        const TFormatRule* r = stack_.back().rule;
        const size_t start = stack_.back().startPos;
        stack_.pop_back();
        const std::wstring& a = r->Anchor(0);
        if (FmtEqWord(a, L"select")) {
            if (opt_.alignAssign) Align(start, amAssign);
            if (opt_.alignAlias) Align(start, amAlias);
        } else if (FmtInList(a, {L"from", L"join"})) {
            if (opt_.alignAlias) Align(start, amAlias);
        } else if (FmtEqWord(a, L"update")) {
            if (opt_.alignAssign) Align(start, amAssign);
        }
    }
    // Declarations that waited for the statements after them: their types line up now.
    void FlushDecl() {
        if (declMark_ != std::wstring::npos && opt_.alignTypes) Align(declMark_, amTypes);
        declMark_ = std::wstring::npos;
    }
    void FlushBlockDecl() {
        if (blockMark_ != std::wstring::npos && opt_.alignTypes) Align(blockMark_, amTypes);
        blockMark_ = std::wstring::npos;
    }
    void CloseAll() {
        while (!stack_.empty()) CloseRule();
    }
    // The current token begins a statement.
    void MarkStatementStart() {
        stmtOut_ = out_.size();
        stmtKw_ = std::wstring(Text(i_));
    }
    // sameKindFollows: the statement ends because a new one of its own kind begins without a
    // terminator between them (seAllConsec keeps such a run together).
    void EndStatement(bool separate, bool sameKindFollows = false) {
        while (!stack_.empty() && !stack_.back().CurCompound()) CloseRule();
        stmtStart_ = true;
        stmtWith_ = false;
        plainBr_ = 0;
        if (!separate) return;
        int want = 1;
        switch (opt_.separate) {
            case seAll:
                want = 2;
                break;
            case seAllConsec:
                want = sameKindFollows ? 1 : 2;
                break;
            case seMulti: {
                // Lines of the statement itself: a line wrapped before its first word is none.
                size_t from = stmtOut_;
                while (from < out_.size() &&
                       (out_[from] == L' ' || out_[from] == L'\t' || out_[from] == L'\r' || out_[from] == L'\n'))
                    ++from;
                want = out_.find(L'\n', from) != std::wstring::npos ? 2 : 1;
                break;
            }
            default:
                break;
        }
        pendingNl_ = std::max(pendingNl_, want);
    }

    // Line breaks before a token: those the formatter owes and those of the source (a blank
    // line at most; inside a statement none beyond one).
    void Breaks(const TTok& t, bool keepSourceBreaks) {
        int nl = keepSourceBreaks ? std::min(t.nlBefore, stack_.empty() && stmtStart_ ? 2 : 1) : 0;
        if (pendingNl_ && t.tt == ttComment && t.nlBefore == 0) {
            // A comment on the line of a statement's end stays there; the breaks come after it.
            return;
        }
        nl = std::max(nl, pendingNl_);
        pendingNl_ = 0;
        if (out_.empty() && !started_) return; // nothing written yet: no breaks before the first token
        if (nl == 0) {
            // A token the layout puts at a line start is indented as the next run indents it,
            // by what is open now (rules may have closed since the line began).
            if (keepSourceBreaks && lineStart_ > 0 && AtLineStart()) TrimToStack();
            return;
        }
        if (!AtLineStart() && LineIsClientCommand()) return;
        if (AtLineStart()) {
            // Already at a line start: count the breaks that are there.
            int have = 0;
            size_t k = lineStart_;
            while (k > 0 && have < 2) {
                size_t j = k - 1;
                if (out_[j] != L'\n') break;
                ++have;
                if (j > 0 && out_[j - 1] == L'\r') --j;
                size_t b = j;
                while (b > 0 && (out_[b - 1] == L' ' || out_[b - 1] == L'\t')) --b;
                if (b == 0 || out_[b - 1] != L'\n') break;
                k = b;
            }
            if (out_.size() == lineStart_ && lineStart_ == 0) have = 2;
            TrimToStack();
            for (; have < nl; ++have) NewLine();
            return;
        }
        for (int k = 0; k < nl; ++k) NewLine();
    }

    // ---- spacing of plain tokens ----
    static bool IsOperand(const TTok* t, std::wstring_view txt) {
        if (!t) return false;
        if (t->tt == ttIdent || t->tt == ttNumber || t->tt == ttString || t->tt == ttDelimIdent) return true;
        return txt == L")"sv;
    }
    bool IsPgOps() const { return opt_.dbType == dbPostgre || opt_.dbType == dbRedshift || opt_.dbType == dbGreenplum; }
    bool IsAttributePercent(size_t k) const {
        if (k + 1 >= toks_.size() || k == 0 || Text(k) != L"%"sv || toks_[k].gapBefore || toks_[k + 1].gapBefore)
            return false;
        return FmtInList(Text(k + 1), {L"type", L"rowtype", L"rowcount", L"found", L"notfound", L"isopen",
                                       L"bulk_rowcount", L"bulk_exceptions"});
    }
    void Space(const TTok& t) {
        const std::wstring_view txt = Text(t);
        if (AtLineStart()) return;
        const TTok* pv = Prev();
        const std::wstring_view ptxt = pv ? Text(*pv) : std::wstring_view();
        const bool adjacent = !t.gapBefore;
        // On a line the command word starts, the source's blanks stay: joining two of its words
        // would make the line the client's command in the next run.
        if (!adjacent && LineStartsWithClientWord()) {
            if (!LastIsBlank()) out_ += L' ';
            return;
        }
        // "delimiter-" is no client command, "delimiter -" would be one: what is glued to the word stays so.
        if ((opt_.dbType == dbMySql || opt_.dbType == dbDB2) && adjacent && pv && pv->tt == ttIdent &&
            IsClientCommandWord(ptxt))
            return;
        // psql reads a backslash after a blank as its command: one that stands glued stays so.
        if (opt_.dbType == dbPostgre && adjacent && txt == L"\\"sv) return;
        // MySQL reads "--" before a blank as a comment: two minus signs are followed by no blank.
        if (opt_.dbType == dbMySql && adjacent && i_ > 0 && toks_[i_ - 1].tt == ttSymbol && Text(i_ - 1) == L"-"sv &&
            out_.size() >= 2 && out_.back() == L'-' && out_[out_.size() - 2] == L'-')
            return;
        // PostgreSQL's operators that begin with "#" or "@" ("#>", "#>>", "#-", "@>", "@@") stay whole.
        // ("json#>array" is read as a word "json#" before ">"), and psql's "\;".
        if (IsPgOps() && adjacent && pv && !ptxt.empty() && !txt.empty()) {
            if (t.tt == ttSymbol && (ptxt.back() == L'#' || ptxt.back() == L'@' || ptxt == L"\\"sv)) return;
            if ((txt[0] == L'#' || txt[0] == L'@') && pv->tt == ttSymbol && ptxt != L")"sv && ptxt != L","sv &&
                ptxt != L"("sv)
                return;
        }
        if (IsPgOps() && txt == L"#"sv) {
            if (!adjacent && !LastIsBlank()) out_ += L' ';
            return;
        }
        // A cursor or type attribute ("sql%rowcount", "t.c%type") is one word, never a modulo.
        if (adjacent && (IsAttributePercent(i_) || (ptxt == L"%"sv && i_ > 0 && IsAttributePercent(i_ - 1)))) return;
        if (t.tt == ttSymbol && (txt == L","sv || txt == L";"sv || txt == L")"sv)) {
            if (!(pv && pv->lineComment)) TrimTrailing();
            // "a. ," is no "a.," (which the scanner reads as one name): the source's blank stays.
            if (!adjacent && ptxt == L"."sv && !out_.empty() && out_.back() == L'.') out_ += L' ';
            return;
        }
        // "a. 5" is no "a.5" (which reads as a name and the number .5): a blank the source has
        // between a "." and a number stays.
        if (!adjacent && ptxt == L"."sv && t.tt == ttNumber) {
            if (!LastIsBlank()) out_ += L' ';
            return;
        }
        // Nor is "1. 0" a "1.0", or "1. e5" a "1.e5": a blank after a number's point stays.
        if (!adjacent && pv && pv->tt == ttNumber && !ptxt.empty() && ptxt.back() == L'.') {
            if (!LastIsBlank()) out_ += L' ';
            return;
        }
        if (LastIsBlank()) {
            // the rule's span already spaced the token; a "(" or "." of the user is not followed by one
            if (out_.size() >= 2 && (out_[out_.size() - 2] == L'(' || out_[out_.size() - 2] == L'.') &&
                t.tt != ttComment)
                TrimTrailing();
            return;
        }
        if (!out_.empty() && (out_.back() == L'(' || out_.back() == L'.')) {
            if (t.tt == ttComment) out_ += L' ';
            return;
        }
        if (txt == L"."sv || ptxt == L"."sv) {
            if (!adjacent) out_ += L' ';
            return;
        }
        if (t.tt == ttComment) {
            if (txt[0] != L'\r' && txt[0] != L'\n') out_ += L' ';
            return;
        }
        const bool op = t.tt == ttSymbol && IsOperatorText(txt);
        const bool pop = pv && pv->tt == ttSymbol && IsOperatorText(ptxt);
        if (ptxt == L","sv && pv->tt == ttSymbol) {
            out_ += L' ';
            return;
        }
        // Symbols that stand together are kept so ("::", ":=", "->>"), but for a sign after a
        // comparison ("= -1").
        if (adjacent && pv && pv->tt == ttSymbol && t.tt == ttSymbol && ptxt != L")"sv && txt != L"("sv &&
            !((txt == L"-"sv || txt == L"+"sv) && FmtInList(ptxt, {L"=", L"<>", L"!=", L"<", L">", L"<=", L">="})))
            return;
        if (opt_.spaceOper != spNone && op && IsOperand(pv, ptxt)) {
            if (opt_.spaceOper == spBefore || opt_.spaceOper == spBoth) out_ += L' ';
            return;
        }
        if (opt_.spaceOper != spNone && pop && (t.tt != ttSymbol || txt == L"-"sv || txt == L"+"sv || txt == L"("sv)) {
            // after a binary operator ("a - b", not "= -1")
            const TTok* pp = nullptr;
            for (size_t k = i_; k-- > 0;)
                if (&toks_[k] == pv) {
                    for (size_t j = k; j-- > 0;)
                        if (toks_[j].tt != ttComment) {
                            pp = &toks_[j];
                            break;
                        }
                    break;
                }
            const bool binary = IsOperand(pp, pp ? Text(*pp) : std::wstring_view());
            if (binary) {
                if (opt_.spaceOper == spAfter || opt_.spaceOper == spBoth) out_ += L' ';
                return;
            }
        }
        // a name glued to a number in the source ("0.0e1a") stays glued: a blank would make it an alias
        if (adjacent && pv && pv->tt == ttNumber) return;
        if (!adjacent || (LastIsWordChar() && !txt.empty() && !SqlIsSepStd(txt[0]))) out_ += L' ';
    }

    // The length that must fit on the line: a qualified name goes whole.
    size_t WrapLen(size_t k) const {
        // A token over several lines ($$ bodies, block strings) counts to its first line break.
        // A PL/pgSQL body is laid out with its opening quote on a line of its own.
        const std::wstring_view own = Text(toks_[k]);
        if (toks_[k].tt == ttString) {
            const std::wstring_view tag = PlpgsqlTag(own);
            if (!tag.empty()) return tag.size();
        }
        const size_t lf = own.find_first_of(L"\r\n");
        if (lf != std::wstring_view::npos) return lf;
        size_t e = toks_[k].e;
        if (toks_[k].tt != ttIdent && toks_[k].tt != ttDelimIdent) return e - toks_[k].s; // "(" begins no name
        // (A blank after the "." goes, a line break stays and ends the name's first line; a
        // comment after the "." is no part of the name, nor is a symbol: "x.\n;" becomes
        // "x. ;", which must count as it did over two lines.)
        for (size_t j = k + 1; j + 1 < toks_.size() && Text(j) == L"."sv && !toks_[j].gapBefore &&
                               toks_[j + 1].nlBefore == 0 && Text(j + 1) != L"."sv && toks_[j + 1].tt != ttComment &&
                               (toks_[j + 1].tt != ttSymbol || Text(j + 1) == L"*"sv);
             j += 2)
            e = toks_[j + 1].e;
        return e - toks_[k].s;
    }
    void Wrap(const TTok& t) {
        if (opt_.maxLineLen <= 0 || AtLineStart() || t.tt == ttComment) return;
        const std::wstring_view txt = Text(t);
        // nor before a cast ("::int") or a subscript: they belong to what stands before them
        if (txt == L"."sv || txt == L","sv || txt == L";"sv || txt == L")"sv || txt == L"::"sv || txt == L":"sv ||
            txt == L"["sv)
            return;
        const TTok* pv = Prev();
        if (pv && (Text(*pv) == L"."sv || Text(*pv) == L"@"sv || Text(*pv) == L"::"sv || Text(*pv) == L":"sv)) return;
        if (!out_.empty() && (out_.back() == L'.')) return;
        // nor before a backslash: at a line start it begins one of psql's commands
        if (opt_.dbType == dbPostgre && txt == L"\\"sv) return;
        // nor inside a cursor or type attribute: "sql%" and "rowcount" apart are a modulo
        if (IsAttributePercent(i_) || (i_ > 0 && Text(i_ - 1) == L"%"sv && IsAttributePercent(i_ - 1))) return;
        // A DELIMITER word that is not the command is neither moved to a line start nor parted
        // from the rest of its line: either could make it the command in the next run (whose
        // count of the words after it the spacing changes: "$%b" is "$ % b").
        if ((t.s < noWrapUntil_ && lineStart_ == noWrapLine_) || (t.tt == ttIdent && IsClientCommandWord(txt))) return;
        // MySQL reads "--" before a line end as a comment: two minus signs end no line.
        if (opt_.dbType == dbMySql && out_.size() >= 2 && out_.back() == L'-' && out_[out_.size() - 2] == L'-') return;
        if (Col() + 1 + WrapLen(i_) > size_t(opt_.maxLineLen)) NewLine();
    }
    // MySQL's DELIMITER, DB2's TERMINATOR: the client's command word.
    bool IsClientCommandWord(std::wstring_view w) const {
        return (opt_.dbType == dbMySql && FmtEqWord(w, L"delimiter")) ||
               (opt_.dbType == dbDB2 && FmtEqWord(w, L"terminator"));
    }
    // The output line so far reads as the client's command in the next run: the command word
    // first, then one word ("DELIMITER x", "delimiter;"). A break after it would make it one,
    // unless it is the command (cmdLine_).
    // The output line starts with the client's command word without being its command line.
    bool LineStartsWithClientWord() const {
        if ((opt_.dbType != dbMySql && opt_.dbType != dbDB2) || lineStart_ == cmdLine_) return false;
        const std::wstring_view line = std::wstring_view(out_).substr(std::min(lineStart_, out_.size()));
        size_t k = 0;
        while (k < line.size() && line[k] <= L' ') ++k;
        const size_t b = k;
        while (k < line.size() && line[k] > L' ' && !SqlIsSepStd(line[k])) ++k;
        return IsClientCommandWord(line.substr(b, k - b));
    }
    bool LineIsClientCommand() const {
        if (opt_.dbType != dbMySql && opt_.dbType != dbDB2) return false;
        if (lineStart_ == cmdLine_) return false;
        const std::wstring_view line = std::wstring_view(out_).substr(std::min(lineStart_, out_.size()));
        size_t k = 0;
        while (k < line.size() && line[k] <= L' ') ++k;
        const size_t b = k;
        while (k < line.size() && line[k] > L' ' && !SqlIsSepStd(line[k])) ++k;
        int words = 0;
        if (!IsClientCommandWord(line.substr(b, k - b))) {
            // "delimitern" under the terminator "n" is the word and the terminator (SplitTerminator)
            const size_t n = delim_.size();
            if (n == 0 || k - b <= n || !IsClientCommandWord(line.substr(b, k - b - n)) ||
                !FmtEqWord(line.substr(k - n, n), delim_))
                return false;
            words = 1;
        }
        while (k < line.size()) {
            while (k < line.size() && line[k] <= L' ') ++k;
            if (k >= line.size()) break;
            ++words;
            while (k < line.size() && line[k] > L' ') ++k;
        }
        return words == 1;
    }

    void WritePlain(const TTok& t) {
        // psql reads a backslash at a line start as its command: one glued to what stands
        // before it stays on that line, whatever line break the layout owes there.
        if (opt_.dbType == dbPostgre && !t.gapBefore && Text(t) == L"\\"sv)
            for (size_t had = 0; lineStart_ > 0 && AtLineStart() && out_.size() != had;) {
                had = out_.size();
                Join();
            }
        Wrap(t);
        if (t.tt == ttIdent && IsClientCommandWord(Text(t))) {
            size_t e = t.e;
            while (e < src_.size() && src_[e] != L'\r' && src_[e] != L'\n') ++e;
            noWrapUntil_ = e;
            noWrapLine_ = lineStart_;
        }
        Space(t);
        std::wstring_view txt = Text(t);
        // a word after AS is the name given there ("count(*) AS count"), spelled as the user did
        const TTok* pv = Prev();
        const bool named =
            pv && pv->tt == ttIdent && FmtEqWord(Text(*pv), L"as") && !SqlIsSepStd(Text(t)[0]) &&
            !IsStmtKeyword(Text(t), opt_.dbType) &&
            !FmtInList(
                Text(t),
                {L"select",   L"with",       L"values",     L"table",       L"begin",    L"not",      L"materialized",
                 L"identity", L"row",        L"restrict",   L"cascade",     L"enum",     L"range",    L"on",
                 L"implicit", L"assignment", L"permissive", L"restrictive", L"integer",  L"int",      L"varchar",
                 L"char",     L"text",       L"date",       L"numeric",     L"decimal",  L"bigint",   L"smallint",
                 L"double",   L"real",       L"boolean",    L"timestamp",   L"time",     L"interval", L"json",
                 L"jsonb",    L"signed",     L"unsigned",   L"binary",      L"datetime", L"float",    L"nchar"});
        if (kw_ && t.tt == ttIdent && !IsQualifiedPart() && !named && !IsListedName(t)) {
            if (const auto* k = kw_->FindKw(txt)) {
                if (k->body.size() == txt.size()) txt = k->body;
            }
        }
        std::wstring body;
        if (t.tt == ttString && PlpgsqlBody(txt, body)) txt = body;
        // The blanks that end a line comment's line go now, not after its end is taken.
        if (t.lineComment)
            while (!txt.empty() && (txt.back() == L' ' || txt.back() == L'\t')) txt.remove_suffix(1);
        PutRaw(txt);
        if (t.tt == ttSymbol && txt == L"-"sv) minusEnd_ = out_.size();
        if (t.lineComment) {
            commentEnd_ = out_.size();
            pendingNl_ = std::max(pendingNl_, 1);
        }
    }
    // A PostgreSQL routine's or DO block's body in dollar quotes that is PL/pgSQL (it opens with
    // DECLARE, BEGIN or a block label) is laid out by the same rules, between its quotes on
    // lines of their own; any other body (an SQL function's, another language's) stays as written.
    // The tag ("$$", "$body$") of such a body, and its text between the quotes; empty when the
    // token is none.
    std::wstring_view PlpgsqlTag(std::wstring_view tok, std::wstring_view* innerOut = nullptr) const {
        if (!(opt_.dbType == dbPostgre || opt_.dbType == dbRedshift || opt_.dbType == dbGreenplum)) return {};
        if (tok.size() < 4 || tok[0] != L'$') return {};
        const size_t tagEnd = tok.find(L'$', 1);
        if (tagEnd == std::wstring_view::npos) return {};
        const std::wstring_view tag = tok.substr(0, tagEnd + 1);
        if (tok.size() < 2 * tag.size() || tok.substr(tok.size() - tag.size()) != tag) return {};
        std::wstring_view inner = tok.substr(tag.size(), tok.size() - 2 * tag.size());
        while (!inner.empty() && iswspace(inner.front())) inner.remove_prefix(1);
        while (!inner.empty() && iswspace(inner.back())) inner.remove_suffix(1);
        size_t w = 0;
        while (w < inner.size() && !SqlIsSepStd(inner[w])) ++w;
        const std::wstring_view first = inner.substr(0, w);
        if (!(FmtEqWord(first, L"declare") || FmtEqWord(first, L"begin") || inner.substr(0, 2) == L"<<"sv)) return {};
        if (innerOut) *innerOut = inner;
        return tag;
    }
    bool PlpgsqlBody(std::wstring_view tok, std::wstring& out) const {
        std::wstring_view inner;
        const std::wstring_view tag = PlpgsqlTag(tok, &inner);
        if (tag.empty()) return false;
        TFormatRun run;
        run.atTop = false;
        run.plBody = true;
        const std::wstring laid = FormatSqlText(std::wstring(inner), rules_, opt_, kw_, run);
        out.assign(tag);
        out += L"\r\n";
        out += laid;
        out += L"\r\n";
        out += tag;
        return true;
    }
    // MySQL and SQLite name a column as it is written: a word alone between "(" or "," and ","
    // or ")" (a view's or an INSERT's column list, "SELECT a, count, b") is such a name.
    bool IsListedName(const TTok& t) const {
        if (opt_.dbType != dbMySql && opt_.dbType != dbSqlite) return false;
        const TTok* pv = Prev();
        const size_t n = NextSig(i_ + 1);
        if (!pv || n >= toks_.size()) return false;
        const std::wstring_view a = Text(*pv), b = Text(n);
        if (!((a == L"("sv || a == L","sv) && (b == L","sv || b == L")"sv))) return false;
        return !FmtInList(Text(t),
                          {L"null", L"default", L"true", L"false", L"unknown", L"current_timestamp", L"current_date",
                           L"current_time", L"current_user", L"asc", L"desc", L"all", L"distinct"});
    }
    bool IsQualifiedPart() const {
        const TTok* pv = Prev();
        if (pv && Text(*pv) == L"."sv && !toks_[i_].gapBefore) return true;
        return i_ + 1 < toks_.size() && Text(i_ + 1) == L"."sv && !toks_[i_ + 1].gapBefore;
    }

    // ---- rules ----
    void WriteItem(TRuleInfo& ri, const TRuleItem& it, const TTok& t) {
        const TFormatRule& r = *ri.rule;
        const std::wstring& rt = r.text;
        // The item's own layout replaces the breaks owed before it, but a line comment still
        // ends its line.
        if (commentEnd_ == out_.size() && !AtLineStart()) NewLine();
        pendingNl_ = 0;
        if (it.eolFlags) ri.indentInt.clear();
        if (it.eolFlags & 1) Join();
        // A keyword on the line after a "." stays off it: glued to the dot it would read as a
        // name in the next run.
        if (!out_.empty() && out_.back() == L'.' && i_ > 0 && Text(i_ - 1) == L"."sv) NewLine();
        // The span around the word: what the example has before and after it.
        size_t wordStart = size_t(it.txt[0]), wordEnd = wordStart + size_t(it.len[0]);
        if (wordStart > size_t(it.txt[1]) && rt[wordStart - 1] == L'[') {
            --wordStart;
            wordEnd = wordStart + 1;
            while (wordEnd < rt.size() && (!SqlIsSepStd(rt[wordEnd]) || rt[wordEnd] == L']')) ++wordEnd;
        }
        const size_t spanEnd = size_t(it.txt[1] + it.len[1]);
        const std::wstring_view pre = std::wstring_view(rt).substr(size_t(it.txt[1]), wordStart - size_t(it.txt[1]));
        const std::wstring_view post = std::wstring_view(rt).substr(wordEnd, spanEnd > wordEnd ? spanEnd - wordEnd : 0);
        WriteBlanks(pre, true);
        const std::wstring_view txt = Text(t);
        if (!AtLineStart() && LastIsWordChar() && !txt.empty() && !SqlIsSepStd(txt[0])) out_ += L' ';
        // "@ when" is no "@when" (a variable): the source's blank after "@", "#" or "$" stays.
        if (t.gapBefore && !AtLineStart() && !out_.empty() &&
            std::wstring_view(L"@#$").find(out_.back()) != std::wstring_view::npos && !txt.empty() &&
            !SqlIsSepStd(txt[0]))
            out_ += L' ';
        if (txt == L","sv || txt == L")"sv || txt == L";"sv) {
            TrimTrailing();
            // "a. ," is no "a.," (which the scanner reads as one name): the source's blank stays.
            const TTok* pv = Prev();
            if (t.gapBefore && pv && Text(*pv) == L"."sv && !out_.empty() && out_.back() == L'.') out_ += L' ';
        }
        // The rule's spelling where it is the same word; the token's own text otherwise.
        const size_t wordAt = out_.size();
        PutRaw(FmtEqWord(it.word, txt) ? std::wstring_view(it.word) : txt);
        if (it.word == L")"sv && ri.itemBr > 0 && !ri.brStack.empty()) {
            const size_t open = ri.brStack.back();
            if (!JoinBracket(ri, open, wordAt) && ri.isAlignT &&
                FmtInList(ri.rule->Anchor(0), {L"alter", L"create", L"procedure", L"function", L"type"}))
                Align(open, amBrackets);
            ri.isAlignT = false;
        } else if (it.word == L","sv && it.eolFlags && ri.itemBr > 0 && opt_.alignTypes) {
            ri.isAlignT = true;
        }
        WriteBlanks(post, false);
        if (it.eolFlags) {
            const std::wstring_view span = std::wstring_view(rt).substr(size_t(it.txt[1]), size_t(it.len[1]));
            const size_t keep = std::min(span.size(), size_t(it.eolIndent));
            ri.indentInt.assign(keep, L' ');
        } else if (it.itemPos[0] == 0 && it.itemPos[1] == 0 && !ri.IsAnchored(L"ALTER") && !ri.IsAnchored(L"CREATE")) {
            ri.indentInt.assign(size_t(it.len[1]), L' ');
        }
        if (it.word == L"("sv) {
            ++ri.brace;
            ++ri.itemBr;
            if (it.brIndent > 0) {
                const std::wstring_view span = std::wstring_view(rt).substr(size_t(it.txt[1]), size_t(it.len[1]));
                const size_t n = span.size() > size_t(it.brIndent) ? span.size() - size_t(it.brIndent) : 0;
                ri.indentBrc.append(n, L' ');
                ri.braceCur = int(n);
                ri.indentInt.clear();
            }
            ri.brStack.push_back(wordAt);
        } else if (it.word == L")"sv && ri.itemBr > 0) {
            --ri.brace;
            --ri.itemBr;
            ri.indentBrc.resize(ri.indentBrc.size() - std::min(ri.indentBrc.size(), size_t(ri.braceCur)));
            ri.braceCur = 0;
            if (!ri.brStack.empty()) ri.brStack.pop_back();
        }
        // a statement list begins after the words that start one, and after an anchor that opens one (DECLARE)
        stmtStart_ = StartsStatementsAfter(txt) || (it.itemPos[1] == 0 && it.isCompound);
    }
    // Short contents of a rule's brackets go onto one line: blanks (line breaks too) become one
    // space; contents of maxBrkLen characters or more, or with a comment or a string (whose
    // blanks are their own), stay as the rule laid them out, and so do the brackets of every
    // rule open around them.
    // Whether the blanks at out_[k] inside a joined bracket go, as the layout takes them out
    // after "(" and a name's "." when it spaces the tokens: a line break there would otherwise
    // become a blank that the next run takes out. A blank before a number, ",", ")" or ";",
    // and one after a number's point, stays ("a. 5", "a. ,", "1. e5").
    bool NoBlankAfter(const std::wstring& c, size_t close, size_t k) const {
        if (c.back() == L'(') return true;
        if (c.back() != L'.') return false;
        while (k < close && out_[k] <= L' ') ++k;
        const wchar_t next = k < close ? out_[k] : L')';
        if ((next >= L'0' && next <= L'9') || next == L',' || next == L')' || next == L';') return false;
        size_t b = c.size() - 1;
        while (b > 0 && (iswalnum(c[b - 1]) || c[b - 1] == L'_')) --b;
        return !(b < c.size() - 1 && c[b] >= L'0' && c[b] <= L'9'); // a number's point
    }
    bool JoinBracket(TRuleInfo& ri, size_t open, size_t close) {
        if (opt_.maxBrkLen <= 0 || ri.noBrWrap || open >= close || out_[open] != L'(') return false;
        std::wstring c;
        for (size_t k = open + 1; k < close; ++k) {
            const wchar_t ch = out_[k];
            if (ch == L'\'' || ch == L'"' || ch == L'`' || ch == L'[' || ch == L'$' ||
                (ch == L'-' && out_[k + 1] == L'-') || (ch == L'/' && out_[k + 1] == L'*') || ch == L'#')
                return false;
            if (ch <= L' ') {
                if (!c.empty() && c.back() != L' ' && !NoBlankAfter(c, close, k)) c += L' ';
            } else {
                c += ch;
            }
        }
        if (c.size() >= size_t(opt_.maxBrkLen)) { // with the blank before ")"
            for (TRuleInfo& r : stack_) r.noBrWrap = true;
            return false;
        }
        while (!c.empty() && c.back() == L' ') c.pop_back();
        if (!c.empty() && c != L"+"sv && (opt_.spaceBr == spAfter || opt_.spaceBr == spBoth)) c = L" " + c + L" ";
        std::wstring tail = out_.substr(close); // ")" and what follows it
        out_.resize(open);
        if (!c.empty() && (opt_.spaceBr == spBefore || opt_.spaceBr == spBoth) && !out_.empty() && out_.back() != L' ')
            out_ += L' ';
        out_ += L'(';
        out_ += c;
        out_ += tail;
        const size_t lf = out_.rfind(L'\n');
        lineStart_ = lf == std::wstring::npos ? 0 : lf + 1;
        if (commentEnd_ != std::wstring::npos && commentEnd_ > open) commentEnd_ = std::wstring::npos;
        return true;
    }

    // ---- Transact-SQL control flow ----
    // IF, WHILE and ELSE take one statement or a BEGIN ... END block as their body; the body
    // is indented one step (4 blanks) under its keyword, a block's statements one step under
    // BEGIN. Nothing ends these statements but the next statement, so the frames below follow
    // the statements as they begin.
    struct TCtl {
        enum TKind { cIf, cWhile, cElse, cBlock } kind;
        enum TState { sCond, sBody, sBlockBody, sDone } state;
        std::wstring indent; // of the frame's own keyword line
    };
    std::vector<TCtl> ctl_;
    std::wstring ctlIndent_;   // indentation of the statements at the current place
    bool tsqlNoSplit_ = false; // the plain statement under way takes statement keywords as words

    void CtlIndent() {
        ctlIndent_.clear();
        if (ctl_.empty()) return;
        const TCtl& c = ctl_.back();
        ctlIndent_ = c.indent;
        if (c.kind == TCtl::cBlock || c.state == TCtl::sBody) ctlIndent_ += L"    ";
    }
    // The frames whose body has ended go; an IF whose body ended waits for an ELSE.
    void CtlPopDone(bool keepIf) {
        while (!ctl_.empty()) {
            TCtl& c = ctl_.back();
            if (c.state == TCtl::sBody) c.state = TCtl::sDone;
            if (c.state != TCtl::sDone) break;
            if (keepIf && c.kind == TCtl::cIf) break;
            ctl_.pop_back();
        }
        CtlIndent();
    }
    // A body's statement is done: its frame, and those it completes, are done too.
    void CtlBodyEnded() {
        for (size_t k = ctl_.size(); k-- > 0;) {
            TCtl& c = ctl_[k];
            if (c.kind == TCtl::cBlock) break;
            if (c.state == TCtl::sBody || c.state == TCtl::sBlockBody) c.state = TCtl::sDone;
            if (c.state != TCtl::sDone) break;
        }
    }
    void CtlLine() {
        CtlIndent();
        if (out_.empty() && !started_) {
            out_ += Indent();
            return;
        }
        EnsureLineStart();
    }
    bool NoRuleOrBracketOpen() const {
        return plainBr_ == 0 &&
               std::all_of(stack_.begin(), stack_.end(), [](const TRuleInfo& r) { return r.brace == 0; });
    }

    // A statement keyword at the token: whether it begins a statement of its own.
    bool TSqlStatementStarts(std::wstring_view w) const {
        if (!stack_.empty()) {
            const TRuleInfo& top = stack_.back();
            if (top.IsAnchored(L"INSERT") && FmtInList(w, {L"select", L"exec", L"execute"})) return false;
            return true;
        }
        if (stmtStart_) return true;
        if (tsqlNoSplit_ || FmtEqWord(w, L"cursor")) return false;
        const TTok* pv = Prev();
        if (pv && FmtInList(Text(*pv), {L"grant",  L"revoke", L"deny",   L",",    L"for",   L"after", L"of",
                                        L"into",   L"exists", L"not",    L"(",    L"with",  L"as",    L"to",
                                        L"on",     L"from",   L"insert", L"open", L"close", L"fetch", L"deallocate",
                                        L"cursor", L"=",      L"then",   L"and",  L"or"}))
            return false;
        // "UPDATE(col)" in a trigger's IF is a function
        if (FmtEqWord(w, L"update") && i_ + 1 < toks_.size() && Text(i_ + 1) == L"("sv && !toks_[i_ + 1].gapBefore)
            return false;
        return true;
    }

    // Handles IF, WHILE, ELSE, BEGIN and END of Transact-SQL and the start of every statement
    // in its bodies; true when the token was written here.
    bool TSqlControl(const TTok& t, std::wstring_view w) {
        if (t.tt != ttIdent || IsPrefixed() || !NoRuleOrBracketOpen()) return false;
        const size_t n = NextSig(i_ + 1);
        const std::wstring_view nw = Text(n);
        const bool isElse = FmtEqWord(w, L"else");
        const bool isEnd = FmtEqWord(w, L"end") && !FmtEqWord(nw, L"CONVERSATION") &&
                           std::any_of(ctl_.begin(), ctl_.end(), [](const TCtl& c) { return c.kind == TCtl::cBlock; });
        const bool isBegin = FmtEqWord(w, L"begin") && !FmtInList(nw, {L"tran", L"work", L"dialog", L"distributed",
                                                                       L"transaction", L"conversation", L";"});
        const bool stmt = IsStmtKeyword(w, opt_.dbType) && TSqlStatementStarts(w);
        if (!isElse && !isEnd && !stmt && !isBegin) return false;
        // the statement before ends here
        const bool bodyStarts = !ctl_.empty() && ctl_.back().state == TCtl::sCond;
        if (!stack_.empty() || !stmtStart_) {
            EndStatement(!isElse && !isEnd && !bodyStarts, stmt && FmtEqWord(stmtKw_, w));
            DeclMarks(t, w);
        }
        tsqlNoSplit_ = FmtInList(w, {L"alter", L"create", L"grant", L"revoke", L"deny"});
        if (isEnd) {
            CtlBodyEnded();
            while (!ctl_.empty() && ctl_.back().kind != TCtl::cBlock) ctl_.pop_back();
            const std::wstring ind = ctl_.back().indent;
            ctl_.pop_back();
            CtlBodyEnded(); // the block was the body of the frame below
            CtlIndent();
            ctlIndent_ = ind;
            pendingNl_ = 0;
            Breaks(t, false);
            CtlLine();
            WritePlain(t);
            if (FmtInList(nw, {L"try", L"catch"})) {
                i_ = n;
                Space(toks_[i_]);
                WritePlain(toks_[i_]);
            }
            CtlIndent();
            pendingNl_ = std::max(pendingNl_, 1);
            stmtStart_ = true;
            started_ = true;
            return true;
        }
        if (isElse) {
            CtlBodyEnded();
            while (!ctl_.empty() && ctl_.back().kind != TCtl::cIf && ctl_.back().kind != TCtl::cBlock &&
                   ctl_.back().state == TCtl::sDone)
                ctl_.pop_back();
            if (ctl_.empty() || ctl_.back().kind != TCtl::cIf) return false;
            TCtl& c = ctl_.back();
            c.kind = TCtl::cElse;
            c.state = TCtl::sCond;
            ctlIndent_ = c.indent;
            pendingNl_ = 0;
            Breaks(t, false);
            CtlLine();
            WritePlain(t);
            pendingNl_ = std::max(pendingNl_, 1);
            stmtStart_ = true;
            started_ = true;
            return true;
        }
        // A statement begins: the bodies it ends go, the body it starts is indented.
        const bool elseIf =
            !ctl_.empty() && ctl_.back().kind == TCtl::cElse && ctl_.back().state == TCtl::sCond && FmtEqWord(w, L"if");
        if (!elseIf) {
            CtlPopDone(false);
            if (!ctl_.empty() && ctl_.back().state == TCtl::sCond) {
                ctl_.back().state = isBegin ? TCtl::sBlockBody : TCtl::sBody;
                CtlIndent();
                if (isBegin) ctlIndent_ = ctl_.back().indent;
                pendingNl_ = std::max(pendingNl_, 1);
            }
        }
        if (FmtInList(w, {L"if", L"while"}) || isBegin) {
            if (elseIf) {
                // ELSE IF stays on the ELSE line
                ctl_.back().kind = TCtl::cIf;
                ctl_.back().state = TCtl::sCond;
                pendingNl_ = 0;
                out_ += L' ';
            } else {
                Breaks(t, true);
                CtlLine();
                ctl_.push_back({isBegin               ? TCtl::cBlock
                                : FmtEqWord(w, L"if") ? TCtl::cIf
                                                      : TCtl::cWhile,
                                isBegin ? TCtl::sBlockBody : TCtl::sCond, ctlIndent_});
            }
            MarkStatementStart();
            WritePlain(t);
            if (isBegin && FmtInList(nw, {L"try", L"catch"})) {
                i_ = n;
                Space(toks_[i_]);
                WritePlain(toks_[i_]);
            }
            CtlIndent();
            if (isBegin) pendingNl_ = std::max(pendingNl_, 1);
            stmtStart_ = isBegin;
            started_ = true;
            return true;
        }
        // any other statement: on a line of its own at the body's indentation
        Breaks(t, true);
        CtlLine();
        MarkStatementStart();
        return false;
    }

    // ---- alignment ----
    enum TAlignMode { amBrackets, amTypes, amAssign, amAlias };
    // One token of the output as the alignment reads it (comments and blanks are passed over).
    struct TOutTok {
        size_t s = 0, e = 0;
        bool word = false; // a word, a number, "@name" or a quoted name or string
    };
    // The token of the output at or after p; false at its end.
    bool OutToken(size_t& p, TOutTok& t) const {
        const std::wstring& o = out_;
        const size_t n = o.size();
        const wchar_t* const base = o.c_str();
        // Comments, literals, quoted names and bodies end where the scanner core reads them.
        const unsigned flags = SqlDialectFlags(opt_.dbType);
        TSqlSpan span = ssNone;
        const wchar_t* after = nullptr;
        for (;;) {
            while (p < n && o[p] <= L' ') ++p;
            if (p >= n) return false;
            // (A dollar quote right after a number opens as after a blank: the number ended there.)
            const wchar_t prev = p == 0 ? 0 : o[p] == L'$' && o[p - 1] >= L'0' && o[p - 1] <= L'9' ? L' ' : o[p - 1];
            span = SqlSpanAt(base + p, base + n, prev, flags, &after);
            if (span != ssLineComment && span != ssBlockComment) break;
            p = size_t(after - base);
        }
        t.s = p;
        t.word = true;
        const wchar_t c = o[p];
        if (span != ssNone) {
            p = size_t(after - base);
        } else if (!SqlIsSepStd(c) || c > 127 ||
                   ((c == L'@' || c == L':') && p + 1 < n && (!SqlIsSepStd(o[p + 1]) || o[p + 1] == L'@'))) {
            // (A number ends before a dollar quote glued to it, as the scanner reads "1$$x$$".)
            const bool number = c >= L'0' && c <= L'9' && IsPgOps();
            size_t k = p + 1;
            while (k < n && (!SqlIsSepStd(o[k]) || o[k] == L'@') && !(number && o[k] == L'$')) ++k;
            p = k;
        } else {
            t.word = false;
            p = p + 1;
            if (c == L':' && p < n && o[p] == L'=') ++p; // ":=" is one token here
        }
        t.e = p;
        return true;
    }
    std::wstring_view OutText(const TOutTok& t) const { return std::wstring_view(out_).substr(t.s, t.e - t.s); }
    // Display column of an output position: tabs to multiples of 4.
    size_t OutCol(size_t pos) const {
        size_t ls = pos;
        while (ls > 0 && out_[ls - 1] != L'\n') --ls;
        size_t col = 0;
        for (size_t k = ls; k < pos; ++k) col = out_[k] == L'\t' ? (col / 4 + 1) * 4 : col + 1;
        return col;
    }

    // Lines up what follows the names of a list into one column: the data types of declarations
    // (types) and column definitions (brackets, from a "(" at start), the "=" of assignments and
    // the aliases of a select list and its FROM items. Only blanks change; positions kept for
    // the open rules move with the text.
    void Align(size_t start, TAlignMode mode) {
        if (start >= out_.size()) return;
        if (mode == amBrackets && out_[start] != L'(') return;
        static const std::initializer_list<const wchar_t*> notAligned = {L"MEMBER",  L"STATIC",  L"UNIQUE",
                                                                         L"FOREIGN", L"PRIMARY", L"CONSTRAINT"};
        struct TEntry {
            size_t pos, col;
            bool as;
        };
        std::vector<TEntry> ents;
        size_t p = mode == amBrackets ? start + 1 : start;
        int depth = 0;
        bool entry = mode == amBrackets || mode == amTypes; // the next token starts an entry
        bool seek = false;                                  // aliases: the entry's name is still to be found
        bool closed = false;
        TOutTok t, n, a;
        auto record = [&](size_t pos, bool as) {
            size_t k = pos;
            while (k < out_.size() && (out_[k] == L' ' || out_[k] == L'\t')) ++k;
            if (k >= out_.size() || out_[k] == L'\r' || out_[k] == L'\n' || out_[k] == L',') return;
            // Only a blank widens: one put between tokens that stand together ("v:x") would
            // be kept by the next run and the line read one longer.
            if (k == pos && mode != amAssign) return;
            const size_t col = OutCol(pos);
            if (opt_.maxAlignLen > 0 && col > size_t(opt_.maxAlignLen)) return;
            if (!ents.empty() && out_.find(L'\n', ents.back().pos) >= pos) ents.pop_back();
            ents.push_back({pos, col, as});
        };
        while (OutToken(p, t)) {
            const std::wstring_view w = OutText(t);
            if (!t.word) {
                if (w == L"("sv || w == L"["sv || w == L"{"sv) {
                    ++depth;
                    continue;
                }
                if (depth > 0 && (w == L"]"sv || w == L"}"sv)) {
                    --depth;
                    continue;
                }
                if (w == L")"sv) {
                    if (depth == 0) {
                        if (mode == amBrackets || mode == amAlias) {
                            closed = true;
                            break;
                        }
                        continue;
                    }
                    --depth;
                    if (depth > 0 || !seek) continue;
                } else {
                    if (depth == 0 && (w == L","sv || (w == L";"sv && mode == amTypes && IsBlockFamily(opt_.dbType)))) {
                        entry = true;
                        seek = false;
                    }
                    continue;
                }
            }
            if (depth > 0) continue;
            if (t.word) {
                if (mode == amAlias && FmtInList(w, {L"into", L"group", L"order", L"where", L"having"})) break;
                if ((mode == amTypes && FmtEqWord(w, L"declare")) ||
                    (mode == amAssign && FmtInList(w, {L"or", L"and", L"set", L"where"})) ||
                    (mode == amAlias && FmtInList(w, {L"from", L"join", L"select"}))) {
                    entry = true;
                    seek = false;
                    continue;
                }
                if (mode == amTypes) {
                    size_t q = p;
                    if (OutToken(q, n) && FmtEqWord(OutText(n), L"cursor")) break;
                }
            }
            if (entry) {
                entry = false;
                if (mode == amBrackets && FmtInList(w, {L"in", L"out", L"inout"})) {
                    entry = true;
                    continue;
                }
                if (mode != amTypes && FmtInList(w, notAligned)) continue;
                // a block's cursors, types and routines are declarations without a data type
                if (mode == amTypes &&
                    FmtInList(w, {L"cursor", L"type", L"subtype", L"pragma", L"procedure", L"function", L"exception"}))
                    continue;
                if (mode == amAlias) {
                    seek = true;
                } else {
                    size_t q = p;
                    const bool assign = OutToken(q, n) && (OutText(n) == L"="sv || OutText(n) == L":="sv);
                    if (mode == amAssign && !assign) break;
                    if (t.word) record(t.e, false);
                    continue;
                }
            }
            if (!seek) continue;
            const wchar_t c0 = w[0];
            if (!(!SqlIsSepStd(c0) || c0 == L'"' || c0 == L'\'' || c0 == L')' || c0 == L'@' || c0 == L'[' ||
                  c0 == L'`'))
                continue;
            size_t q = p;
            if (!OutToken(q, n) || SqlIsSepStd(out_[n.s]) || !n.word) continue;
            const std::wstring_view nw = OutText(n);
            const bool as = FmtEqWord(nw, L"as");
            if (!as && IsClauseWord(nw)) continue;
            size_t r = q;
            const bool more = OutToken(r, a);
            const std::wstring_view aw = more ? OutText(a) : std::wstring_view();
            if (as || !more || aw == L","sv || aw == L")"sv || aw == L";"sv ||
                FmtInList(aw, {L"from", L"into", L"group", L"order", L"where", L"having", L"join", L"on", L"inner",
                               L"left", L"right", L"full", L"cross", L"natural", L"union", L"limit"})) {
                record(t.e, as);
                seek = false;
            }
        }
        if (mode == amBrackets && !closed) return;
        if (ents.size() < 2) return;
        size_t maxCol = 0;
        for (const TEntry& e : ents) maxCol = std::max(maxCol, e.col);
        for (size_t k = ents.size(); k-- > 0;) {
            const TEntry& e = ents[k];
            size_t b = e.pos;
            while (b < out_.size() && (out_[b] == L' ' || out_[b] == L'\t')) ++b;
            const size_t want = maxCol + 2 - e.col + (e.as ? 0 : 3);
            out_.replace(e.pos, b - e.pos, want, L' ');
            Shift(e.pos, std::ptrdiff_t(want) - std::ptrdiff_t(b - e.pos));
        }
        const size_t lf = out_.rfind(L'\n');
        lineStart_ = lf == std::wstring::npos ? 0 : lf + 1;
    }
    // Positions kept into the output that lie at or after pos move by d.
    void Shift(size_t pos, std::ptrdiff_t d) {
        if (d == 0) return;
        auto mv = [&](size_t& x) {
            if (x != std::wstring::npos && x >= pos) x = size_t(std::ptrdiff_t(x) + d);
        };
        for (TRuleInfo& r : stack_) {
            mv(r.startPos);
            for (size_t& b : r.brStack) mv(b);
        }
        mv(commentEnd_);
        mv(minusEnd_);
        mv(cmdLine_);
        mv(noWrapLine_);
        mv(stmtOut_);
        mv(declMark_);
        mv(blockMark_);
    }

    // Blanks of a span: a line break starts a new line (with the stack's indentation), the
    // blanks after it are the example's own; blanks on a line are written, the first one not
    // when the output already ends with a blank.
    void WriteBlanks(std::wstring_view s, bool before) {
        size_t k = 0;
        bool first = true;
        while (k < s.size()) {
            const wchar_t c = s[k];
            if (c == L'\r') {
                ++k;
                continue;
            }
            if (c == L'\n') {
                NewLine();
                first = false;
                ++k;
                continue;
            }
            if (first && (LastIsBlank() || AtLineStart() || out_.empty()) && before) {
                first = false;
                ++k;
                continue;
            }
            first = false;
            if (!((c == L' ' || c == L'\t') && AfterTwoMinus())) out_ += c == L'\t' ? L' ' : c;
            ++k;
        }
    }

    // The rule that the token at i_ starts, or none: the last of those with this anchor whose
    // chained groups the following tokens match.
    const TFormatRule* ChooseRule(const TTok& t) const {
        if (t.tt != ttIdent) return nullptr;
        const std::wstring_view w = Text(t);
        const bool pg = opt_.dbType == dbPostgre || opt_.dbType == dbRedshift || opt_.dbType == dbGreenplum;
        if (pg && !run_.plBody && FmtEqWord(w, L"declare")) return nullptr;
        const auto [lo, hi] = rules_.WithAnchor(w);
        const TFormatRule* best = nullptr;
        for (size_t k = lo; k < hi; ++k) {
            const TFormatRule& r = *rules_.list[k];
            bool fits = true;
            size_t j = i_;
            for (size_t g = 0; g + 1 < r.items.size() && r.items[g][0].inGroup; ++g) {
                j = NextSig(j + 1);
                if (IsBlockFamily(opt_.dbType))
                    while (j < toks_.size() && FmtInList(Text(j), {L"or", L"replace"})) j = NextSig(j + 1);
                if (j >= toks_.size() || !FmtEqWord(Text(j), r.Anchor(int(g + 1)))) {
                    fits = false;
                    break;
                }
            }
            if (fits) best = &r;
        }
        return best;
    }

    // The terminator a DELIMITER line named (other than ";") starts at source position pos, as
    // the terminator is read where it stands ("END$$", "BEGINc" after "DELIMITER C").
    bool StartsDelimiter(size_t pos) const {
        return !delim_.empty() && delim_ != L";"sv && src_.size() - pos >= delim_.size() &&
               FmtEqWord(std::wstring_view(src_).substr(pos, delim_.size()), delim_);
    }
    // BEGIN that starts a transaction ("BEGIN;", "BEGIN WORK", "BEGIN ISOLATION LEVEL ...") opens no block.
    bool IsBeginStatement(size_t k) const {
        const size_t n = NextSig(k + 1);
        return n >= toks_.size() ||
               FmtInList(Text(n), {L"tran", L"work", L"dialog", L"distributed", L"transaction", L"conversation", L";",
                                   L"isolation", L"read", L"deferred", L"immediate", L"exclusive", L"not"}) ||
               (n < toks_.size() && StartsDelimiter(toks_[n].s)) ||
               (!run_.batchDelim.empty() && FmtEqWord(Text(n), run_.batchDelim));
    }

    bool TryStartRule(const TTok& t) {
        const TFormatRule* r = ChooseRule(t);
        if (!r) return false;
        const std::wstring_view w = Text(t);
        if (FmtEqWord(w, L"begin") && IsBeginStatement(i_)) return false;
        if (IsStmtKeyword(w, opt_.dbType) && !stmtStart_) {
            const TTok* pv = Prev();
            const std::wstring_view pw = pv ? Text(*pv) : std::wstring_view();
            const bool ok =
                (FmtEqWord(w, L"select") && (afterUnion_ || FmtInList(pw, {L"as", L"(", L"for", L"all", L"is"}) ||
                                             (!stack_.empty() && stack_.back().IsAnchored(L"INSERT")))) ||
                (stmtWith_ && stack_.empty() && plainBr_ == 0 && pw == L")"sv);
            if (!ok) return false;
        }
        if (IsPrefixed()) return false;
        const bool wasEmpty = stack_.empty() && plainBr_ == 0;
        TRuleInfo ri;
        ri.rule = r;
        if (wasEmpty) {
            Breaks(t, true);
            if (started_) EnsureLineStart();
            MarkStatementStart();
        } else if (stack_.empty()) {
            Breaks(t, true);
            Space(t);
            SpaceBeforeWord(w);
            const size_t base = run_.baseIndent.size() + ctlIndent_.size();
            ri.indentExt.assign(Col() > base ? Col() - base : 0, L' ');
        } else if (stack_.back().CurCompound() || (FmtEqWord(w, L"select") && stack_.back().IsAnchored(L"INSERT"))) {
            if (!stack_.back().CurCompound()) stack_.back().indentInt.clear();
            Breaks(t, true);
            EnsureLineStart();
        } else {
            Breaks(t, true);
            Space(t);
            SpaceBeforeWord(w);
            const size_t below = Indent().size();
            const size_t col = Col();
            ri.indentExt.assign(col > below ? col - below : 0, L' ');
        }
        if (FmtEqWord(w, L"select"))
            for (TRuleInfo& b : stack_) b.noBrWrap = true;
        ri.startPos = out_.size();
        stack_.push_back(std::move(ri));
        TRuleInfo& top = stack_.back();
        int item = 0;
        const TRuleItem* first = &r->items[0][0];
        WriteItem(top, *first, t);
        top.itemId = item;
        started_ = true;
        afterUnion_ = false;
        return true;
    }
    // The blank the rule's word gets after a word character ("0begin"), written before the
    // rule's indentation is taken from the column, as the next run finds it there.
    void SpaceBeforeWord(std::wstring_view w) {
        if (!AtLineStart() && LastIsWordChar() && !w.empty() && !SqlIsSepStd(w[0])) out_ += L' ';
    }
    // A word right after "." or "@" is a name, never a keyword.
    // (Blanks after the "." go, so "t. select" is a name as "t.select" is.)
    bool IsPrefixed() const {
        const TTok* pv = Prev();
        // (A bracket, comma or terminator after it is none: "(a.)" closes as "(a.\n)" does.)
        const std::wstring_view w = Text(toks_[i_]);
        if (pv && Text(*pv) == L"."sv && toks_[i_].nlBefore == 0 && pv == &toks_[i_ - 1] && w != L")"sv &&
            w != L","sv && w != L";"sv)
            return true;
        // (A symbol glued to "@" or ":" is no name: "@," is laid out as "@ ," is.)
        return pv && !toks_[i_].gapBefore && toks_[i_].tt != ttSymbol && (Text(*pv) == L"@"sv || Text(*pv) == L":"sv);
    }

    // Finds the item of an open rule that the token is; rules above the match close.
    bool MatchOpen(const TTok& t) {
        if (t.tt == ttDelimIdent || t.tt == ttString || t.tt == ttNumber || IsPrefixed()) return false;
        const std::wstring_view w = Text(t);
        for (size_t k = stack_.size(); k-- > 0;) {
            TRuleInfo& ri = stack_[k];
            if (ri.brace != ri.itemBr) return false; // inside a bracket of the user's code
            if (w == L")"sv && ri.itemBr == 0) return false;
            const bool top = k + 1 == stack_.size();
            int item = ri.itemId;
            const TRuleItem* it = ri.rule->FindItem(w, item, !top);
            if (it && ri.kwSkip == kwAnd && FmtEqWord(w, L"and")) {
                ri.kwSkip = kwNone;
                return false;
            }
            if (!it && top && JoinLead(ri, w)) return true;
            if (it) {
                while (stack_.size() > k + 1) CloseRule();
                TRuleInfo& m = stack_.back();
                if (joinLead_ && FmtEqWord(w, L"join")) {
                    // the lead words wrote the item's line break and indentation
                    joinLead_ = false;
                    Space(t);
                    PutRaw(FmtEqWord(it->word, w) ? std::wstring_view(it->word) : w);
                    const size_t we = size_t(it->txt[0] + it->len[0]), se = size_t(it->txt[1] + it->len[1]);
                    WriteBlanks(std::wstring_view(m.rule->text).substr(we, se > we ? se - we : 0), false);
                    m.itemId = item;
                    return true;
                }
                WriteItem(m, *it, t);
                m.itemId = item;
                if (item < 0 && w != L";"sv) CloseRule();
                return true;
            }
            if (ri.CurCompound()) return false;
        }
        return false;
    }

    // INNER, LEFT, RIGHT, FULL, CROSS, OUTER, NATURAL before JOIN: they take the place of JOIN
    // in the rule's layout, JOIN follows them on their line.
    bool JoinLead(TRuleInfo& ri, std::wstring_view w) {
        if (!FmtInList(w, {L"inner", L"left", L"right", L"full", L"cross", L"outer", L"natural"})) return false;
        if (!(ri.IsAnchored(L"SELECT") || ri.IsAnchored(L"INSERT") || ri.IsAnchored(L"UPDATE") ||
              ri.IsAnchored(L"DELETE") || ri.IsAnchored(L"MERGE")))
            return false;
        if (joinLead_) {
            Space(toks_[i_]);
            WritePlain(toks_[i_]);
            return true;
        }
        const size_t n = NextSig(i_ + 1);
        if (n >= toks_.size() ||
            !FmtInList(Text(n), {L"join", L"inner", L"left", L"right", L"full", L"cross", L"outer", L"natural"}))
            return false;
        int item = ri.itemId;
        const TRuleItem* j = ri.rule->FindItem(L"JOIN", item, false);
        if (!j || item != ri.itemId) return false;
        if (j->eolFlags) ri.indentInt.clear();
        if (j->eolFlags & 1) Join();
        const size_t ws = size_t(j->txt[0]);
        WriteBlanks(std::wstring_view(ri.rule->text).substr(size_t(j->txt[1]), ws - size_t(j->txt[1])), true);
        Space(toks_[i_]);
        WritePlain(toks_[i_]);
        joinLead_ = true;
        return true;
    }

    // Where declarations begin and when their types line up: a run of DECLARE statements
    // waits for the first other statement; a routine's declarations (block family, after its
    // AS or IS) and an anonymous block's wait for BEGIN.
    bool blockPending_ = false;
    bool bodyAs_ = false; // Transact-SQL: the AS before a routine's body
    void DeclMarks(const TTok& t, std::wstring_view w) {
        if (blockPending_) {
            blockMark_ = out_.size();
            blockPending_ = false;
        }
        if (t.tt != ttIdent || IsPrefixed()) return;
        if (FmtEqWord(w, L"begin") || (FmtEqWord(w, L"end") && stack_.empty())) {
            FlushDecl();
            FlushBlockDecl();
        }
        const bool block = IsBlockFamily(opt_.dbType);
        if (stmtStart_ && (stack_.empty() || stack_.back().CurCompound()) && plainBr_ == 0) {
            if (FmtEqWord(w, L"declare")) {
                if (declMark_ == std::wstring::npos) declMark_ = out_.size();
            } else if (!block) {
                FlushDecl();
            }
            createStmt_ = FmtInList(w, {L"create", L"alter"});
            if (createStmt_) blockMark_ = std::wstring::npos;
            routineStmt_ = FmtInList(w, {L"procedure", L"function"});
        } else if (createStmt_ && FmtInList(w, {L"procedure", L"function", L"package", L"trigger"})) {
            routineStmt_ = true;
        } else if (IsTSql(opt_.dbType) && routineStmt_ && FmtEqWord(w, L"as") && NoRuleOrBracketOpen() &&
                   !(Prev() && FmtInList(Text(*Prev()), {L"exec", L"execute"}))) {
            // the routine's body: its statements are statements of their own
            routineStmt_ = false;
            tsqlNoSplit_ = false;
            bodyAs_ = true;
        } else if (opt_.dbType == dbOracle && routineStmt_ && FmtInList(w, {L"as", L"is"}) && plainBr_ == 0 &&
                   std::all_of(stack_.begin(), stack_.end(), [](const TRuleInfo& r) { return r.brace == 0; })) {
            const size_t n = NextSig(i_ + 1);
            routineStmt_ = false;
            blockPending_ = n < toks_.size() && toks_[n].tt != ttString;
        }
    }

    void CloseToCompound() {
        while (!stack_.empty() && !stack_.back().CurCompound()) CloseRule();
    }
    // The client's own text (a DELIMITER line, a terminator) was written up to pos: the tokens
    // it covers are passed over, and one that runs on beyond it (a quote the line leaves open,
    // "$$abc" after the terminator "$$") is read again from pos, so nothing after it is lost.
    // reread: the terminator changed to or from one a quote starts, so what follows reads anew.
    void PassClientText(size_t pos, bool reread = false) {
        while (i_ + 1 < toks_.size() && toks_[i_ + 1].s < pos) ++i_;
        if (toks_[i_].e <= pos && !reread) return;
        toks_.resize(i_ + 1);
        std::vector<TTok> rest =
            Tokenize(src_, opt_.dbType, pos, hostCmds_, IsQuoteTerm(delim_) ? std::wstring_view(delim_) : L""sv);
        toks_.insert(toks_.end(), rest.begin(), rest.end());
    }
    // A word that a DELIMITER terminator ends without a blank ("END$$", "END//" is two
    // tokens already) is the word and the terminator.
    void SplitTerminator() {
        TTok& t = toks_[i_];
        const size_t n = delim_.size();
        if (n == 0 || delim_ == L";"sv || t.tt != ttIdent || t.e - t.s <= n) return;
        if (!FmtEqWord(std::wstring_view(src_).substr(t.e - n, n), delim_)) return;
        TTok d;
        d.s = uint32_t(t.e - n);
        d.e = t.e;
        d.tt = ttSymbol;
        t.e = d.s;
        toks_.insert(toks_.begin() + std::ptrdiff_t(i_ + 1), d);
    }
    // "DELIMITER //": the word, a blank and one more word on its line, and nothing else.
    bool IsClientCommandLine(const TTok& t) const {
        size_t k = t.e, words = 0;
        // "delimiter\x7f;": a word glued to it is none (the layout would part them otherwise)
        if (k < src_.size() && src_[k] > L' ') return false;
        while (k < src_.size() && src_[k] != L'\r' && src_[k] != L'\n') {
            // every control character but a line end is a blank here, or no loop moves on it
            while (k < src_.size() && src_[k] <= L' ' && src_[k] != L'\r' && src_[k] != L'\n') ++k;
            if (k >= src_.size() || src_[k] == L'\r' || src_[k] == L'\n') break;
            ++words;
            while (k < src_.size() && src_[k] > L' ') ++k;
        }
        return words == 1;
    }

    void Step() {
        SplitTerminator();
        const TTok& t = toks_[i_];
        const std::wstring_view w = Text(t);
        DeclMarks(t, w);
        if (t.tt == ttComment) {
            // A psql command ("\\gset", "\\set x 1") ends the statement before it, and so does
            // a host's command line ("!!dir"), which stands apart as statements do.
            const bool hostCmd = hostCmds_ && w.size() >= 2 && w[0] == L'!' && w[1] == L'!';
            const bool client = (IsPgOps() && w[0] == L'\\') || hostCmd;
            if (hostCmd && !stmtStart_) EndStatement(true);
            if (client && t.nlBefore > 0) CloseToCompound();
            // A comment on the line of the code before it stays on that line.
            if (t.nlBefore == 0 && i_ > 0 && !stack_.empty()) Join();
            Breaks(t, true);
            WritePlain(t);
            if (client) {
                CloseToCompound();
                stmtStart_ = true;
            }
            started_ = true;
            return;
        }
        // MySQL's DELIMITER line (DB2's TERMINATOR) names the terminator of what follows; the
        // line is kept as it stands.
        // It is the client's command, at the start of its line, whatever went before ("END$$" is one word).
        // (A word the layout put at a line start counts as standing there: so it does in the next run.)
        if (t.tt == ttIdent && IsClientCommandWord(w) &&
            ((stmtStart_ && stack_.empty()) ||
             ((t.nlBefore > 0 || i_ == 0 || AtLineStart()) && IsClientCommandLine(t)))) {
            if (!stmtStart_) EndStatement(true);
            CloseAll();
            size_t e = t.e;
            while (e < src_.size() && src_[e] != L'\r' && src_[e] != L'\n') ++e;
            std::wstring d = src_.substr(t.e, e - t.e);
            while (!d.empty() && d.back() <= L' ') d.pop_back();
            size_t b = 0;
            while (b < d.size() && d[b] <= L' ') ++b;
            d = d.substr(b);
            Breaks(t, true);
            EnsureLineStart();
            cmdLine_ = lineStart_;
            WritePlain(t);
            const bool wasQuoteTerm = IsQuoteTerm(delim_);
            if (!d.empty()) {
                out_ += L' ';
                PutRaw(d);
                delim_ = d;
            }
            PassClientText(e, wasQuoteTerm || IsQuoteTerm(delim_));
            pendingNl_ = std::max(pendingNl_, 1);
            started_ = true;
            return;
        }
        // "$$$" ends a MySQL or DB2 statement as a terminator of its own; it starts a new line
        // when it stands at the start of its source line.
        if ((opt_.dbType == dbMySql || opt_.dbType == dbDB2) && src_.compare(t.s, 3, L"$$$") == 0 &&
            (t.s + 3 >= src_.size() || src_[t.s + 3] != L'$')) {
            if (!stack_.empty()) stack_.back().indentInt.clear();
            if (t.nlBefore > 0) {
                Breaks(t, true);
                EnsureLineStart();
            } else {
                pendingNl_ = 0;
                Breaks(t, false);
                if (lineStart_ > 0 && AtLineStart())
                    TrimToStack(); // the layout's line start, indented as the next run indents it
                else if (t.gapBefore)
                    Space(t);
                else
                    TrimTrailing();
            }
            PutRaw(std::wstring_view(src_).substr(t.s, 3));
            PassClientText(t.s + 3);
            EndStatement(true);
            afterUnion_ = false;
            started_ = true;
            return;
        }
        // A terminator of more than one token ("//", "$$"): written as it stands.
        if (StartsDelimiter(t.s)) {
            if (!t.gapBefore) pendingNl_ = 0; // "END$$" stays as written
            Breaks(t, false);
            if (lineStart_ > 0 && AtLineStart())
                TrimToStack(); // the source's or the layout's line start, indented as the next run indents it
            else if (t.gapBefore)
                Space(t);
            else
                TrimTrailing();
            PutRaw(std::wstring_view(src_).substr(t.s, delim_.size()));
            PassClientText(t.s + delim_.size());
            EndStatement(true);
            afterUnion_ = false;
            started_ = true;
            return;
        }
        const bool go = IsTSql(opt_.dbType) && t.tt == ttIdent && FmtEqWord(w, L"go") && !IsPrefixed();
        const bool delim =
            go || (t.tt == ttSymbol && w == L";"sv) || (!run_.batchDelim.empty() && FmtEqWord(w, run_.batchDelim));
        if (delim) {
            if (w == L";"sv) {
                // A terminator on a line of its own stands at the statement's indentation.
                if (pendingNl_ > 0 || t.nlBefore > 0)
                    while (!stack_.empty() && !stack_.back().CurCompound()) CloseRule();
                Breaks(t, false);
                if (!stack_.empty() && MatchOpen(t)) {
                } else {
                    WritePlain(t);
                }
            } else {
                // A batch delimiter ("GO", "/") stands on its own line.
                CloseAll();
                ctl_.clear();
                ctlIndent_.clear();
                Breaks(t, true);
                EnsureLineStart();
                WritePlain(t);
            }
            EndStatement(true);
            if (go) pendingNl_ = 2; // GO is followed by a blank line whatever the style separates
            afterUnion_ = false;
            started_ = true;
            return;
        }
        if (t.tt == ttIdent && !IsPrefixed() && FmtInList(w, {L"union", L"intersect", L"except", L"minus"})) {
            for (size_t k = stack_.size(); k-- > 0;) {
                if (stack_[k].IsAnchored(L"SELECT")) {
                    while (stack_.size() > k) CloseRule();
                    break;
                }
                if (stack_[k].CurCompound()) break;
            }
            Breaks(t, true);
            EnsureLineStart();
            WritePlain(t);
            afterUnion_ = true;
            return;
        }
        if (t.tt == ttIdent && FmtEqWord(w, L"between") && !stack_.empty()) stack_.back().kwSkip = kwAnd;
        if (t.tt == ttSymbol && w == L")"sv) {
            // A nested rule without a bracket of its own ends with the bracket around it.
            if (!stack_.empty() && stack_.back().brace == stack_.back().itemBr && stack_.back().itemBr > 0 &&
                MatchOpen(t))
                return;
            const size_t open = stack_.size();
            while (!stack_.empty() && stack_.back().brace == 0 && !stack_.back().CurCompound()) CloseRule();
            // A line the closed rules began is indented as what stays open.
            if (stack_.size() < open && AtLineStart() && !out_.empty()) TrimToStack();
            if (!stack_.empty() && stack_.back().brace > 0)
                --stack_.back().brace;
            else if (stack_.empty() && plainBr_ > 0)
                --plainBr_;
            Breaks(t, true);
            WritePlain(t);
            return;
        }
        // Subscripts and array literals ("a[1]", "ARRAY['a', 'b']") hide the rule's words like brackets do.
        if (t.tt == ttSymbol && (w == L"["sv || w == L"]"sv)) {
            int& depth = stack_.empty() ? plainBr_ : stack_.back().brace;
            const int floor = stack_.empty() ? 0 : stack_.back().itemBr;
            if (w == L"["sv)
                ++depth;
            else if (depth > floor)
                --depth;
            Breaks(t, true);
            WritePlain(t);
            stmtStart_ = false;
            return;
        }
        if (!stack_.empty() && MatchOpen(t)) return;
        if (t.tt == ttSymbol && w == L"("sv) {
            if (stack_.empty())
                ++plainBr_;
            else
                ++stack_.back().brace;
            Breaks(t, true);
            WritePlain(t);
            stmtStart_ = false;
            return;
        }
        // Transact-SQL needs no terminator: a statement keyword outside brackets ends the
        // statement; IF, WHILE, ELSE and BEGIN ... END lay out their bodies.
        if (IsTSql(opt_.dbType) && TSqlControl(t, w)) return;
        if (stmtStart_ && stack_.empty() && t.tt == ttIdent) stmtWith_ = FmtEqWord(w, L"with");
        if (TryStartRule(t)) return;
        Breaks(t, true);
        // a statement without a rule starts here; an END belongs to the statement of its block
        if (stmtStart_ && (stack_.empty() || stack_.back().CurCompound()) && plainBr_ == 0 && !FmtEqWord(w, L"end"))
            MarkStatementStart();
        WritePlain(t);
        if (t.tt == ttIdent)
            stmtStart_ = StartsStatementsAfter(w) || bodyAs_;
        else
            stmtStart_ = false;
        bodyAs_ = false;
        if (stack_.empty() && !stmtStart_) {
            // a statement without a rule: it began here when nothing was open
        }
        if (!FmtInList(w, {L"all"})) afterUnion_ = false;
        started_ = true;
    }
};

} // namespace

std::wstring FormatSqlText(const std::wstring& src, const TFormatRules& rules, const TFormatOptions& opt,
                           const TKwSnips* kw, const TFormatRun& run0) {
    if (src.size() >= UINT32_MAX) return src; // token positions are 32-bit
    // Access's editors take no tabs: the layout's indentation is written in blanks (a tab
    // inside a string or a comment is the user's and stays).
    TFormatRun run = run0;
    if (opt.dbType == dbAccess)
        for (size_t k = 0; (k = run.baseIndent.find(L'\t', k)) != std::wstring::npos;)
            run.baseIndent.replace(k, 1, L"    ");
    // The scanner reads a NUL character as the end of the text: what stands before it is laid
    // out, the NUL and everything after it are kept as they stand.
    const size_t nul = src.find(L'\0');
    if (nul != std::wstring::npos) {
        const std::wstring head = src.substr(0, nul);
        TFormatRunner r(head, rules, opt, kw, run);
        return r.Run() + src.substr(nul);
    }
    TFormatRunner r(src, rules, opt, kw, run);
    return r.Run();
}

} // namespace qv

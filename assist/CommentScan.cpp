// The comment test and declaration scanner: one forward scan from the start of the text,
// driven by an expectation state over the token kinds, that answers whether a place is in a
// comment or string and collects the names the script declares in scope there.
#include <algorithm>
#include <atomic>
#include <climits>
#include <unordered_map>
#include <vector>

#include "assist/CommentScan.h"
#include "assist/EditUnit.h"
#include "db/sql/ScriptSplit.h"
#include "foundation/TextRules.h"

namespace qv {

std::wstring UseDb;
std::wstring CtxSchema;

namespace {

bool InRange(TKwType k, TKwType a, TKwType b) { return k >= a && k <= b; }

int ComparePlace(int line, int pos, int line2, int pos2) { return ComparePos({pos, line}, {pos2, line2}); }

// The expectation state of the walk: what the next token may be (Expect), entered from the
// tokens on the left (Common and Structure handle the words that enter a state).
//
//  state | expects                          | entered by                         | next
//  ------+----------------------------------+------------------------------------+---------------------------------------
//    0   | nothing in particular            | start; a statement or scope end    | (see the entering tokens)
//    1   | a name to declare                | DECLARE; "(" or "," of a routine's | 2 (a new name); 21 on FOR, 20 via
//        |                                  | parameter list; AS/IS of an Oracle | CURSOR (Oracle DECLARE); 1 again after
//        |                                  | routine; ";" inside a DECLARE part | IN/OUT/INOUT; 0 otherwise
//    2   | the declared name's type         | a name taken in 1; an @variable    | 3 (a type), 5 (TABLE), 2 again after
//        |                                  | or #table met first in mode 2      | CONSTANT/IN/OUT/NOCOPY; 0 on ";" or a
//        |                                  |                                    | symbol (the name withdrawn)
//    3   | "(" of a type's size             | a type in 2                        | 4 on "(", else 0
//    4   | the size inside the brackets     | "(" in 3                           | 0 (the size added to the type)
//    5   | a table name's further parts     | TABLE in 2; a #table; a WITH name  | "." parts joined; AS of a CTE -> 6;
//        | or its column list               |                                    | "(" -> 30/31 (CTE) or 0 (table); else 0
//    6   | the "(" of a CTE body after AS   | AS in 5 of a CTE                   | 31 when the body closes before the place
//   15   | a package name (or BODY)         | CREATE PACKAGE (Oracle kinds)      | 16 (the package added); BODY stays
//   16   | "." after the package name       | the name in 15                     | 17 on ".", else 0
//   17   | the package name after its schema| "." in 16                          | 0 (schema and name set)
//   18   | a routine's schema before "."    | CREATE/ALTER PROCEDURE or FUNCTION | 0 (CtxSchema set when a "." follows)
//   19   | the target of USE                | USE (SQL Server kinds, MySQL)      | 0 (UseDb, or CtxSchema for MySQL)
//   20   | a cursor name                    | CURSOR in a DECLARE part (Oracle)  | 0 (the cursor added)
//   21   | a FOR loop's record name         | FOR in state 1 (Oracle kinds)      | 0 (the record added)
//   30   | AS after a CTE's column list     | the column list of a WITH name     | 31 when its body closes before the place
//   31   | the next CTE (",") or the main   | a CTE body passed                  | 0 on "," (the next word read as after
//        | statement                        |                                    | WITH); 32 on SELECT/INSERT/UPDATE/...
//   32   | the end of the main statement    | the main statement of a WITH       | EXEC/CALL/USE/DECLARE end the CTE scope
} // namespace

// The walk's state between two steps, with the last line it was read from.
struct TScanPoint {
    struct TLC {
        int line = 0;
        size_t col = 0; // offset from the line's start in the text
    };
    struct TPend {
        TLC begin, end, open;
        bool hasOpen;
    };
    int depLine = 0;
    TEditToken t;
    TKwType prevKind = kwNone, stmtKind = kwNone;
    int state = 0, cur = -1, depth = 0, blockDepth = 0, pack = 0;
    unsigned flags = 0;
    std::wstring useDb, ctxSchema;
    std::vector<TEditVar> vars;
    // The name index by positions in vars: per name its count, then its declarations in the
    // index's order (the name is the first one's, folded again on restore).
    std::vector<int> index;
    TLC walked, scan;
    std::vector<TPend> pending;        // spans found and not passed
    TSessionQuoting quoting{dbOracle}; // the pass's reading of quotes at scan
    size_t stmtWords = 0;
};

struct TScanCache {
    TDbType dbType = dbSqlServer;
    TIsSeparFunc sep = nullptr;
    bool hideComm = false;
    std::vector<TScanPoint> points; // in text order
    size_t weight = 0;              // declarations held by all points
    int spacing = 1;

    // The last point strictly before the place.
    const TScanPoint* Before(const TEditPos& place) const {
        auto it = std::partition_point(points.begin(), points.end(), [&](const TScanPoint& p) {
            return ComparePos(p.t.pos.ePoint(), place.sPoint()) < 0;
        });
        return it == points.begin() ? nullptr : &*(it - 1);
    }
    // In text order; a point at the same place replaces the one there. A long text keeps every
    // other point.
    void Add(TScanPoint&& p) {
        auto it = std::partition_point(points.begin(), points.end(), [&](const TScanPoint& q) {
            return ComparePos(q.t.pos.ePoint(), p.t.pos.ePoint()) < 0;
        });
        weight += p.vars.size() + 1;
        if (it != points.end() && ComparePos(it->t.pos.ePoint(), p.t.pos.ePoint()) == 0) {
            weight -= std::min(weight, it->vars.size() + 1);
            *it = std::move(p);
        } else {
            points.insert(it, std::move(p));
        }
        if (points.size() > 4096 || weight > 200000) {
            std::vector<TScanPoint> kept;
            weight = 0;
            for (size_t i = 0; i < points.size(); i += 2) {
                weight += points[i].vars.size() + 1;
                kept.push_back(std::move(points[i]));
            }
            points = std::move(kept);
            spacing *= 2;
        }
    }
    void DropFrom(int line) {
        // A point read from a changed line may sit before points that were not: a lookahead
        // read further than the points after it.
        std::erase_if(points, [&](const TScanPoint& p) { return p.depLine >= line; });
        weight = 0;
        for (const TScanPoint& q : points) weight += q.vars.size() + 1;
    }
};

void TScanCacheFree::operator()(TScanCache* c) const { delete c; }

namespace {
std::atomic<long> gWalks{0}, gResumed{0}, gRestarted{0};
} // namespace

TScanCounts ScanCounts() { return {gWalks.load(), gResumed.load(), gRestarted.load()}; }

namespace {

class TScanRun {
public:
    TScanRun(TEditManager& m, TMyStringList& vars, int mode) : M(m), vars(vars), mode(mode) {
        TDbType t = m.dbType;
        sqlGroup = t == dbSqlServer || t == dbSybASE || t == dbSybASA;
        oraGroup = t == dbOracle || IsPgFamily(t);
        oracle = t == dbOracle;
        mysql = t == dbMySql;
    }

    TEditManager& M;
    TMyStringList& vars;
    const int mode;
    bool sqlGroup = false, oraGroup = false, oracle = false, mysql = false;
    bool hasTarget = false;
    TEditPos target;      // mode 0: end of the last token before the place; modes 2/3: the place
    std::wstring selName; // mode 2
    bool* isGrant = nullptr;

    TEditToken t;
    TKwType k = kwNone, prevKind = kwNone, stmtKind = kwNone;
    int state = 0;
    TEditVar* cur = nullptr;
    bool inRoutine = false, isExec = false;
    int depth = 0, blockDepth = 0;
    bool inDeclare = false, header = false, paramList = false;
    int pack = 0; // 0 none, 1 package header (its declarations), 2 package body
    bool stop = false;
    bool keepPrev = false;     // the next word is read as after WITH
    bool groupAtPlace = false; // mode 0: a passed group ended exactly at the place
    bool ownPlace = false;     // a decision so far depended on where the place is

    bool Word() const { return k == kwUnknown; }
    std::wstring Text() const { return t.Text(); }
    bool SepAt0() const { return t.len > 0 && IsSeparSql(t.txt[0], false); }
    bool Sel() const { return EqualIdentText(Text(), selName); } // a name: identifier case

    // ---- places the editor's token walk reads otherwise than the server ----
    // The walk knows doubled quotes, MySQL's backslash and comments that always nest. Where the
    // kind's rules differ (escape strings E'..', dollar-quoted bodies, comments that do not
    // nest, literals the script's own SET statements made take or keep backslashes), a pass of
    // the shared scanner core over the text finds the places, and the walk
    // steps over each as one piece: a body it enters only when the place lies inside it. The
    // pass runs ahead of the walk only as far as the walk asks; the text is the editor's from
    // the start of line baseLine, read whole or, on a run resumed from a saved point, by lines.
    struct TSpan {
        size_t begin, end; // offsets into text
        size_t open;       // a body's first character after its opening tag; 0 for the others
    };
    bool useSpans = false;
    unsigned flags = 0;
    std::wstring text;
    int baseLine = 0;
    std::vector<size_t> lineStarts; // of lines baseLine.. in text
    int lineCount = 0;
    int loadedLast = -1;   // the last line in text
    bool complete = false; // text reaches the end of the editor's text
    bool byLines = false;  // read lines as needed
    int linesRead = 0;
    size_t scanPos = 0; // where the pass looks next
    // How the session reads quotes at scanPos, as the script's own SET statements change it
    // (standard_conforming_strings, sql_mode), and the words of the statement so far.
    TSessionQuoting quoting{dbOracle};
    size_t stmtWords = 0;
    std::vector<TSpan> spans;
    size_t spanIdx = 0;
    size_t walked = 0; // offset the walk has reached
    size_t targetOff = std::wstring::npos;
    bool targetOffSet = false;
    int posLine = -1, posOfLine = 0; // the last GetLinePos asked

    // The adapter's lines and the breaks found in their text disagree: the run starts over
    // reading the whole text.
    struct TRestart {};

    int LinePos(int line) {
        if (line != posLine) posLine = line, posOfLine = M.ec->GetLinePos(line);
        return posOfLine;
    }

    void AddStarts(size_t from) {
        for (size_t i = from; i < text.size(); ++i) {
            wchar_t c = text[i];
            if (c == L'\n' || (c == L'\r' && (i + 1 == text.size() || text[i + 1] != L'\n')))
                lineStarts.push_back(i + 1);
        }
    }

    // The whole text, from line 0.
    void LoadAll() {
        std::wstring all = M.ec->GetText();
        if (baseLine > 0) {
            // A resumed run keeps its lines: the whole text must hold them where they were.
            const std::wstring have = std::move(text);
            text = std::move(all);
            lineStarts.assign(1, 0);
            AddStarts(0);
            if (size_t(baseLine) >= lineStarts.size()) throw TRestart{};
            const size_t off = lineStarts[size_t(baseLine)];
            if (text.compare(off, have.size(), have) != 0) throw TRestart{};
            text.erase(0, off);
            for (size_t& v : lineStarts) v -= std::min(v, off);
            lineStarts.erase(lineStarts.begin(), lineStarts.begin() + baseLine);
        } else {
            text = std::move(all);
            lineStarts.assign(1, 0);
            AddStarts(0);
        }
        complete = true;
        loadedLast = lineCount - 1;
    }

    // Reads on until text holds the line (or the whole text).
    void Extend(int line) {
        if (complete || line <= loadedLast) return;
        if (!byLines || linesRead > 512) return LoadAll();
        const int from = loadedLast + 1;
        const int to = std::min(lineCount - 1, std::max(line, from + linesRead));
        const size_t had = text.size();
        if (from > to || !M.ec->GetLinesText(from, to, text)) {
            text.resize(had);
            return LoadAll();
        }
        AddStarts(had);
        linesRead += to - from + 1;
        loadedLast = to;
        complete = to >= lineCount - 1;
        const size_t want = size_t(to - baseLine + 1) + (complete ? 0 : 1);
        if (lineStarts.size() != want) throw TRestart{};
    }

    // One step of the pass; false at the end of the text.
    bool ScanStep() {
        for (;;) {
            if (scanPos >= text.size()) {
                if (complete) return false;
                Extend(loadedLast + 1);
                continue;
            }
            const wchar_t* const b = text.data();
            const wchar_t* const e = b + text.size();
            const size_t i = scanPos;
            const wchar_t* after = nullptr;
            const wchar_t prev = i ? text[i - 1] : baseLine > 0 ? L'\n' : 0;
            const unsigned now = quoting.Flags(flags);
            TSqlSpan sp = SqlSpanAt(b + i, e, prev, now, &after);
            if (sp == ssStringLit && (now & sdBackslashStrings) && SqlIsUnicodeQuote(b + i, b))
                after = SqlSkipString(b + i, e, false);
            if (sp == ssNone) {
                const wchar_t c = text[i];
                if (c == L';') {
                    quoting.End();
                    stmtWords = 0;
                } else if (!SqlIsSepStd(c) && (i == 0 || SqlIsSepStd(prev) || !SqlWordGoesOn(prev, now))) {
                    size_t j = i + 1;
                    while (j < text.size() && SqlWordGoesOn(text[j], now)) ++j;
                    if (j >= text.size() && !complete) { // the word may go on in lines not read yet
                        Extend(loadedLast + 1);
                        continue;
                    }
                    quoting.Word(std::wstring_view(b + i, j - i), stmtWords++);
                    scanPos = j;
                    return true;
                }
                ++scanPos;
                return true;
            }
            if (after >= e && !complete) {
                // The piece may go on in lines not read yet.
                Extend(loadedLast + 1);
                continue;
            }
            const size_t end = size_t(after - b);
            const std::wstring_view body(b + i, end - i);
            if (sp == ssDollarQuote) {
                spans.push_back({i, end, i + SqlDollarTagLen(b + i, e, prev)});
            } else if (sp == ssStringLit) {
                // A literal with a backslash is read as the session reads it now (E'', a plain
                // one under standard_conforming_strings off, MySQL's NO_BACKSLASH_ESCAPES): the
                // walk steps over it whole.
                const size_t q = body.find(L'\'');
                if (q != body.npos && body.size() >= q + 2)
                    quoting.StringValue(body.substr(q + 1, body.size() - q - 2));
                if (body.find(L'\\') != body.npos) spans.push_back({i, end, 0});
            } else if (sp == ssBlockComment && !(flags & sdNestedComments) && body.find(L"/*", 2) != body.npos) {
                spans.push_back({i, end, 0});
            }
            scanPos = end;
            return true;
        }
    }

    // The next span not passed when it begins at or before limit; null otherwise.
    const TSpan* NextSpan(size_t limit) {
        while (spanIdx >= spans.size()) {
            if (scanPos > limit || !ScanStep()) return nullptr;
        }
        return spans[spanIdx].begin <= limit ? &spans[spanIdx] : nullptr;
    }

    size_t Offset(int line, int pos) {
        if (line < baseLine) return 0;
        Extend(line);
        const size_t rel = size_t(line - baseLine);
        if (rel >= lineStarts.size()) return text.size();
        const long off = long(lineStarts[rel]) + (pos - LinePos(line));
        return off < 0 ? 0 : std::min(text.size(), size_t(off));
    }

    // Moves the walk to the offset, as if a token had ended there.
    void ResyncTo(size_t off) {
        size_t rel = size_t(std::upper_bound(lineStarts.begin(), lineStarts.end(), off) - lineStarts.begin()) - 1;
        const int line = baseLine + int(rel);
        int pos = LinePos(line) + int(off - lineStarts[rel]);
        t.pos = TEditPos{pos - 1, line, pos, line};
        t.len = 0;
        walked = off;
    }

    // Before a step (pre) or after it read a token: 0 nothing to do, 1 the place lies in a
    // literal or comment, 2 the walk was moved past (or into) the next span.
    int PassSpan(bool pre) {
        if (!useSpans) return 0;
        const TSpan* next;
        if (pre) {
            // A span counts when only blanks lie between the walk and its start.
            size_t q = walked;
            for (;;) {
                if (q >= text.size()) {
                    if (complete) break;
                    Extend(loadedLast + 1);
                    continue;
                }
                if (text[q] > L' ') break;
                ++q;
            }
            next = NextSpan(q);
            if (!next) return 0;
        } else {
            const size_t off = Offset(t.pos.eLine, t.pos.ePos);
            next = off ? NextSpan(off - 1) : nullptr;
            if (!next) {
                walked = off;
                return 0;
            }
        }
        const TSpan sp = *next;
        ++spanIdx;
        if (!targetOffSet) {
            targetOffSet = true;
            if (hasTarget) targetOff = Offset(target.sLine, target.sPos);
        }
        const bool inside =
            targetOff != std::wstring::npos && targetOff > sp.begin && (targetOff < sp.end || sp.end == text.size());
        if (inside) ownPlace = true; // the walk from here on depends on the place
        if (inside && !sp.open) return mode == 0 ? 1 : (ResyncTo(sp.end), 2);
        ResyncTo(inside ? sp.open : sp.end);
        return 2;
    }

    // Names in scope by their case-folded text, so that a long script's uses stay cheap.
    std::unordered_map<std::wstring, std::vector<TEditVar*>> index;

    // Declared names are looked up by identifier case, as Sel() compares them.
    static std::wstring Key(const std::wstring& name) {
        std::wstring k = name;
        for (wchar_t& c : k) c = IdentUpper(c);
        return k;
    }
    void Unindex(TEditVar* v) {
        auto it = index.find(Key(v->name));
        if (it == index.end()) return;
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), v), list.end());
        if (list.empty()) index.erase(it);
    }
    void Rename(TEditVar* v, const std::wstring& name) {
        Unindex(v);
        v->name = name;
        if (!name.empty()) index[Key(name)].push_back(v);
    }

    TEditVar* Find(const std::wstring& name) {
        auto it = index.find(Key(name));
        return it == index.end() || it->second.empty() ? nullptr : it->second.front();
    }

    TEditVar* Add(const std::wstring& name, const std::wstring& value, int kind) {
        auto* v = new TEditVar();
        v->name = name;
        v->value = value;
        v->data = kind;
        v->tknPos = t.pos;
        v->isInProc = inRoutine;
        vars.Add(v);
        if (!name.empty()) index[Key(name)].push_back(v);
        cur = v;
        return v;
    }

    void Remove(int i) {
        auto* v = static_cast<TEditVar*>(vars.GetItem(i));
        if (v == cur) cur = nullptr;
        Unindex(v);
        vars.Delete(i, true);
    }

    void Withdraw() {
        if (cur) {
            int i = vars.Find(cur);
            if (i >= 0) Remove(i);
        }
        cur = nullptr;
    }

    bool AtOrAfterPlace(const TEditPos& p) const {
        return hasTarget && ComparePlace(p.eLine, p.ePos, target.sLine, target.sPos) >= 0;
    }

    // True when the bracket group opened by t closes before the place; moves t past it then.
    bool PassGroupBeforePlace() {
        TEditToken c = t;
        if (M.GetKwR(c, kwBrR, true, false) != kwBrR) {
            ownPlace = true; // the text to its end was read
            return false;
        }
        if (mode == 0 && hasTarget) {
            const int place = ComparePlace(c.pos.eLine, c.pos.ePos, target.sLine, target.sPos);
            if (place > 0) {
                ownPlace = true;
                return false;
            }
            groupAtPlace = place == 0; // the place is right after the group's closing bracket
        }
        t = c;
        return true;
    }

    void ScopeEnd(bool cteOnly) {
        CtxSchema.clear();
        state = 0;
        if ((mode == 2 || mode == 3) && AtOrAfterPlace(t.pos)) {
            stop = true;
            return;
        }
        for (int i = vars.count() - 1; i >= 0; --i) {
            auto* v = static_cast<TEditVar*>(vars.GetItem(i));
            bool keep;
            if (cteOnly)
                keep = v->data != 30 && v->data != 31;
            else
                keep = (pack == 2 && v->isInPack) || v->data == 12 || v->data == 15 ||
                       (oraGroup && inRoutine && !v->isInProc);
            if (keep) continue;
            if (mode == 1 && v->usecount == 0) {
                Rename(v, L"");
                continue;
            }
            Remove(i);
        }
        inRoutine = false;
    }

    // Declaring (state 1 and package-level words); true when the token was taken.
    bool Declare(bool packageLevel) {
        if (t.len <= 2 && SepAt0()) return false;
        std::wstring name = Text();
        if (mode == 2) {
            if (!Sel()) return false;
            bool had = Find(name) != nullptr;
            Add(name, L"", paramList ? 2 : 0);
            if (!had) state = 2;
            return true;
        }
        if (TEditVar* v = Find(name)) {
            ++v->usecount;
            return true;
        }
        TEditVar* v = Add(name, L"", paramList ? 2 : 0);
        if (packageLevel) v->isInPack = true;
        state = 2;
        return true;
    }

    bool Expect() {
        switch (state) {
            case 1:
                state = 0;
                if (!Word()) return false;
                if (paramList && (t.Eqv(L"in", L"out", L"inout"))) {
                    state = 1;
                    return true;
                }
                if (oraGroup && inDeclare && t.Eqv(L"for")) {
                    state = 21;
                    return true;
                }
                if (oraGroup && inDeclare && t.Eqv(L"cursor")) return false;
                if ((mysql || M.dbType == dbDB2) && prevKind == kwDeclare &&
                    FindTokenKeyword(HandlerWords, kHandlerWordsHigh, t))
                    return true;
                return Declare(false);
            case 2:
                if (k == kwAs) return true;
                state = 0;
                if (k == kwSemi) return false;
                if (t.len == 1 && SepAt0()) {
                    if (!(mysql && cur && !cur->name.empty() && cur->name[0] == L'@')) Withdraw();
                    return false;
                }
                if (!cur) return false;
                if (t.Eqv(L"constant")) {
                    cur->data = 1;
                    state = 2;
                } else if (t.Eqv(L"in", L"out", L"inout", L"nocopy")) {
                    state = 2;
                } else if (t.Eqv(L"cursor")) {
                    cur->data = 20;
                    cur->value = L"cursor";
                } else {
                    cur->value = Text();
                    state = t.Eqv(L"table") ? 5 : 3;
                    if (t.Eqv(L"exception")) cur->data = 3;
                }
                return true;
            case 3:
                state = k == kwBrL ? 4 : 0;
                return false;
            case 4:
                state = 0;
                if (Word() && cur) {
                    cur->value += L"(" + Text() + L")";
                    return true;
                }
                return false;
            case 5:
                return TableName();
            case 6:
                // The body of WITH name AS (...): passed whole when it closes before the place, so
                // that a following comma can announce the next common table expression.
                state = 0;
                if (k != kwBrL) {
                    Withdraw();
                    return false;
                }
                if (PassGroupBeforePlace()) {
                    state = 31;
                    return true;
                }
                return false;
            case 15:
                if (Word() && t.Eqv(L"body") && pack != 2) {
                    pack = 2;
                    return true;
                }
                if (pack == 1) ScopeEnd(false);
                if (stop) return true;
                if (mode == 2) {
                    state = 0;
                } else {
                    Add(Text(), L"", 15)->usecount = 1;
                    state = 16;
                }
                return true;
            case 16:
                state = k == kwDot ? 17 : 0;
                return k == kwDot;
            case 17:
                if (cur) {
                    cur->value = cur->name;
                    Rename(cur, Text());
                }
                state = 0;
                return true;
            case 18:
                state = 0;
                if (Word() && M.ec->GetChar(t.pos.ePos) == L'.' && t.pos.sLine == M.ec->line.pos.sLine) {
                    CtxSchema = Text();
                    return true;
                }
                return false;
            case 19:
                state = 0;
                if (mysql)
                    CtxSchema = Text();
                else
                    UseDb = Text();
                return true;
            case 20:
                state = 0;
                Add(Text(), L"cursor", 20);
                return true;
            case 21:
                state = 0;
                Add(Text(), L"structure", 0);
                return true;
            case 30:
                state = 0;
                if (k == kwAs) {
                    TEditToken save = t;
                    TKwType nk;
                    do nk = M.GetKwR(t, kwNone, false, false);
                    while (nk == kwEol);
                    if (nk == kwBrL && PassGroupBeforePlace())
                        state = 31;
                    else
                        t = save;
                    return true;
                }
                return false;
            case 31:
                if (k == kwSelect || k == kwInsert || k == kwUpdate || k == kwMerge || k == kwDelete) {
                    state = 32;
                    return false;
                }
                if (k == kwComma) {
                    state = 0;
                    prevKind = kwWith;
                    keepPrev = true;
                    return true;
                }
                return false;
            case 32:
                if (k == kwExec || k == kwCall || k == kwUse || k == kwDeclare) ScopeEnd(true);
                return false;
            default:
                return false;
        }
    }

    bool TableName() {
        for (;;) {
            if (k == kwDot) {
                TEditToken save = t;
                TKwType nk = M.GetKwR(t, kwNone, false, false);
                if (nk == kwUnknown && cur) {
                    Rename(cur, cur->name + L"." + Text());
                    cur->tknPos = t.pos;
                    do k = M.GetKwR(t, kwNone, false, false);
                    while (k == kwEol);
                    if (k == kwNone) {
                        stop = true;
                        return true;
                    }
                    continue;
                }
                t = save;
            }
            break;
        }
        if (!cur) {
            state = 0;
            return false;
        }
        bool cte = cur->data == 30 || cur->data == 31;
        if (k == kwAs && cur->data == 30) {
            cur->data = 31;
            state = 6;
            return true;
        }
        if (k == kwBrL) {
            state = 0;
            if (mode == 0) {
                cur->tknPos.ePos = t.pos.ePos;
                cur->tknPos.eLine = t.pos.eLine;
            }
            if (cte) {
                int kind = int(cur->data);
                if (PassGroupBeforePlace()) state = kind == 30 ? 30 : 31;
            } else if (mode == 0) {
                cur->data = (inRoutine || (!cur->name.empty() && cur->name[0] == L'@')) ? 11 : 12;
            }
            return true;
        }
        if (cte)
            Withdraw();
        else if (cur->data == 0)
            cur->data = (oracle || mysql) ? 8 : 0;
        state = 0;
        return false;
    }

    bool Common(TKwType& eff) {
        if (prevKind == kwTable && (t.Eqv(L"if") || t.Eqv(L"not") || t.Eqv(L"exists"))) {
            eff = kwTable;
            return true;
        }
        if (Word()) {
            std::wstring name = Text();
            if (mode == 3) {
                if (name.size() > 1 && name.back() == L':') Add(name.substr(0, name.size() - 1), L"", 40);
                return true;
            }
            if (oraGroup && inDeclare && t.Eqv(L"cursor")) {
                state = 20;
                return true;
            }
            if (mode == 1 && (prevKind == kwOpen || prevKind == kwFetch || prevKind == kwClose)) {
                if (TEditVar* v = Find(name)) ++v->usecount;
                return true;
            }
            if (prevKind == kwWith && !InRange(stmtKind, kwAlter, kwLogin) && !inRoutine) {
                Add(name, L"CTE", 30);
                state = 5;
                return true;
            }
            if (sqlGroup && prevKind == kwDeclare && name[0] != L'#' && name[0] != L'@') {
                if (mode != 2 || Sel()) Add(name, L"cursor", 20);
                state = 0;
                return true;
            }
            bool tempLike = prevKind == kwTable || prevKind == kwInto;
            bool oneHash = name.size() > 1 && name[0] == L'#' && name[1] != L'#';
            if (name.size() >= 2 && !IsSeparSql(name[1], false) &&
                (name[0] == L'@' || (tempLike && (mode == 0 || oneHash)))) {
                if (sqlGroup && isExec && M.ec->GetChar(t.pos.ePos) == L'=' && t.pos.sLine == M.ec->line.pos.sLine)
                    return true; // a named argument
                if (mode == 2) {
                    if (Sel()) {
                        bool had = Find(name) != nullptr;
                        Add(name, L"", 0);
                        if (!had) state = 2;
                    }
                    return true;
                }
                if (TEditVar* v = Find(name)) {
                    ++v->usecount;
                    if (name[0] == L'#' && v->data == 0 && mode == 0) {
                        cur = v;
                        state = 5;
                    } else {
                        state = 0;
                    }
                    return true;
                }
                if (prevKind == kwInto) {
                    Add(name, L"table", 7);
                    state = 0;
                } else if (prevKind == kwTable) {
                    Add(name, L"table", 0);
                    state = 5;
                } else {
                    Add(name, L"", 0);
                    state = 2;
                }
                return true;
            }
            if (mode == 1 || mode == 2) {
                if (TEditVar* v = Find(name)) {
                    ++v->usecount;
                    if (mode == 2 && Sel()) Add(name, L"", int(v->data));
                }
            }
            return false;
        }
        if (k == kwFrom || k == kwOn || k == kwTo || k == kwSemi) *isGrant = false;
        if (k == kwGrant || k == kwDeny || k == kwRevoke) *isGrant = true;
        if (k == kwGo && sqlGroup) ScopeEnd(false);
        if (k == kwTable && !(stmtKind == kwDeclare || stmtKind == kwCreate)) eff = kwNoname;
        if (k == kwProc || k == kwFunc) {
            if (stmtKind == kwCreate || stmtKind == kwAlter) {
                inRoutine = true;
                state = 18;
            } else if (oraGroup) {
                inRoutine = true;
            }
            header = true;
        }
        if (k == kwUse && (sqlGroup || mysql)) state = 19;
        if (!sqlGroup && k == kwAlien && stmtKind == kwFunc && t.Eqv(L"return")) eff = kwNoname;
        return false;
    }

    bool Structure(TKwType& eff) {
        switch (k) {
            case kwBrL:
                if (depth == 0 && (stmtKind == kwProc || stmtKind == kwFunc) && header && pack != 1) {
                    paramList = true;
                    state = 1;
                }
                ++depth;
                return false;
            case kwBrR:
                depth = std::max(0, depth - 1);
                if (depth == 0 && paramList) {
                    paramList = false;
                    header = false;
                    state = 0;
                }
                return false;
            case kwComma:
                if (paramList && depth == 1) state = 1;
                return false;
            case kwDeclare:
                state = 1;
                if (oraGroup) inDeclare = true;
                return false;
            case kwAs:
            case kwIs:
                if (!oracle) return false;
                if (stmtKind == kwProc || stmtKind == kwFunc) {
                    state = 1;
                    inDeclare = true;
                    header = false;
                } else if (stmtKind == kwPack && pack) {
                    state = inDeclare ? 1 : 0;
                    eff = kwSemi;
                }
                return false;
            case kwSemi:
                state = inDeclare ? 1 : 0;
                return false;
            case kwPack:
                if (stmtKind == kwCreate && oraGroup) {
                    state = 15;
                    pack = 1;
                }
                return false;
            case kwBegin: {
                inDeclare = false;
                state = 0;
                TEditToken c = t;
                M.kwArrId = 1;
                TKwType bk = M.IsKW(c, true, false);
                M.kwArrId = 0;
                if (c.pos.ePos > t.pos.ePos || c.pos.eLine > t.pos.eLine) Consume(c);
                if (bk == kwBegin) ++blockDepth;
                return false;
            }
            case kwCase:
                ++blockDepth;
                return false;
            case kwEnd: {
                if (blockDepth > 0) {
                    TEditToken c = t;
                    M.kwArrId = 1;
                    TKwType ek = M.IsKW(c, true, false);
                    M.kwArrId = 0;
                    if (c.pos.ePos > t.pos.ePos || c.pos.eLine > t.pos.eLine) Consume(c);
                    if (ek == kwEnd) {
                        --blockDepth;
                        if (blockDepth == 0) ScopeEnd(false);
                    }
                } else if (pack) {
                    if (pack == 2) ScopeEnd(false);
                    pack = 0;
                }
                return false;
            }
            default:
                break;
        }
        if (Word() && oraGroup && prevKind == kwSemi && state == 0 && pack && blockDepth == 0 &&
            !t.Eqv(L"pragma", L"cursor", L"subtype"))
            return Declare(true);
        return false;
    }

    // The block-mode reading joined following words (END IF, BEGIN TRAN): step past them.
    void Consume(const TEditToken& c) {
        TEditPos end{c.pos.ePos, c.pos.eLine, c.pos.ePos, c.pos.eLine};
        t.pos = end;
        t.len = 0;
        // Land exactly on the joined word so the next step starts after it.
        t.pos.sPos = end.sPos - 1;
        t.pos.ePos = end.sPos;
    }

    // ---- saved points of a mode-0 walk ----
    // The state between two steps is saved every few lines; a later run towards a place after
    // such a point resumes from it when no line up to the last one it read has changed.
    TScanCache* cache = nullptr;
    int readLine = 0; // the furthest line the walk has read
    // A point copies every declaration in scope: a script of 20,000 DECLAREs saved every few
    // lines spent twice its walk copying them. A point is saved only once the walk has stepped
    // over four tokens for each entry the point would copy (a copy costs about what a step
    // does), so saving adds a quarter to the walk at most, and a resumed walk walks again at
    // most four times what restoring the point copies.
    static constexpr long kStepsPerSavedEntry = 4;
    long stepsSinceSave = 0;
    long SaveCost() const {
        return long(vars.count()) + long(index.size()) + long(spans.size() > spanIdx ? spans.size() - spanIdx : 0);
    }

    using TLC = TScanPoint::TLC;
    TLC ToLC(size_t off) const {
        size_t rel = size_t(std::upper_bound(lineStarts.begin(), lineStarts.end(), off) - lineStarts.begin()) - 1;
        return {baseLine + int(rel), off - lineStarts[rel]};
    }
    size_t FromLC(TLC p) {
        Extend(p.line);
        return lineStarts[size_t(p.line - baseLine)] + p.col;
    }

    void Save() {
        TScanPoint p;
        if (useSpans) {
            const size_t seen = std::max(scanPos, walked);
            p.depLine = ToLC(std::min(seen, text.size())).line;
            p.walked = ToLC(walked);
            p.scan = ToLC(scanPos);
            p.quoting = quoting;
            p.stmtWords = stmtWords;
            for (size_t i = spanIdx; i < spans.size(); ++i)
                p.pending.push_back(
                    {ToLC(spans[i].begin), ToLC(spans[i].end), ToLC(spans[i].open), spans[i].open != 0});
        } else {
            p.depLine = t.pos.eLine;
        }
        p.depLine = std::max({p.depLine, readLine, t.pos.eLine});
        p.t = t;
        p.prevKind = prevKind;
        p.stmtKind = stmtKind;
        p.state = state;
        // Positions by address, found once and without an allocation per declaration: a scan
        // with thousands of declarations saves often.
        std::vector<std::pair<const TEditVar*, int>> at;
        at.reserve(size_t(vars.count()));
        for (int i = 0; i < vars.count(); ++i) at.emplace_back(static_cast<TEditVar*>(vars.GetItem(i)), i);
        std::sort(at.begin(), at.end());
        auto posOf = [&](const TEditVar* v) {
            auto it = std::lower_bound(at.begin(), at.end(), std::pair<const TEditVar*, int>(v, INT_MIN));
            return it == at.end() || it->first != v ? -1 : it->second;
        };
        p.cur = cur ? posOf(cur) : -1;
        p.flags = (inRoutine ? 1 : 0) | (isExec ? 2 : 0) | (inDeclare ? 4 : 0) | (header ? 8 : 0) |
                  (paramList ? 16 : 0) | (keepPrev ? 32 : 0) | (*isGrant ? 64 : 0);
        p.depth = depth;
        p.blockDepth = blockDepth;
        p.pack = pack;
        p.useDb = UseDb;
        p.ctxSchema = CtxSchema;
        p.vars.reserve(size_t(vars.count()));
        for (int i = 0; i < vars.count(); ++i) p.vars.push_back(*static_cast<TEditVar*>(vars.GetItem(i)));
        p.index.reserve(index.size() + size_t(vars.count()));
        for (const auto& entry : index) {
            const std::vector<TEditVar*>& list = entry.second;
            const size_t head = p.index.size();
            p.index.push_back(0);
            for (TEditVar* v : list)
                if (const int at = posOf(v); at >= 0) p.index.push_back(at);
            p.index[head] = int(p.index.size() - head - 1);
            if (p.index[head] == 0) p.index.pop_back();
        }
        cache->Add(std::move(p));
    }

    void Restore(const TScanPoint& p) {
        t = p.t;
        prevKind = p.prevKind;
        stmtKind = p.stmtKind;
        state = p.state;
        inRoutine = p.flags & 1;
        isExec = p.flags & 2;
        inDeclare = p.flags & 4;
        header = p.flags & 8;
        paramList = p.flags & 16;
        keepPrev = p.flags & 32;
        *isGrant = p.flags & 64;
        depth = p.depth;
        blockDepth = p.blockDepth;
        pack = p.pack;
        UseDb = p.useDb;
        CtxSchema = p.ctxSchema;
        vars.Clear();
        for (const TEditVar& v : p.vars) vars.Add(new TEditVar(v));
        cur = p.cur >= 0 ? static_cast<TEditVar*>(vars.GetItem(p.cur)) : nullptr;
        index.clear();
        for (size_t i = 0; i < p.index.size();) {
            const size_t n = size_t(p.index[i++]);
            auto& list = index[Key(static_cast<TEditVar*>(vars.GetItem(p.index[i]))->name)];
            for (size_t e = i + n; i < e; ++i) list.push_back(static_cast<TEditVar*>(vars.GetItem(p.index[i])));
        }
        readLine = p.depLine;
        if (!useSpans) return;
        // The text from the first line the pass still needs, read by lines.
        baseLine = std::min(p.walked.line, p.scan.line);
        for (const TScanPoint::TPend& s : p.pending) baseLine = std::min(baseLine, s.begin.line);
        byLines = true;
        text.clear();
        lineStarts.assign(1, 0);
        loadedLast = baseLine - 1;
        Extend(baseLine);
        walked = FromLC(p.walked);
        scanPos = FromLC(p.scan);
        quoting = p.quoting;
        stmtWords = p.stmtWords;
        for (const TScanPoint::TPend& s : p.pending)
            spans.push_back({FromLC(s.begin), FromLC(s.end), s.hasOpen ? FromLC(s.open) : 0});
    }

    int Run() {
        t.pos = TEditPos{-1, 0, -1, 0};
        t.len = 0;
        useSpans = M.dbType != dbSqlServer;
        flags = SqlDialectFlags(M.dbType);
        quoting = TSessionQuoting(M.dbType);
        lineCount = useSpans ? M.ec->GetLineCount() : 0;
        const TScanPoint* from = cache ? cache->Before(target) : nullptr;
        if (cache) ++gWalks;
        if (from) {
            ++gResumed;
            Restore(*from);
        } else if (useSpans) {
            LoadAll();
        }
        int nextSave = from ? from->t.pos.eLine + cache->spacing : 0;
        for (;;) {
            ++stepsSinceSave;
            if (cache && !ownPlace && t.pos.eLine >= nextSave && t.len > 0 &&
                stepsSinceSave >= kStepsPerSavedEntry * SaveCost()) {
                Save();
                nextSave = t.pos.eLine + cache->spacing;
                stepsSinceSave = 0;
            }
            if (int r = PassSpan(true)) {
                if (r == 1) return 1;
                continue;
            }
            k = M.GetKwR(t, kwNone, false, false);
            if (k == kwNone) break;
            readLine = std::max(readLine, std::max(t.pos.eLine, M.ec->line.pos.sLine));
            if (int r = PassSpan(false)) {
                if (r == 1) return 1;
                continue;
            }
            TKwType eff = k;
            bool taken = false;
            if (k != kwEol) taken = Expect();
            if (stop) return 1;
            if (groupAtPlace) return 0;
            if (!taken && k != kwEol) taken = Common(eff);
            if (stop) return 1;
            if (!taken && !sqlGroup && k != kwEol) taken = Structure(eff);
            if (stop) return 1;
            readLine = std::max(readLine, std::max(t.pos.eLine, M.ec->line.pos.sLine));
            if (!taken && mode == 0 && hasTarget && k != kwEol) {
                int c = ComparePlace(t.pos.eLine, t.pos.ePos, target.sLine, target.sPos);
                if (c == 0) return 0;
                if (c > 0) return 1;
            }
            if (k != kwEol) {
                if (keepPrev)
                    keepPrev = false;
                else if (eff != kwAs && eff != kwBrR && !(eff == kwInto && stmtKind != kwSelect))
                    prevKind = eff;
                if ((sqlGroup || depth == 0) && !(eff == kwUnknown || eff == kwNoname || eff == kwDot ||
                                                  eff == kwComma || eff == kwBrR || eff == kwWith))
                    stmtKind = eff;
                isExec = stmtKind == kwExec;
            }
        }
        return 1;
    }
};

} // namespace

int TEditManager::IsComment(const TEditPos* pos, bool& isGrant, TMyStringList& varsList, int funcId) {
    return TCommentScanner(*this).Scan(pos, isGrant, varsList, funcId);
}

int TCommentScanner::Scan(const TEditPos* pos, bool& isGrant, TMyStringList& varsList, int funcId) {
    TEditManager& m = m_;
    isGrant = false;
    UseDb.clear();
    CtxSchema.clear();
    TScanRun s(m, varsList, funcId);
    s.isGrant = &isGrant;
    TEditPos start;
    bool hasPos = true;
    if (pos)
        start = *pos;
    else if (m.ec->GetCurSel(&start) < 0)
        hasPos = false;

    if (funcId == 0) {
        if (!hasPos) return 1;
        varsList.Clear();
        if (start.sLine > 10000) return 0;
        TEditToken t;
        t.pos = TEditPos{start.sPos, start.sLine, start.sPos, start.sLine};
        for (;;) {
            TKwType k = m.GetKwL(t, kwNone, false);
            if (k == kwEol) continue;
            if (k == kwNone) return 0;
            if (k == kwCommLine) {
                if (t.pos.sLine == start.sLine) return 1;
                continue;
            }
            if (t.pos.ePos == start.sPos && t.pos.eLine == start.sLine && t.len > 0 &&
                (t.txt[0] == L'#' || t.txt[0] == L'@'))
                continue;
            if (ComparePos(t.pos.ePoint(), start.sPoint()) < 0)
                s.target = TEditPos{t.pos.ePos, t.pos.eLine, t.pos.ePos, t.pos.eLine};
            else
                s.target = start;
            s.hasTarget = true;
            break;
        }
    } else if (funcId == 2) {
        if (!pos) return 1;
        TEditToken w;
        w.pos = *pos;
        m.ec->ResetLine();
        if (!m.ec->GetTokenL(w, 1)) return 1;
        s.selName = w.Text();
        s.target = *pos;
        s.hasTarget = true;
    } else if (funcId == 3) {
        if (!hasPos) return 1;
        s.target = start;
        s.hasTarget = true;
    }
    // A mode-0 walk resumes from the saved state of earlier walks where the adapter can tell
    // which lines changed since.
    if (funcId == 0 && m.keepScanState) {
        int from = 0;
        auto& c = m.scanCache;
        if (!m.ec->TakeChanges(from)) {
            c.reset();
        } else {
            if (!c || c->dbType != m.dbType || c->sep != m.ec->IsSepar || c->hideComm != m.ec->hideComm) {
                c.reset(new TScanCache);
                c->dbType = m.dbType;
                c->sep = m.ec->IsSepar;
                c->hideComm = m.ec->hideComm;
            } else if (from != INT_MAX) {
                c->DropFrom(from <= 0 ? 0 : m.ec->GetLineNum(from));
            }
            s.cache = c.get();
        }
    }
    int res;
    try {
        res = s.Run();
    } catch (const TScanRun::TRestart&) {
        // The lines read one by one did not join up as the whole text: walk it from the start.
        ++gRestarted;
        m.scanCache.reset();
        varsList.Clear();
        isGrant = false;
        UseDb.clear();
        CtxSchema.clear();
        TScanRun again(m, varsList, funcId);
        again.isGrant = &isGrant;
        again.target = s.target;
        again.hasTarget = s.hasTarget;
        res = again.Run();
    }
    if (funcId == 1) {
        for (int i = varsList.count() - 1; i >= 0; --i)
            if (static_cast<TEditVar*>(varsList.GetItem(i))->usecount > 0) varsList.Delete(i, true);
    } else if (funcId == 3) {
        for (int i = varsList.count() - 1; i >= 0; --i)
            if (static_cast<TEditVar*>(varsList.GetItem(i))->data != 40) varsList.Delete(i, true);
    } else if (funcId == 0 && s.oraGroup && CtxSchema.empty()) {
        for (int i = varsList.count() - 1; i >= 0; --i) {
            auto* v = static_cast<TEditVar*>(varsList.GetItem(i));
            if (v->data == 15) {
                CtxSchema = v->value;
                break;
            }
        }
    }
    return funcId == 0 ? res : 1;
}

bool TEditManager::InComment(const TEditPos* pos) {
    if (commState == -1) commState = IsComment(pos, isGrantCtx, declVars, 0);
    return commState == 1;
}

} // namespace qv

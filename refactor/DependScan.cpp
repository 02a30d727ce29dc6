// The code reference scanner of the dependencies wizard: one pass over the tokens of an object's
// code that records every place naming the wizard's object, with what the change does there. A
// PostgreSQL routine body in dollar quotes is code too and is scanned as such.
#include "refactor/DependUnit.h"

#include "assist/KwTables.h"
#include "db/sql/SqlScan.h"
#include "db/sql/dbUtils.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/MyMask.h"

#include <algorithm>

namespace qv {

namespace {

// Decides the PostgreSQL-only paths of the scan: strings opened by $ are scanned as code, a
// parameter can be found by its number, and a routine keeps its empty parentheses when its sole
// parameter goes.
bool PgFamily(TDbType t) { return t == dbPostgre || t == dbRedshift || t == dbGreenplum; }

// These words replace the top entry of kwStack, so they set the context by which later names are
// judged. Words that do not open a clause here, such as AS, ON or SET, return false and leave the
// context alone: in "SELECT a AS b" both a and b are judged under kwSelect.
bool IsStatementKw(TKwType k) {
    switch (k) {
        case kwAlien:
        case kwSelect:
        case kwInsert:
        case kwUpdate:
        case kwMerge:
        case kwDelete:
        case kwFrom:
        case kwWhere:
        case kwGroup:
        case kwHaving:
        case kwOrder:
        case kwJoin:
        case kwExec:
        case kwCall:
        case kwUse:
        case kwDeclare:
        case kwAlter:
        case kwCreate:
        case kwDrop:
        case kwTruncate:
        case kwGrant:
        case kwDeny:
        case kwRevoke:
        case kwBegin:
        case kwInto:
            return true;
        default:
            return false;
    }
}

// Clauses in which a name can be a column. FROM is left out, so a table named like the column is
// no hit there. INTO is in because the parenthesised list of "INSERT INTO t (a)" inherits it
// through Innermost.
bool IsColumnContext(TKwType k) {
    return k == kwSelect || k == kwInsert || k == kwUpdate || k == kwWhere || k == kwGroup || k == kwHaving ||
           k == kwOrder || k == kwJoin || k == kwInto;
}

// One part of a dotted name. It points into the scanned text and owns nothing, so the text must
// outlive it, and Offset can turn its pointer into a position.
struct TPart {
    const wchar_t* p = nullptr;
    int len = 0;
    bool quoted = false;
    std::wstring Text() const {
        // A quoted part shorter than two characters cannot hold both quotes, so it is returned as
        // it stands; longer ones leave the reading of the quotes to TToken::Text.
        if (!quoted || len < 2) return std::wstring(p, static_cast<size_t>(len));
        TToken t;
        t.p = p;
        t.len = static_cast<size_t>(len);
        return t.Text();
    }
};

} // namespace

// The state of one scan over one text (the whole code, or a routine body inside it).
struct TDependencies::TScan {
    TDependencies& w;
    // rec.isRenamed marks the code as that of the wizard's own object rather than of a dependent.
    // Most rules below branch on it, and for code without a name the scan can set it on the way.
    TdbObjectRec& rec;
    const std::wstring& text; // what the tokens point into
    int base;                 // offset of text in rec.DDL
    unsigned flags;
    // What an unqualified name resolves to. It starts as the object's own database and schema and
    // follows each USE in the code.
    std::wstring ctxDb, ctxSchema;
    // Taken once from the object's own database; a later USE does not change it. It gates the
    // search in comments and strings.
    bool inTargetDb;
    // The name being looked for. ProcessName swaps in names[3] or names[4] for a side search and
    // must put the old value back afterwards.
    std::wstring target;
    // The dotted name being collected, outermost part first. It is judged only when a token
    // arrives that cannot continue it, so its handler always runs one token late.
    TPart parts[3];
    int nParts = 0;
    // One entry for each open parenthesis plus a bottom entry, holding the last statement word
    // seen at that depth. It is never empty: a stray closing parenthesis does not pop the bottom
    // entry, so back() is valid at all times.
    std::vector<TKwType> kwStack{kwNone};
    // posState: 0 before CREATE, 1 to 3 in the header, 5 behind the own name, 6 in the own
    // parameter list, 10 in the body, 11 behind a called name, 12 to 14 before, at and after an
    // argument's first token, 15 and 16 at the end of an argument and of the call. callState: 3
    // awaits the name after EXEC or CALL, 4 is a call of the target, 10 awaits the name after
    // PROCEDURE or FUNCTION. selState: 1 in the own select list, 2 behind its FROM, 3 once a
    // header column list was used.
    int posState = 0, callState = 0, selState = 0;
    // Set when the word just handled was a bare AS, so the next name is an alias; Columns uses it
    // up.
    bool aliasFlag = false;
    TToken tok, prevTok;
    TTokenType tt = ttEof, prevTt = ttEof;
    // Argument tracking of a parameter list or a call (offsets into rec.DDL).
    int argStart = 0, argIdx = 0, argDepth = 0, insForm = 0;
    int argFirst = -1; // the current argument's first token, -1 before it
    std::wstring argFirstText;
    bool namedArg = false, targetSeen = false, argParens = false, nameTaken = false, argDone = false;
    int callEntry = -1; // the found position of the call being read, -1 when none was recorded
    int prevEnd = 0;    // where the previous token other than a comment ends
    // The parameter goes away and the code is the PostgreSQL routine itself, whose body may name
    // the parameter as $1, $2 and so on. It is fixed at construction, so rec.isRenamed must be
    // right by then.
    bool pgParamByPosition = false;
    bool atEof = false;
    // At the end of the text there is no current token to measure from, so the end of the text
    // stands in for it.
    int Here() const { return atEof ? Offset(text.c_str() + text.size()) : Offset(tok.p); }

    TScan(TDependencies& wz, TdbObjectRec& r, const std::wstring& t, int b)
        : w(wz),
          rec(r),
          text(t),
          base(b),
          flags(SqlDialectFlags(wz.dbType)),
          ctxDb(r.db),
          ctxSchema(r.schema),
          inTargetDb(EqualText(r.db, wz.names[1])),
          target(wz.oldName),
          pgParamByPosition(r.isRenamed && PgFamily(wz.dbType) &&
                            (wz.ScanObjType == soArgDel || (wz.ScanObjType == soArg && !wz.AllowRename))) {}

    // Kinds that edit the arguments of calls. Renaming a parameter is not one of them, but soArg
    // without AllowRename is handled as a removal.
    bool ArgKind() const {
        const TScanObjType k = w.ScanObjType;
        return k == soArgAdd || k == soArgDel || (k == soArg && !w.AllowRename);
    }
    bool RemovesArgument() const { return w.ScanObjType == soArgDel || (w.ScanObjType == soArg && !w.AllowRename); }
    // Works on rec.DDL and not on text, so it takes the recorded kind of offset and stays right
    // while a routine body is scanned.
    int SkipBlanks(int at) const {
        while (at < static_cast<int>(rec.DDL.size()) && SqlIsBlank(rec.DDL[static_cast<size_t>(at)])) ++at;
        return at;
    }
    // Never moves before from, so a range starting there cannot get a negative length.
    int TrimBlanksBack(int from, int at) const {
        while (at > from && SqlIsBlank(rec.DDL[static_cast<size_t>(at - 1)])) --at;
        return at;
    }

    // Skips the empty entries of parentheses in which no statement word has come yet. For "INSERT
    // INTO t (a" the stack is kwInto, kwNone and the answer is kwInto; after "(SELECT" it is
    // kwSelect.
    TKwType Innermost() const {
        for (size_t i = kwStack.size(); i-- > 0;)
            if (kwStack[i] != kwNone) return kwStack[i];
        return kwNone;
    }
    int Offset(const wchar_t* p) const { return base + static_cast<int>(p - text.c_str()); }
    uint16_t KindTyp(TScanObjType k) const {
        (void)k;
        // Goes by the wizard's kind and ignores the argument: ProcessName may treat a synonym as a
        // table or routine, yet a dropped synonym must still be recorded as a drop.
        switch (w.ScanObjType) {
            case soColumnAdd:
            case soColumnDel:
            case soArgAdd:
            case soArgDel:
                return 2;
            case soDropProc:
            case soDropTable:
            case soDropSequence:
            case soDropSynonym:
                return 1;
            case soCode:
                return 3;
            default:
                return 0;
        }
    }
    // Positions are offsets into rec.DDL; length 0 marks a place to insert. Entries are only
    // appended during the scan, which is what keeps the index in callEntry valid.
    void Record(int pos, int len, uint16_t typ, uint16_t flag) {
        TTokenInfo ti;
        ti.pos = pos;
        ti.len = len;
        ti.typ = typ;
        ti.flag = flag;
        rec.foundPos.push_back(ti);
    }
    bool Matches(const TPart& part, const std::wstring& name) const { return EqualText(part.Text(), name); }

    // Every level from `level` down to 1 against the name parts before index `last`.
    bool QualifierMatch(int level, int last) const {
        // For dbo.Orders with level 2 and last 0, names[2] is compared with dbo; then the index is
        // -1 and the database is judged by the context. A last of -1 means that the name had no
        // qualifier at all.
        for (int lv = level, i = last; lv >= 1; --lv, --i) {
            if (i >= 0) {
                if (!EqualText(w.names[lv], parts[i].Text())) return false;
            } else {
                // An omitted schema fits when the target has none, when it is the current schema,
                // or when the target lives in dbo.
                if (lv == 2) {
                    if (!w.names[2].empty() && !EqualText(w.names[2], ctxSchema) && !EqualText(w.names[2], L"dbo"))
                        return false;
                } else if (lv == 1) {
                    // An omitted database rules the name out only if both the target's and the
                    // current one are known and differ.
                    if (!w.names[1].empty() && !ctxDb.empty() && !EqualText(w.names[1], ctxDb)) return false;
                } else {
                    // The object's own name cannot be left out, so level 3 without a part is no
                    // match.
                    return false;
                }
            }
        }
        return true;
    }

    // The word search over a comment, string or whole code. Word mode: every whole-word
    // occurrence of the target; with sfCmtContext a hit is read as a name (the word before a
    // dot as its qualifier) by the name rules. Mask mode (the schema object search): the
    // target is a LIKE mask ("%", "_", and "[...]" sets on SQL Server) tried at every
    // character. A hit between the kind's quotes takes its quotes along.
    void PlainSearch(const wchar_t* p, int len, bool mask, uint16_t flag) {
        if (target.empty() || len <= 0) return;
        // The search runs on a copy; each hit is carried back to the original text through p
        // before its offset is taken.
        const std::wstring hay(p, static_cast<size_t>(len));
        const TScanObjType k = w.ScanObjType;
        const uint16_t typ = k == soCode ? 3 : k == soProc || k == soArg || k == soTable || k == soColumn ? 0 : 2;
        const wchar_t close = w.delim == L'[' ? L']' : w.delim;
        auto record = [&](size_t at, size_t n) {
            // Both neighbours must be the quotes: [Orders] found at 1 with length 6 becomes
            // position 0 and length 8. A quote on one side only leaves the hit as it is.
            if (at > 0 && at + n < hay.size() && hay[at - 1] == w.delim && hay[at + n] == close) {
                --at;
                n += 2;
            }
            Record(Offset(p) + static_cast<int>(at), static_cast<int>(n), typ, flag);
        };
        if (mask) {
            const bool tsql = w.dbType == dbSqlServer || w.dbType == dbSybASE || w.dbType == dbSybASA;
            const TMyMask m(target, true, tsql);
            for (size_t at = 0; at < hay.size();) {
                const int n = m.MatchesLen(hay.c_str() + at);
                // A failed or empty match moves on by one character; without that step an empty
                // match would repeat forever.
                if (n <= 0) {
                    ++at;
                    continue;
                }
                record(at, static_cast<size_t>(n));
                // Goes on behind the hit, so hits never overlap.
                at += static_cast<size_t>(n);
            }
            return;
        }
        // Rejected hits also advance by the target's length. Looking for ord in "orders ord", the
        // hit at 0 fails because the word goes on, and the next search starts at 3 and finds 7.
        for (size_t at = 0; (at = FindText(hay, target, at)) != std::wstring::npos; at += target.size()) {
            const bool startOk = at == 0 || !SqlWordGoesOn(hay[at - 1], flags);
            const size_t end = at + target.size();
            const bool endOk = end >= hay.size() || !SqlWordGoesOn(hay[end], flags);
            if (!startOk || !endOk) continue;
            if (w.ScanFlags & sfCmtContext) {
                // the hit as a name: the word before a dot in front of it is its qualifier
                nParts = 0;
                if (at > 1 && hay[at - 1] == L'.') {
                    size_t b = at - 1;
                    while (b > 0 && SqlWordGoesOn(hay[b - 1], flags)) --b;
                    // A dot with no word before it gives no qualifier, and the hit is then judged
                    // as an unqualified name.
                    if (b < at - 1) parts[nParts++] = TPart{p + b, static_cast<int>(at - 1 - b), false};
                }
                parts[nParts++] = TPart{p + at, static_cast<int>(target.size()), false};
                // ProcessName records the hit itself, under the statement context in force around
                // the comment or string, and may reject it.
                ProcessName();
                nParts = 0;
                continue;
            }
            record(at, target.size());
        }
    }
    static size_t FindText(const std::wstring& hay, const std::wstring& needle, size_t from) {
        // Without this check an empty needle would match everywhere, and the callers' loops would
        // not advance.
        if (needle.empty() || hay.size() < needle.size()) return std::wstring::npos;
        for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
            size_t j = 0;
            while (j < needle.size() && AsciiLower(hay[i + j]) == AsciiLower(needle[j])) ++j;
            if (j == needle.size()) return i;
        }
        return std::wstring::npos;
    }

    // ---- The statement around a column reference: does it read the target table? ----
    struct TTbl {
        // Outermost part first, so back() is the table's name. An entry is created with its first
        // part and is therefore never empty.
        std::vector<std::wstring> parts;
        std::wstring alias;
    };
    // Compares from the table's name leftwards. A missing schema is judged by the current one; a
    // missing database is not checked.
    bool TableIsTarget(const TTbl& t) const {
        const int n = static_cast<int>(t.parts.size());
        for (int lv = 3, i = n - 1; lv >= 1; --lv, --i) {
            if (i >= 0) {
                if (!EqualText(w.names[lv], t.parts[static_cast<size_t>(i)])) return false;
            } else if (lv == 2) {
                if (!w.names[2].empty() && !EqualText(w.names[2], ctxSchema)) return false;
            }
        }
        return n > 0;
    }
    // 2 the statement starting at p reads the target table under the qualifier (none: at
    // all), 1 the qualifier names another table, 0 no answer.
    int ParseStatementTables(const wchar_t* p, const std::wstring& qual) const {
        TToken t;
        t.flags = flags;
        t.delim = w.delim;
        const wchar_t* cur = p;
        // listState: 0 outside a table list, 1 a table is expected, 2 its next part after a dot, 3
        // a name was read and a dot, alias or comma may follow, 4 the alias was read. At depth
        // above 0 everything is skipped, so the tables of subqueries do not count for this
        // statement.
        int depth = 0, listState = 0;
        TKwType lastKw = kwNone;
        std::vector<TTbl> tables;
        for (;;) {
            const TTokenType k = GetToken(cur, t, w.delim, true, false);
            if (k == ttEof) break;
            if (k == ttSymbol && t.len == 1) {
                const wchar_t c = *t.p;
                if (c == L'(') {
                    ++depth;
                    continue;
                }
                if (c == L')') {
                    // A parenthesis that was not opened here closes the one around the statement,
                    // so a subquery ends at this point.
                    if (--depth < 0) break;
                    continue;
                }
                if (c == L';' && depth == 0) break;
                if (depth > 0) continue;
                if (c == L'.' && (listState == 3)) {
                    listState = 2;
                    continue;
                }
                if (c == L',' && listState >= 2) {
                    listState = 1;
                    continue;
                }
                continue;
            }
            if (depth > 0 || (k != ttIdent && k != ttDelimIdent)) continue;
            if (k == ttIdent && (t.IsEqv(L"UNION") || t.IsEqv(L"INTERSECT") || t.IsEqv(L"EXCEPT") || t.IsEqv(L"MINUS")))
                break;
            // A quoted word is a name even when it is spelled like a keyword.
            const TKwType kw = k == ttDelimIdent ? kwUnknown : GetWordKw(t.p, static_cast<int>(t.len));
            if (kw == kwUnknown || kw == kwNone) {
                // "FROM dbo.Orders o" runs so: dbo starts an entry (state 3), the dot gives 2,
                // Orders becomes its second part (3), and o becomes the alias (4).
                if (listState == 1) {
                    tables.push_back({{t.Text()}, {}});
                    listState = 3;
                } else if (listState == 2 && !tables.empty()) {
                    tables.back().parts.push_back(t.Text());
                    listState = 3;
                } else if (listState == 3 && !tables.empty()) {
                    tables.back().alias = t.Text();
                    listState = 4;
                }
                continue;
            }
            // Skipped without a change of state, so "Orders AS o" yields the same alias as "Orders
            // o".
            if (kw == kwAs || kw == kwNoname || kw == kwWith) continue;
            // Names behind these words are columns or values and no tables, until a later JOIN or
            // FROM opens the list again.
            if (kw == kwOn || kw == kwWhere || kw == kwGroup || kw == kwOrder || kw == kwHaving || kw == kwSet ||
                kw == kwValues || kw == kwUnion) {
                if (kw == kwUnion) break;
                listState = 0;
                continue;
            }
            if (kw == kwSelect || kw == kwInsert) lastKw = kw;
            // The table may follow directly, as in UPDATE t; for DELETE FROM t the FROM merely
            // sets the same state again.
            if (kw == kwUpdate || kw == kwDelete) {
                lastKw = kw;
                listState = 1;
                continue;
            }
            if (kw == kwFrom || kw == kwJoin) {
                listState = 1;
                continue;
            }
            if (kw == kwInto) {
                // INTO names a table to look at only in an INSERT; what follows the INTO of a
                // SELECT is passed over.
                listState = lastKw == kwInsert ? 1 : 0;
                continue;
            }
            if (kw == kwInner) continue;
            if (kw == kwCreate || kw == kwAlter || kw == kwDrop || kw == kwBegin || kw == kwEnd || kw == kwDeclare)
                break;
        }
        // The first table that fits decides. A table with an alias answers to the alias alone: for
        // "FROM Orders o" the qualifier o finds it and Orders does not.
        for (const TTbl& tb : tables) {
            if (qual.empty()) {
                if (TableIsTarget(tb)) return 2;
            } else if (EqualText(tb.alias, qual) || (tb.alias.empty() && EqualText(tb.parts.back(), qual))) {
                return TableIsTarget(tb) ? 2 : 1;
            }
        }
        return 0;
    }
    // Walks backwards to the statement the reference stands in and, while that gives no answer,
    // out through the enclosing parentheses. An answer of 1 ends the walk too: the qualifier is
    // then known to mean another table.
    int StatementRefersToTable(const wchar_t* refPos, const std::wstring& qual) const {
        const wchar_t* start = text.c_str();
        const wchar_t* q = refPos;
        while (q > start) {
            // the nearest SELECT, UPDATE, INSERT or DELETE before q
            const wchar_t* found = nullptr;
            // All four words have six letters, so one window of six characters serves them; it
            // must have a separator on both sides to count as a word.
            for (const wchar_t* s = q - 6; s >= start; --s) {
                if (s > start && !SqlIsSepStd(s[-1])) continue;
                if (!SqlIsSepStd(s[6]) && s[6] != 0) continue;
                const std::wstring word(s, 6);
                if (EqualText(word, L"SELECT") || EqualText(word, L"UPDATE") || EqualText(word, L"INSERT") ||
                    EqualText(word, L"DELETE")) {
                    found = s;
                    break;
                }
            }
            if (!found) return 0;
            const int r = ParseStatementTables(found, qual);
            if (r > 0) return r;
            const wchar_t* b = found;
            while (b > start && SqlIsBlank(b[-1])) --b;
            // A subquery may use columns of the statement around it. In "UPDATE Orders SET a =
            // (SELECT MAX(x) FROM Items WHERE id = b)" the column b gets no answer from Items, so
            // the search goes on before the parenthesis and finds Orders.
            if (b > start && b[-1] == L'(') {
                q = b - 1;
                continue;
            }
            return 0;
        }
        return 0;
    }

    // ---- Names ----
    void ProcessName() {
        // Callers invoke this at every token that ends a name, whether or not one was being
        // collected, so an empty list must do nothing.
        if (nParts == 0) return;
        TScanObjType kind = w.ScanObjType;
        // A synonym is written where its base object could stand, so it is searched by the rules
        // of that object's kind.
        if (kind == soSynonym || kind == soDropSynonym) {
            const TObjType st = SynTypeOf(w.levels[3]);
            kind = st == otProc || st == otFunc || st == otTblFunc ? soProc : st == otSequence ? soSequence : soTable;
        }
        // Dropping a column also records where the table itself is named, so the table's name is
        // searched first and the column afterwards.
        if (kind == soColumnDel) {
            const std::wstring keep = target;
            target = w.names[3];
            Generic(soTable, KindTyp(kind));
            target = keep;
        }
        // A parameter that is removed changes the calls as well: this search for the routine's
        // name is what starts the argument tracking.
        if (kind == soArg && !w.AllowRename) {
            const std::wstring keep = target;
            target = w.names[3];
            Generic(soProc, 0);
            target = keep;
        }
        if (kind == soArgDel && rec.isRenamed && posState > 9) {
            // The dropped parameter's uses in the routine's own body are edited by hand.
            const std::wstring keep = target;
            target = w.names[4];
            Params();
            target = keep;
        }
        int keepParts = 0;
        if ((kind == soSequence || kind == soDropSequence) && nParts >= 2 &&
            FindText(parts[nParts - 1].Text(), L"val", 0) != std::wstring::npos)
            keepParts = nParts - 1;
        // Code without a name of its own is recognised by its header: if it creates the wizard's
        // object, it counts as that object from here on. This must come before the search below,
        // which branches on rec.isRenamed.
        if (rec.name.empty() && !rec.isRenamed && (posState == 1 || posState == 3)) {
            if (Matches(parts[nParts - 1], w.names[3]) && QualifierMatch(3, nParts - 1)) rec.isRenamed = true;
        }
        switch (kind) {
            case soArg:
                Params();
                break;
            case soColumn:
            case soColumnDel:
                Columns(kind);
                break;
            case soCode:
                break;
            default:
                Generic(kind, KindTyp(kind));
                break;
        }
        nParts = keepParts;
    }

    // Finds the target among the last parts of the name, checks the qualifier in front of it and
    // the clause around it, and records the part. For kinds with arguments it also moves posState,
    // which hands the following tokens to ArgRules.
    void Generic(TScanObjType kind, uint16_t typ) {
        const int level = kScanKinds[kind].level;
        // How many parts may stand to the right of the target. A kind of level 3 gets 1, so Orders
        // is found in Orders.Id.
        int reach = 4 - level;
        if (kind == soColumnAdd || kind == soArgAdd || kind == soArgDel) reach = 1;
        const TKwType inner = Innermost();
        const bool objectKinds = kind == soTable || kind == soColumnAdd || kind == soDropTable || kind == soSequence ||
                                 kind == soDropSequence;
        if (objectKinds) {
            // Directly inside the parentheses of a CREATE or ALTER stand the column definitions,
            // whose names are no tables.
            if ((inner == kwAlter || inner == kwCreate) && kwStack.back() == kwNone && kwStack.size() > 1) return;
            // Outside these clauses no column follows the object, so only the last part may match:
            // in FROM Orders.Items, Orders is a schema.
            if (inner != kwSelect && inner != kwWhere && inner != kwGroup && inner != kwHaving && inner != kwOrder)
                reach = 0;
        }
        if (PgFamily(w.dbType) && (kind == soColumnAdd || kind == soArgAdd) && inner == kwAlter) return;
        int match = -1;
        for (int i = nParts - 1; i >= 0 && i >= nParts - 1 - reach; --i)
            if (Matches(parts[i], target)) {
                match = i;
                break;
            }
        if (match < 0) return;
        // In front of a schema stands a database, in front of other objects a schema; the check
        // starts at that level.
        const int qualLevel = kind == soSchema ? 1 : 2;
        if (!QualifierMatch(qualLevel, match - 1)) return;
        bool call = false;
        // The name in the routine's own header is its definition; any other occurrence is taken as
        // a call. callEntry is cleared first because the returns below may leave this call
        // unrecorded, and FinishArgument must then not alter an older entry.
        if (ArgKind() && (posState > 4 || !rec.isRenamed)) {
            posState = 11; // a call follows
            call = true;
            callEntry = -1;
        }
        // The own name in the header: the next token opens or replaces the parameter list.
        if ((posState >= 1 && posState <= 4) && rec.isRenamed) posState = 5;
        if (kind == soArgAdd && inner == kwCreate) return;
        if ((kind == soColumnAdd || kind == soColumnDel) && inner == kwSelect) return;
        if ((kind == soTable || kind == soDropTable) &&
            (inner == kwWhere || inner == kwGroup || inner == kwHaving || inner == kwOrder))
            return;
        Record(Offset(parts[match].p), parts[match].len, typ, 0);
        // Kept as an index, since a pointer into foundPos would break when the vector grows.
        if (call) callEntry = static_cast<int>(rec.foundPos.size()) - 1;
    }

    void Params() {
        // The name after EXEC or CALL. State 4 lasts over the call's arguments, so that named ones
        // can be recognised.
        if (callState == 3) {
            callState = Matches(parts[nParts - 1], w.names[3]) && QualifierMatch(2, nParts - 2) ? 4 : 0;
            return;
        }
        // The name after PROCEDURE or FUNCTION: if it is the target, the code that follows is the
        // routine's own and its parameter uses count.
        if (callState == 10) {
            if (Matches(parts[nParts - 1], w.names[3]) && QualifierMatch(2, nParts - 2)) rec.isRenamed = true;
            callState = 0;
            return;
        }
        // A parameter is a single word; a dotted name cannot be one.
        if (nParts != 1) return;
        const std::wstring word = parts[0].Text();
        if (!parts[0].quoted) {
            // GO ends the batch and with it the routine's body.
            if (EqualText(word, L"GO")) rec.isRenamed = false;
            if ((EqualText(word, L"PROCEDURE") || EqualText(word, L"FUNCTION")) && !rec.isRenamed) {
                callState = 10;
                return;
            }
            if (EqualText(word, L"DECLARE")) callState = 0;
            if (EqualText(word, L"EXEC") || EqualText(word, L"EXECUTE") || EqualText(word, L"CALL")) {
                callState = 3;
                return;
            }
        }
        if (pgParamByPosition && !word.empty() && word[0] == L'$') {
            // ArgIdx counts from 0 and the numbered parameters from 1: for ArgIdx 1 the text
            // looked for is $2.
            if (word == L"$" + std::to_wstring(w.ArgIdx + 1))
                Record(Offset(parts[0].p), parts[0].len, w.ScanObjType == soArgDel ? 1 : 0, 0);
            return;
        }
        if (!Matches(parts[0], target)) return;
        bool named = false;
        // In a caller the name counts only as the label of an argument, so the next token must be
        // = or =>. The same word used as a value there belongs to the caller.
        if (callState == 4) {
            const wchar_t* after = parts[0].p + parts[0].len;
            TToken nx;
            nx.flags = flags;
            if (GetToken(after, nx, w.delim, true, false) == ttSymbol && (nx.IsEqv(L"=") || nx.IsEqv(L"=>")))
                named = true;
        }
        if (named || rec.isRenamed) Record(Offset(parts[0].p), parts[0].len, w.ScanObjType == soArgDel ? 1 : 0, 0);
    }

    // Judges the last part as a column. Words other than the target only move aliasFlag and
    // selState. For a dependent a hit is a reference to the column; in the object itself, such as
    // a view, it may be the place that gives the column its name.
    void Columns(TScanObjType kind) {
        const TPart& last = parts[nParts - 1];
        if (!Matches(last, target)) {
            const std::wstring word = last.Text();
            aliasFlag = nParts == 1 && !last.quoted && EqualText(word, L"AS");
            if (rec.isRenamed && !last.quoted && nParts == 1) {
                if (EqualText(word, L"SELECT") && selState == 0)
                    selState = 1;
                else if (EqualText(word, L"FROM") && selState == 1)
                    selState = 2;
                else if (EqualText(word, L"UNION") && selState < 3)
                    selState = 0;
            }
            return;
        }
        const TKwType inner = Innermost();
        // The column list in the object's own header, as in CREATE VIEW v (a, b): directly in the
        // parentheses, before any statement word inside them.
        const bool ownColumnList =
            (inner == kwAlter || inner == kwCreate) && kwStack.back() == kwNone && kwStack.size() > 1 && rec.isRenamed;
        if (!IsColumnContext(inner) && !ownColumnList) {
            aliasFlag = false;
            return;
        }
        if (!rec.isRenamed) {
            // A dependent's reference counts only where its statement reads the target table.
            const bool reads =
                nParts >= 3 ? QualifierMatch(3, nParts - 2)
                            : StatementRefersToTable(parts[0].p, nParts == 2 ? parts[0].Text() : std::wstring()) == 2;
            if (!reads) {
                aliasFlag = false;
                return;
            }
        }
        const bool delKind = kind == soColumnDel;
        if (delKind && inner == kwSelect && !rec.isRenamed) {
            // The span covers the qualifier and its dot and leaves the column's name: for o.Price
            // it is two characters long, for a bare Price it is empty and lies in front of the
            // name.
            Record(Offset(parts[0].p), static_cast<int>(last.p - parts[0].p), 0, 0);
        } else if (kind == soColumn && rec.isRenamed && selState == 0 && ownColumnList) {
            Record(Offset(last.p), last.len, 0, 0);
            // The header list names the columns, so from now on SELECT, FROM and UNION no longer
            // move selState.
            selState = 3;
        } else if ((!aliasFlag && !rec.isRenamed) || (aliasFlag && rec.isRenamed)) {
            Record(Offset(last.p), last.len, delKind ? 1 : 0, 0);
        } else if (rec.isRenamed && selState == 1) {
            const wchar_t* after = last.p + last.len;
            TToken nx;
            nx.flags = flags;
            const TTokenType k = GetToken(after, nx, w.delim, true, false);
            // A select item that ends with the column takes its name from it, so the entry is an
            // empty span behind the column that asks for an alias. In "SELECT id, Total FROM t"
            // Total starts at 11 and the entry lies at 16. Inside a longer expression the column
            // itself is recorded.
            if ((k == ttSymbol && nx.IsEqv(L",")) || (k == ttIdent && nx.IsEqv(L"FROM")))
                Record(Offset(last.p) + last.len, 0, delKind ? 1 : 0, kAppendAlias);
            else if (!aliasFlag)
                Record(Offset(last.p), last.len, delKind ? 1 : 0, 0);
        } else if (rec.isRenamed && !aliasFlag) {
            Record(Offset(last.p), last.len, delKind ? 1 : 0, 0);
        }
        aliasFlag = false;
    }

    // ---- Parameter lists and calls ----
    bool Sym(wchar_t c) const { return tt == ttSymbol && tok.len == 1 && *tok.p == c; }

    // The routine's own parameter list (state 6): where a new parameter goes, or the range
    // that removes the dropped one with exactly one separating comma.
    void OwnParameterList() {
        // Nested parentheses belong to a type or default; while they are open the comma of
        // numeric(10,2) does not separate parameters.
        if (Sym(L'(')) {
            ++argDepth;
            return;
        }
        bool ends = false, byParen = false;
        if (Sym(L')')) {
            // The list's own opening parenthesis was not counted, so its closing one takes the
            // depth to -1.
            if (--argDepth < 0) ends = byParen = true;
        } else if (tt == ttIdent && argDepth == 0 && (tok.IsEqv(L"RETURN") || tok.IsEqv(L"AS") || tok.IsEqv(L"IS"))) {
            // A list without parentheses has no closing sign and ends at the word that starts the
            // result or the body.
            ends = true;
        }
        if (argDepth < 1 || ends) {
            const bool comma = Sym(L',');
            // The new parameter goes behind the last token of the list. The flag's low byte tells
            // its surroundings: 0 for empty parentheses, 1 behind other parameters, 2 for no list
            // at all.
            if (w.ScanObjType == soArgAdd) {
                if (ends)
                    Record(prevEnd, 0, 0, static_cast<uint16_t>(0xFF00 + insForm));
                else
                    insForm = 1;
            } else if (RemovesArgument() && !argDone) {
                if (!targetSeen) {
                    if (comma) {
                        // The range of a later parameter starts at the comma before it, so that
                        // this comma goes with it.
                        argStart = Offset(tok.p);
                        ++argIdx;
                        argFirst = -1;
                        nameTaken = false;
                    } else if (!ends) {
                        if (argFirst < 0) argFirst = Offset(tok.p);
                        // A mode may precede the name and must not be taken for it; after the
                        // name, nameTaken keeps the type from being compared.
                        const bool mode = tt == ttIdent && (tok.IsEqv(L"IN") || tok.IsEqv(L"OUT") ||
                                                            tok.IsEqv(L"INOUT") || tok.IsEqv(L"VARIADIC"));
                        if ((tt == ttIdent || tt == ttDelimIdent) && !mode && !nameTaken) {
                            nameTaken = true;
                            if (EqualParamName(tok.Text(), w.names[4])) targetSeen = true;
                        }
                        if (pgParamByPosition && argIdx == w.ArgIdx) targetSeen = true;
                    }
                }
                if (targetSeen && (comma || ends)) {
                    int from, to;
                    const int closeAt = Offset(tok.p);
                    // The first parameter has no comma before it and takes the one behind: "(a
                    // int, b int)" loses "a int, ". Dropping b from "(a int, b int, c int)"
                    // removes ", b int" instead.
                    if (argIdx == 0) {
                        from = argFirst < 0 ? closeAt : argFirst;
                        if (comma) {
                            to = SkipBlanks(closeAt + 1);
                        } else if (byParen) {
                            // When the only parameter goes, these kinds keep "()"; for the others
                            // the range grows to take both parentheses.
                            const bool keepParens = w.dbType == dbMySql || w.dbType == dbDB2 || PgFamily(w.dbType);
                            to = keepParens ? closeAt : closeAt + 1;
                            if (!keepParens && argParens) from = argStart;
                        } else {
                            to = prevEnd;
                        }
                    } else {
                        from = argStart;
                        to = byParen || comma ? closeAt : prevEnd;
                    }
                    if (to > from) Record(from, to - from, 0, 1);
                    argDone = true;
                }
            }
        }
        if (ends) posState = 10;
    }

    // The end of one argument of a call: the dropped parameter's argument becomes the call's
    // range to remove; at the list's end a new parameter's argument is inserted.
    void FinishArgument() {
        // The call's name was not recorded, so there is no entry to turn into an edit.
        if (callEntry < 0 || callEntry >= static_cast<int>(rec.foundPos.size())) return;
        TTokenInfo& e = rec.foundPos[static_cast<size_t>(callEntry)];
        const bool atEnd = posState == 16;
        const bool hasArg = argFirst >= 0;
        if (RemovesArgument()) {
            // A named argument is found by its label wherever it stands. Position counts only
            // while no named argument has been seen, and an empty argument is none.
            if (!(targetSeen || (!namedArg && hasArg && argIdx == w.ArgIdx))) return;
            int to = Here();
            // The first of several arguments takes the comma and blanks behind it; later ones
            // start at the comma before them. Where no closing parenthesis ends the call, trailing
            // blanks stay, so the next word is not joined on.
            if (!atEnd && argIdx == 0)
                to = SkipBlanks(to + 1);
            else if (atEnd && (atEof || !Sym(L')')))
                to = TrimBlanksBack(argStart, to);
            // Overwrites the entry that held the routine's name: the edit for this call is now the
            // argument's range. A call that lacks the argument keeps its old entry.
            e = {argStart, to - argStart, 0, 0};
            posState = 10;
            callEntry = -1;
        } else if (w.ScanObjType == soArgAdd && atEnd) {
            // The low byte carries how many positions are still unfilled before the new argument:
            // with ArgIdx 3 and one argument given, the flag is 2. With ArgIdx 2, no arguments and
            // no parentheses it becomes 0xFD02.
            const int args = argIdx + (hasArg ? 1 : 0);
            uint16_t flag = 0;
            if (namedArg)
                flag = 0xFE00;
            else if (w.ArgIdx - args > 0)
                flag = static_cast<uint16_t>(w.ArgIdx - args);
            else if (w.ArgIdx <= 0 && w.dbType == dbMySql && !argParens)
                flag = 0xFC00;
            // Without arguments and parentheses the value follows the name after a blank.
            if (!argParens && args == 0 && flag < 0xFC00) flag = static_cast<uint16_t>(0xFD00 | flag);
            // prevEnd is still the end of the token before the one that closed the call, so the
            // value lands behind the last argument or behind the opening parenthesis.
            e = {prevEnd, 0, 0, flag};
            posState = 10;
            callEntry = -1;
        }
    }

    // The rules that follow a parameter list or a call's arguments, after each token but comments.
    void ArgRules() {
        // The own name was judged when the token after it arrived, so the current token is already
        // the first one behind the name.
        if (posState == 5) {
            posState = 6;
            namedArg = targetSeen = nameTaken = argDone = false;
            argIdx = 0;
            argFirst = -1;
            argDepth = 0;
            if (Sym(L'(')) {
                argStart = Offset(tok.p);
                argParens = true;
                insForm = 0;
                return;
            }
            // Without parentheses the same token may already be a parameter or the end of the
            // list, so control goes on to state 6 below instead of returning.
            argStart = prevEnd;
            argParens = false;
            insForm = 2;
        }
        if (posState == 11) {
            argIdx = 0;
            namedArg = targetSeen = false;
            argFirst = -1;
            argFirstText.clear();
            argDepth = 0;
            posState = 12;
            if (Sym(L'(')) {
                // The first argument starts behind the parenthesis. Without one it starts at the
                // current token, which the code below must then handle as well.
                argStart = Offset(tok.pEnd());
                argParens = true;
                return;
            }
            argStart = Offset(tok.p);
            argParens = false;
        }
        if (posState == 6) {
            OwnParameterList();
            return;
        }
        if (posState < 12 || posState > 16) return;
        if (tt == ttEof) {
            posState = 16;
        } else if (tt == ttSymbol) {
            const bool arrow = tok.IsEqv(L"=>");
            // A comma inside nested parentheses, as in p(f(1, 2), 3), does not end the argument.
            if (Sym(L',') && argDepth == 0)
                posState = 15;
            else if (Sym(L'('))
                ++argDepth;
            else if (Sym(L')')) {
                if (--argDepth < 0) posState = 16;
            } else if (Sym(L';'))
                posState = 16;
            else if ((Sym(L'=') || arrow) && posState == 13) {
                // The sign counts as a label only straight after the argument's first token. T-SQL
                // kinds need a name starting with @; the others need the arrow, read as one token
                // or as = followed by >, so a plain comparison is no named argument.
                const bool tsql = w.dbType == dbSqlServer || w.dbType == dbSybASE || w.dbType == dbSybASA;
                const bool oraArrow = arrow || (tok.pEnd()[0] == L'>');
                if ((tsql && !argFirstText.empty() && argFirstText[0] == L'@') || (!tsql && oraArrow)) {
                    namedArg = true;
                    if (RemovesArgument() && EqualParamName(argFirstText, w.names[4])) targetSeen = true;
                }
            }
        } else if (tt == ttIdent && !argParens) {
            // A call without parentheses has no closing sign, so the first known keyword ends it,
            // as SELECT does in "EXEC p 1 SELECT 2".
            const TKwType k = GetWordKw(tok.p, static_cast<int>(tok.len));
            if (k != kwUnknown && k != kwNone) posState = 16;
        }
        // Not reached by a comma or the closing parenthesis, which have moved the state on by now;
        // argFirst then stays -1 and tells that there is no argument.
        if (posState == 12) {
            posState = 13;
            argFirst = Offset(tok.p);
            argFirstText = tok.Text();
        } else if (posState == 13) {
            posState = 14;
        }
        if (posState == 15 || posState == 16) {
            FinishArgument();
            // FinishArgument sets state 10 once the edit is made; only if it did not is the next
            // argument opened, starting at this comma.
            if (posState == 15) {
                argStart = Offset(tok.p);
                ++argIdx;
                argFirst = -1;
                argFirstText.clear();
                posState = 12;
            } else if (posState == 16) {
                posState = 10;
            }
        }
    }

    void Run() {
        const wchar_t* cur = text.c_str();
        tok.flags = flags;
        tok.delim = w.delim;
        bool prevIsUse = false, prevIsDot = false;
        // One token's handling; the argument rules follow every token but comments.
        auto step = [&]() {
            if (tt == ttIdent || tt == ttDelimIdent) {
                const bool plain = tt == ttIdent;
                if (prevIsUse) {
                    // For MySQL the database named by USE takes the place of the schema.
                    if (w.dbType == dbMySql)
                        ctxSchema = tok.Text();
                    else
                        ctxDb = tok.Text();
                    prevIsUse = false;
                    return;
                }
                bool header = false;
                if (plain && posState == 1 && tok.IsEqv(L"OR")) {
                    posState = 2, header = true;
                } else if (plain && posState == 2 && tok.IsEqv(L"REPLACE")) {
                    posState = 3, header = true;
                    // Stretches the span so that it covers CREATE through REPLACE.
                    rec.createTok.len = Offset(tok.pEnd()) - rec.createTok.pos;
                } else if (plain && posState == 0 && tok.IsEqv(L"CREATE") && rec.createTok.len == 0) {
                    // Only the first CREATE of the code makes the header; later ones find
                    // createTok filled.
                    posState = 1, header = true;
                    rec.createTok.pos = Offset(tok.p);
                    rec.createTok.len = 6;
                }
                if (!header) {
                    if (posState == 1 || posState == 2) posState = 3;
                    // A word without a dot before it starts a new name. The old one is handled
                    // before the keyword below changes the context, so a in "SELECT a FROM t" is
                    // still judged under SELECT.
                    if (!prevIsDot) ProcessName();
                    if (nParts < 3) parts[nParts++] = {tok.p, static_cast<int>(tok.len), !plain};
                }
                const TKwType kw = plain ? GetWordKw(tok.p, static_cast<int>(tok.len)) : kwUnknown;
                if (IsStatementKw(kw)) kwStack.back() = kw;
                // The body has begun without the own name having matched; state 10 stops the
                // reading of the header.
                if (posState == 3 && (kw == kwAs || kw == kwBegin || kw == kwIs)) posState = 10;
                prevIsUse = kw == kwUse;
                prevIsDot = false;
                return;
            }
            prevIsUse = false;
            if (tt == ttComment) {
                // A comment ends the name being collected, as any other token but a dot does.
                ProcessName();
                if ((w.ScanFlags & sfComments) && inTargetDb && tok.len > 2)
                    PlainSearch(tok.p + 2, static_cast<int>(tok.len) - 2, false, kInStrOrCmt);
                return;
            }
            if (tt == ttString) {
                ProcessName();
                if (PgFamily(w.dbType) && *tok.p == L'$') {
                    ScanDollarBody();
                } else if ((w.ScanFlags & sfStrings) && inTargetDb && tok.len > 2) {
                    PlainSearch(tok.p + 1, static_cast<int>(tok.len) - 2, false, kInStrOrCmt);
                }
                prevIsDot = false;
                return;
            }
            if (tt == ttSymbol) {
                if (tok.len == 1 && *tok.p == L'.') {
                    // The name is left open, so that the next word is added to it.
                    prevIsDot = true;
                    return;
                }
                // Before the stack changes: Orders in "INSERT INTO Orders (Id)" is judged outside
                // the parenthesis and Id inside it.
                ProcessName();
                if (tok.len == 1 && *tok.p == L'(') kwStack.push_back(kwNone);
                if (tok.len == 1 && *tok.p == L')' && kwStack.size() > 1) kwStack.pop_back();
                if (tok.len == 1 && *tok.p == L';') {
                    // A new statement starts at the bottom level even when parentheses were left
                    // open.
                    kwStack.assign(1, kwNone);
                    callState = 0;
                }
                prevIsDot = false;
                return;
            }
            ProcessName();
            prevIsDot = false;
        };
        for (;;) {
            prevTok = tok;
            tt = GetToken(cur, tok, w.delim, false, false);
            if (tt == ttEof) break;
            step();
            // Comments neither count as arguments nor move prevEnd, so an insertion lands before a
            // trailing comment and not in it.
            if (tt == ttComment) continue;
            ArgRules();
            prevEnd = Offset(tok.pEnd());
        }
        // The last name has no token after it to trigger its handling. It may itself be a call,
        // which is why the check below follows.
        ProcessName();
        // A call of the target still open at the end of the text ends there.
        if (posState >= 11 && posState <= 16) {
            if (posState == 11) {
                // The called name was the very last token, so ArgRules never set up the argument
                // fields.
                argStart = prevEnd;
                argIdx = 0;
                argFirst = -1;
                namedArg = targetSeen = argParens = false;
            }
            posState = 16;
            atEof = true;
            FinishArgument();
        }
    }

    // A dollar-quoted routine body: its code between the tags, scanned with its own state.
    void ScanDollarBody() {
        const int tagLen = static_cast<int>(SqlDollarTagLen(tok.p));
        // A text too short for both tags has no body between them.
        if (tagLen <= 0 || static_cast<int>(tok.len) < 2 * tagLen) return;
        const std::wstring inner(tok.p + tagLen, tok.len - 2 * static_cast<size_t>(tagLen));
        // The body is scanned as a copy; this offset maps its positions back into rec.DDL, also
        // from within a nested body.
        const int off = Offset(tok.p) + tagLen;
        TScan sub(w, rec, inner, off);
        sub.prevEnd = off;
        // A USE seen before the body stays in force inside it.
        sub.ctxDb = ctxDb;
        sub.ctxSchema = ctxSchema;
        // Starts behind the header: a CREATE in the body is no header, and the routine's name
        // there is a call.
        sub.posState = 10;
        const TTokenInfo keep = rec.createTok;
        sub.Run();
        rec.createTok = keep;
    }
    // Length of the opening tag with both dollar signs: 2 for $$, 4 for $fn$, and 0 for $1, which
    // has no second dollar.
    static size_t SqlDollarTagLen(const wchar_t* p) {
        if (*p != L'$') return 0;
        size_t i = 1;
        while (p[i] && p[i] != L'$' && (SqlIsWordStart(p[i]) || (p[i] >= L'0' && p[i] <= L'9'))) ++i;
        return p[i] == L'$' ? i + 1 : 0;
    }
};

// Fills rec.foundPos and rec.createTok anew and tells whether the object belongs in the result.
bool TDependencies::ScanObjectCode(TdbObjectRec& rec) {
    rec.foundPos.clear();
    // The object being dropped stays in the result without any positions, since its code is not
    // rewritten here.
    if (rec.isRenamed && IsDropKind(ScanObjType)) return true;
    if (oldName.empty()) return false;
    rec.createTok = {};
    TScan s(*this, rec, rec.DDL, 0);
    // A table's code and the code search use the plain text search, which sets no createTok; only
    // the code search reads the target as a mask.
    if (rec.otype == otTable || ScanObjType == soCode) {
        s.PlainSearch(rec.DDL.c_str(), static_cast<int>(rec.DDL.size()), ScanObjType == soCode, 0);
        return !rec.foundPos.empty();
    }
    s.Run();
    // Entries of a routine body come after the header's: keep them in text order.
    std::stable_sort(rec.foundPos.begin(), rec.foundPos.end(),
                     [](const TTokenInfo& a, const TTokenInfo& b) { return a.pos < b.pos; });
    if (rec.name.empty()) return !rec.foundPos.empty();
    // A named object is of use only with both a hit and a CREATE to rewrite.
    if (rec.foundPos.empty() || rec.createTok.len == 0) return false;
    // When a table changes its name, a trigger that mentions it just once is left out of the
    // result.
    if (rec.otype == otTrigger && rec.foundPos.size() == 1 && AllowRename &&
        (ScanObjType == soTable || ScanObjType == soDropTable))
        return false;
    return true;
}

} // namespace qv

// Qualify Object Names: one forward walk over the tokens of the text that recognises where
// names stand, resolves them in the catalogue cache and collects prefixes to insert.
#include <algorithm>
#include <set>

#include "assist/KwTables.h"
#include "assist/cache/AssistUnit.h"
#include "db/sql/dbUtils.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "refactor/RefactUnit.h"

namespace qv {

namespace {

// Sets ordered by this treat two names as one when CompareIdentText returns 0 for them.
struct TCiLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const { return CompareIdentText(a, b) < 0; }
};

// Words of a select list that are never column names.
const std::set<std::wstring, TCiLess>& SelectWords() {
    // While selectWords_ is set, Classify gives these words kwNoname, so SelectWalk steps over
    // them instead of looking them up as columns or ending at them.
    static const std::set<std::wstring, TCiLess> w{
        L"ALL", L"ASC", L"AVG", L"BY",     L"CASE",    L"CAST", L"COMPUTE", L"COUNT", L"DESC", L"DISTINCT", L"ELSE",
        L"END", L"MAX", L"MIN", L"OPTION", L"PERCENT", L"SUM",  L"TIES",    L"THEN",  L"TOP",  L"WITH",     L"WHEN"};
    return w;
}

// Decides what Qualify does with a name. nkFromItem also reads the alias, records the item in
// from_ and then goes on as nkTable. nkRoutine with two parts switches the current schema;
// nkCalled gets the same prefixes without the switch. nkOther can get a schema but no database,
// nkSchema a database but no schema.
enum TNameKind { nkColumn, nkTable, nkFromItem, nkOther, nkRoutine, nkSchema, nkCalled };

// One table source of the current statement. The pObj entries stay null for a name that was not
// resolved; the item is recorded all the same, so that Qualify knows a source of unknown columns
// is there.
struct TFromInfo {
    PCacheObject pObj[3] = {}; // database, schema, object
    std::wstring alias;
    // Nesting depth of the select that owns the item; SelectWalk drops its own level and deeper
    // ones when it leaves.
    int level = 0;
    std::set<std::wstring, TCiLess> cols; // OPENXML's column list
    bool isXml = false;
};

// Run reads the tokens and hands each statement to its walk; the walks call Qualify where a name
// stands, and Qualify collects the prefixes in ins_. All of them share one current token, tok_
// with its class kw_, so each method has rules about which token is current when it starts and
// when it returns.
class TQualifier {
public:
    TQualifier(TAssistManager* am, TDbType db, TQualifyType mode, wchar_t addDelim, const std::wstring& batchDelim,
               const std::wstring& text)
        : am_(am), db_(db), mode_(mode), addDelim_(addDelim), batchDelim_(batchDelim), text_(text) {
        tsql_ = db == dbSqlServer || db == dbSybASE || db == dbSybASA;
        // Where this is false, a column gets at most its table name or alias in front, never a
        // schema or database.
        colSchema_ = db == dbSqlServer;
        pg_ = db == dbPostgre || db == dbRedshift || db == dbGreenplum;
    }

    std::vector<TInsPos> Run();

private:
    TAssistManager* am_;
    TDbType db_;
    TQualifyType mode_;
    wchar_t addDelim_;
    std::wstring batchDelim_;
    // Held by reference, and the tokens point into its buffer: the text must outlive the object
    // and stay unchanged, as Offset subtracts addresses.
    const std::wstring& text_;
    bool tsql_ = false, colSchema_ = false, pg_ = false;

    TToken tok_, prev_;
    TKwType kw_ = kwNone, prevKw_ = kwNone;
    // Makes the next Read deliver the current token again. It is a single flag, so just one token
    // can be given back.
    bool pushBack_ = false;
    // The statement or clause being walked; kwSet switches Qualify to its rules for assignments.
    TKwType stmtKw_ = kwNone;
    bool selectWords_ = false;
    std::vector<TFromInfo> from_;
    std::set<std::wstring, TCiLess> cte_;
    // The current database and schema as names. They serve as prefixes when no catalogue object is
    // at hand; ctx_ holds the matching objects at levels 1 and 2.
    std::wstring curDb_, curSchema_, savedSchema_;
    bool switched_ = false;
    TAssistData ctx_, req_;
    std::vector<TInsPos> ins_;

    TKwType Classify(TTokenType tt) const;
    void Read();
    bool Is(const wchar_t* w) const { return tok_.len > 0 && tok_.IsEqv(w); }
    int SkipWords(std::initializer_list<const wchar_t*> words);
    void SkipBrackets();
    int Offset(const TToken& t) const { return int(t.p - text_.c_str()); }
    void NextName(TNameKind k) {
        Read();
        Qualify(k, 0);
    }
    void SetContext(const std::wstring* d, const std::wstring* s);
    void SchemaSwitch(const std::wstring* s);
    bool Resolve(const std::vector<std::wstring>& parts, TAssistData& r);
    bool HasColumn(TFromInfo& f, const std::wstring& col);
    std::wstring Quote(const std::wstring& name) const { return QuoteObjName(req_, addDelim_, name); }
    void AddInsertion(int pos, const std::wstring& s);
    bool Qualify(TNameKind k, int level);
    void FromPrescan(int level);
    void SelectWalk(int level);
    bool DmlOther(TKwType stmt);
    void UpdateWalk();
    void DeleteWalk();
    void CreateWalk();
    void DropWalk();
};

TKwType TQualifier::Classify(TTokenType tt) const {
    if (tok_.len == 0 || tt == ttEof) return kwNone;
    // The batch delimiter ends every statement walk, so that the schema of a created routine
    // is switched back behind it.
    if (!batchDelim_.empty() && tok_.len == batchDelim_.size() && tok_.IsEqv(batchDelim_)) {
        // The delimiter counts only before a blank, a line break, a semicolon or the end of the
        // text. Reading behind the token is possible at the end because the text is
        // null-terminated.
        const wchar_t after = *tok_.pEnd();
        if (after == 0 || after == L' ' || after == L'\t' || after == L'\r' || after == L'\n' || after == L';')
            return kwGo;
    }
    switch (tt) {
        case ttIdent: {
            TKwType k = GetWordKw(tok_.p, int(tok_.len));
            const std::wstring w(tok_.p, tok_.len);
            // Comes before the keyword result is used, so that a select word wins over its own
            // keyword class.
            if (selectWords_ && SelectWords().count(w)) return kwNoname;
            // Words the keyword table does not know but the walks branch on. A queue is handled as
            // a sequence from here on, which is how ON QUEUE is recognised in Run.
            if (k == kwUnknown) {
                if (EqualText(w, L"trigger")) return kwTrigger;
                if (EqualText(w, L"queue")) return kwSequence;
                if (EqualText(w, L"proc")) return kwProc;
                if (EqualText(w, L"for")) return kwFor;
            }
            return k;
        }
        // A delimited name is a name even when it spells a keyword. kwUnknown is the class the
        // walks take for a possible object or column name.
        case ttDelimIdent:
            return kwUnknown;
        case ttSymbol:
            switch (*tok_.p) {
                case L'(':
                    return kwBrL;
                case L')':
                    return kwBrR;
                case L',':
                    return kwComma;
                case L'.':
                    return kwDot;
                case L';':
                    return kwSemi;
                default:
                    return kwNoname;
            }
        default:
            return kwNoname;
    }
}

void TQualifier::Read() {
    // prev_ and prevKw_ stay as they are, so they still describe what stands before the token that
    // is delivered again.
    if (pushBack_) {
        pushBack_ = false;
        return;
    }
    prev_ = tok_;
    prevKw_ = kw_;
    const TTokenType tt = tok_.Next();
    kw_ = Classify(tt);
}

// Reads before it compares, so the token current at the call is passed in any case. On return the
// first word not in the list is current; the count tells whether any was there. The words may come
// in any order and more than once.
int TQualifier::SkipWords(std::initializer_list<const wchar_t*> words) {
    Read();
    int n = 0;
    for (;;) {
        bool hit = false;
        for (const wchar_t* w : words) hit = hit || Is(w);
        if (!hit) return n;
        ++n;
        Read();
    }
}

void TQualifier::SkipBrackets() {
    // The opening bracket must be the current token. For "(a(b)c)" the depth runs 1, 2, 1, 0 and
    // the last ")" is current at the end; an unclosed bracket stops at the end of the text.
    int depth = 1;
    while (depth > 0 && kw_ != kwNone) {
        Read();
        if (kw_ == kwBrL) ++depth;
        if (kw_ == kwBrR) --depth;
    }
}

// Sets the current database, the current schema or both; a null pointer means no new value is
// given. The names are kept even without a catalogue.
void TQualifier::SetContext(const std::wstring* d, const std::wstring* s) {
    std::wstring schema = s ? *s : std::wstring();
    bool haveS = s != nullptr;
    if (d) {
        curDb_ = *d;
        bool found = false;
        if (am_) {
            TAssistData r = ctx_;
            r.qType = qtDatabases;
            // The deeper levels are cleared so that the request asks for the databases of the
            // server. Here and below, a result of CacheGetData is used as a list only when it is
            // above 1.
            r.pobj[1] = r.pobj[2] = r.pobj[3] = nullptr;
            const int id = am_->CacheGetData(r);
            if (PCacheObject o = id > 1 ? am_->cache->FindObjIn(id, *d, ObjBit(otDatabase)) : nullptr) {
                ctx_.pobj[1] = o;
                ctx_.pobj[2] = nullptr;
                found = true;
            }
        }
        // A change of database without a schema starts in dbo.
        if (!haveS && (found || !am_)) {
            schema = L"dbo";
            haveS = true;
        }
    }
    if (!d && !haveS) return;
    if (!haveS) schema = curSchema_;
    curSchema_ = schema;
    if (am_ && ctx_.pobj[1]) {
        TAssistData r = ctx_;
        r.qType = qtSchemas;
        r.pobj[2] = r.pobj[3] = nullptr;
        const int id = am_->CacheGetData(r);
        // Null when the schema is not in the cache; Resolve then looks through the schemas of the
        // database for single-part names.
        ctx_.pobj[2] = id > 1 ? am_->cache->FindObjIn(id, schema, ObjBit(otSchema)) : nullptr;
    }
}

// Enters the schema of a routine being created, or with null goes back to the saved one. After
// CREATE PROC sales.p, a plain t in the body is looked up in sales first, until the batch
// delimiter. While switched, a further schema is ignored, so savedSchema_ always keeps the one
// from before.
void TQualifier::SchemaSwitch(const std::wstring* s) {
    if (s && !switched_ && !EqualText(*s, curSchema_)) {
        savedSchema_ = curSchema_;
        SetContext(nullptr, s);
        switched_ = true;
    } else if (!s && switched_) {
        const std::wstring back = savedSchema_;
        SetContext(nullptr, &back);
        switched_ = false;
    }
}

// Resolves parts (database, schema, object; the object last) into r's levels 1 to 3.
bool TQualifier::Resolve(const std::vector<std::wstring>& parts, TAssistData& r) {
    r = ctx_;
    r.pobj[3] = r.pobj[4] = nullptr;
    // Without a catalogue each name counts as resolved, and Qualify takes its prefixes from
    // curSchema_ and curDb_.
    if (!am_) return true;
    const int n = int(parts.size());
    TAssistCache& c = *am_->cache;
    if (n >= 3) {
        r.qType = qtDatabases;
        r.pobj[1] = r.pobj[2] = nullptr;
        const int id = am_->CacheGetData(r);
        // Counted from the end: of three parts, index 0 is the database, 1 the schema and 2 the
        // object.
        r.pobj[1] = id > 1 ? c.FindObjIn(id, parts[size_t(n - 3)], ObjBit(otDatabase)) : nullptr;
        if (!r.pobj[1]) return false;
    }
    if (!r.pobj[1]) return false;
    if (n >= 2) {
        r.qType = qtSchemas;
        r.pobj[2] = nullptr;
        const int id = am_->CacheGetData(r);
        r.pobj[2] = id > 1 ? c.FindObjIn(id, parts[size_t(n - 2)], ObjBit(otSchema)) : nullptr;
        if (!r.pobj[2]) return false;
    }
    const std::wstring& name = parts.back();
    // The schema written in the name, or else the current one, is tried first.
    if (r.pobj[2]) {
        r.qType = qtObjects;
        const int id = am_->CacheGetData(r);
        if (PCacheObject o = id > 1 ? c.FindObjIn(id, name, 0) : nullptr) {
            r.pobj[3] = o;
            return true;
        }
    }
    // A schema that was written out is binding, so the search in other schemas is for single-part
    // names.
    if (n >= 2) return false;
    // Not in the current schema: the one schema of the database that has it.
    TAssistData s = r;
    s.qType = qtSchemas;
    s.pobj[2] = nullptr;
    const int sid = am_->CacheGetData(s);
    if (sid <= 1) return false;
    PCacheObject hitSchema = nullptr, hit = nullptr;
    const size_t count = c.obj[size_t(sid)].size();
    for (size_t i = 0; i < count; ++i) {
        PCacheObject sch = &c.obj[size_t(sid)][i];
        // The current schema has been searched above already.
        if (sch->OType() != otSchema || sch == r.pobj[2]) continue;
        TAssistData o = s;
        o.pobj[2] = sch;
        o.qType = qtObjects;
        const int id = am_->CacheGetData(o);
        if (PCacheObject f = id > 1 ? c.FindObjIn(id, name, 0) : nullptr) {
            if (hit) return false; // in several schemas: ambiguous
            hit = f;
            hitSchema = &c.obj[size_t(sid)][i];
        }
    }
    if (!hit) return false;
    // The prefix must name the schema the object was found in, so it replaces the current one.
    r.pobj[2] = hitSchema;
    r.pobj[3] = hit;
    return true;
}

bool TQualifier::HasColumn(TFromInfo& f, const std::wstring& col) {
    // No catalogue means no known columns, so unqualified columns stay as written.
    if (!am_) return false;
    // OPENXML has no catalogue object; its columns are those read from its WITH list.
    if (f.isXml) return f.cols.count(col) > 0;
    if (!f.pObj[2]) return false;
    TAssistData r = ctx_;
    r.pobj[1] = f.pObj[0];
    r.pobj[2] = f.pObj[1];
    r.pobj[3] = f.pObj[2];
    r.pobj[4] = nullptr;
    r.qType = f.pObj[2]->QType();
    // This kind of object has no list to look columns up in.
    if (r.qType == qtNone) return false;
    const int id = am_->CacheGetData(r);
    return id > 1 && am_->cache->FindObjIn(id, col, 0) != nullptr;
}

void TQualifier::AddInsertion(int pos, const std::wstring& s) {
    // Keeps ins_ sorted by position. FromPrescan adds the prefixes of FROM items before the select
    // list in front of them is walked, so appending would break the order QualifyNames needs. At
    // equal positions the later insertion goes behind.
    auto it = std::upper_bound(ins_.begin(), ins_.end(), pos, [](int p, const TInsPos& i) { return p < i.pos; });
    ins_.insert(it, TInsPos{pos, s});
}

// Expects the first part of the name as the current token and reads up to three parts joined by
// dots. Then it finds what the name refers to and inserts the missing prefixes at the start of the
// first part. A name that can't be resolved is left as written when there is a catalogue. The
// token that ended the name is usually pushed back for the caller.
bool TQualifier::Qualify(TNameKind k, int level) {
    std::vector<std::wstring> parts;
    int first = -1;
    // Names that start with "#" or "@", temporary tables and variables in T-SQL, take no prefix.
    while (parts.size() < 3 && kw_ == kwUnknown && tok_.len > 0 && tok_.p[0] != L'#' && tok_.p[0] != L'@') {
        if (first < 0) first = Offset(tok_);
        parts.push_back(tok_.Text());
        Read();
        // AS stays current without being pushed back; the alias step below reads on from it.
        if (kw_ == kwAs) break;
        if (kw_ == kwDot) {
            Read();
            continue;
        }
        pushBack_ = true;
        break;
    }
    std::wstring alias;
    if (k == nkFromItem && !parts.empty()) {
        // The token behind the name is current again (pushed back) or AS was read.
        if (pushBack_ && kw_ == kwUnknown) {
            alias = tok_.Text();
            // The token behind the name turned out to be the alias, so it is used up here.
            pushBack_ = false;
        } else if (kw_ == kwAs) {
            pushBack_ = false;
            Read();
            if (kw_ == kwUnknown)
                alias = tok_.Text();
            else
                pushBack_ = true;
        }
    }
    int n = int(parts.size());
    if (n == 0) return false;

    if (k == nkRoutine && n == 2) SchemaSwitch(&parts[0]);

    TAssistData r = ctx_;
    const TFromInfo* colItem = nullptr;
    std::wstring prefix;
    if (k == nkColumn) {
        const std::wstring col = parts.back();
        // From here on n counts the qualifiers in front of the column: 0 for "c", 1 for "t.c".
        n -= 1;
        if (n == 0) {
            // The column is the target of an assignment when the "=" behind it is the token just
            // pushed back.
            const bool assigned = stmtKw_ == kwSet && pushBack_ && tok_.len == 1 && *tok_.p == L'=';
            // PostgreSQL and SQLite refuse a table prefix on the column an UPDATE assigns.
            if (assigned && (pg_ || db_ == dbSqlite)) return true;
            // Runs from the last item to the first: a sub-select adds its items behind those of
            // the outer statement, so its own tables win when both have the column.
            for (int i = int(from_.size()) - 1; i >= 0; --i) {
                if (stmtKw_ == kwSet) {
                    // With several sources an assigned column is left alone.
                    if (assigned && from_.size() != 1) break;
                    // Entry 0 is the target of the UPDATE; a column that is not assigned is looked
                    // up only in the sources after it.
                    if (!assigned && i == 0) break;
                }
                TFromInfo& f = from_[size_t(i)];
                if (!HasColumn(f, col)) continue;
                // An alias hides the table's own name in SQL, so it has to be the prefix.
                if (!f.alias.empty()) {
                    prefix = Quote(f.alias) + L".";
                    colSchema_ = false;
                } else if (f.pObj[2]) {
                    prefix = Quote(f.pObj[2]->name()) + L".";
                }
                colItem = &f;
                break;
            }
            // No source is known to have the column.
            if (prefix.empty()) return true;
        } else {
            // A qualified column can only gain a schema and a database, which not every dialect
            // gets.
            if (!colSchema_) return true;
            for (int i = int(from_.size()) - 1; i >= 0 && !colItem; --i) {
                TFromInfo& f = from_[size_t(i)];
                // An unresolved source might be the one the qualifier names, so the search gives
                // up instead of matching a table further out.
                if (n == 1 && f.alias.empty() && !f.pObj[2]) return true;
                bool match = true;
                for (int j = 0; j < n && match; ++j) {
                    PCacheObject lvl = f.pObj[2 - j];
                    // Compares from the right. For "dbo.t.c", n is 2: "t" is held against the
                    // object first, then "dbo" against the schema.
                    match = lvl && EqualText(lvl->name(), parts[size_t(n - 1 - j)]);
                }
                if (match && HasColumn(f, col)) colItem = &f;
            }
            if (!colItem) return true;
        }
        // A column's schema and database are those of its own FROM item.
        r.pobj[1] = colItem->pObj[0];
        r.pobj[2] = colItem->pObj[1];
        r.pobj[3] = colItem->pObj[2];
    } else if (k == nkFromItem) {
        if (n == 1 && EqualText(parts[0], L"openxml")) {
            TFromInfo f;
            f.level = level;
            f.isXml = true;
            Read();
            if (kw_ == kwBrL) {
                SkipBrackets();
                Read();
            }
            if (kw_ == kwWith) {
                Read();
                if (kw_ == kwBrL) {
                    // The first token after the bracket or a comma is a column name, and what
                    // follows up to the next comma is its type. "(id int, name varchar(10))" gives
                    // id and name; the inner brackets are skipped, so a comma in them starts no
                    // column.
                    bool atStart = true;
                    for (;;) {
                        Read();
                        if (kw_ == kwNone || kw_ == kwBrR) break;
                        if (kw_ == kwBrL) {
                            SkipBrackets();
                            atStart = false;
                            continue;
                        }
                        if (kw_ == kwComma) {
                            atStart = true;
                            continue;
                        }
                        if (atStart && (kw_ == kwUnknown || tok_.len)) f.cols.insert(tok_.Text());
                        atStart = false;
                    }
                    Read();
                    if (kw_ == kwUnknown)
                        f.alias = tok_.Text();
                    else
                        pushBack_ = true;
                } else {
                    pushBack_ = true;
                }
            } else {
                pushBack_ = true;
            }
            const bool hasAlias = !f.alias.empty();
            from_.push_back(std::move(f));
            return hasAlias;
        }
        // A common table expression belongs to no schema.
        if (n == 1 && cte_.count(parts[0])) return true;
        TFromInfo f;
        f.level = level;
        f.alias = alias;
        if (am_ && Resolve(parts, r)) {
            f.pObj[0] = r.pobj[1];
            f.pObj[1] = r.pobj[2];
            f.pObj[2] = r.pobj[3];
            // A procedure is recorded as a source but gets no prefix.
            if (r.pobj[3] && r.pobj[3]->OType() == otProc) {
                from_.push_back(std::move(f));
                return true;
            }
            from_.push_back(std::move(f));
        } else {
            from_.push_back(std::move(f));
            if (am_) return true; // not in the catalogue: left as written
        }
        // From here the item is treated like any other table name.
        k = nkTable;
    } else if (k == nkSchema) {
        r.pobj[3] = nullptr;
    } else {
        if (!Resolve(parts, r)) return true;
    }

    // Schema prefix.
    const bool schemaKind = k != nkSchema && (k != nkColumn || colSchema_);
    // Each prefix step below takes one of the written parts, and when none is left the part is
    // missing and is added. In qwDb mode "t" has n 1: the schema step reaches 0 and adds "dbo.",
    // the database step reaches -1 and gives "db.dbo.". For "dbo.t" the schema step stops at 1,
    // and only "db." is added. The schema goes first because each step puts its text in front of
    // the prefix so far.
    int left = n;
    if (schemaKind &&
        (mode_ == qwSchema || mode_ == qwDb || (mode_ == qwSchemaUdf && (k == nkRoutine || k == nkCalled)))) {
        --left;
        if (left < 1) {
            // The schema of the resolved object comes before the current one, since the name may
            // have been found elsewhere.
            const std::wstring s = r.pobj[2] ? r.pobj[2]->name() : curSchema_;
            if (!s.empty()) prefix = Quote(s) + L"." + prefix;
        }
    }
    // Database prefix.
    if (mode_ == qwDb && !EqualText(curDb_, L"noDb") && HasDbAndSchema(db_) &&
        (k == nkTable || k == nkSchema || (k == nkColumn && colSchema_))) {
        --left;
        if (left < 1) {
            const std::wstring d = r.pobj[1] ? r.pobj[1]->name() : curDb_;
            if (!d.empty()) prefix = Quote(d) + L"." + prefix;
        }
    }
    if (!prefix.empty()) AddInsertion(first, prefix);
    return true;
}

// Reads ahead for the FROM items, because the select list uses them before they are written. The
// items are recorded and given their prefixes in this pass; then the token state is put back, so
// the caller walks the same text again and must not qualify the FROM names a second time.
void TQualifier::FromPrescan(int level) {
    const TToken saveTok = tok_, savePrev = prev_;
    const TKwType saveKw = kw_, savePrevKw = prevKw_;
    pushBack_ = false;
    // A comma leads to another source only after FROM or JOIN, and no longer once WHERE, GROUP,
    // HAVING or ORDER has come.
    bool commaList = false;
    // Set when the token after FROM, JOIN or a comma is no name: it must go through the switch
    // itself, as the "(" of a derived table does to be skipped.
    bool reread = false;
    for (;;) {
        if (!reread) Read();
        reread = false;
        switch (kw_) {
            case kwFrom:
            case kwJoin:
                Read();
                commaList = true;
                if (kw_ == kwUnknown)
                    Qualify(nkFromItem, level);
                else
                    reread = true;
                continue;
            case kwComma:
                if (commaList) {
                    Read();
                    if (kw_ == kwUnknown)
                        Qualify(nkFromItem, level);
                    else
                        reread = true;
                }
                continue;
            case kwWhere:
            case kwGroup:
            case kwHaving:
            case kwOrder:
                commaList = false;
                continue;
            case kwBrL:
                // A sub-select in the brackets does its own prescan when it is walked.
                SkipBrackets();
                continue;
            case kwAs:
            case kwUnknown:
            case kwNoname:
            case kwOn:
            case kwTo:
            case kwDot:
            case kwInto:
            case kwWith:
                continue;
            case kwSet:
                // In an UPDATE the SET list stands before FROM, so the scan passes over it;
                // elsewhere SET begins another statement and ends it.
                if (stmtKw_ == kwUpdate) continue;
                break;
            default:
                break;
        }
        break;
    }
    tok_ = saveTok;
    prev_ = savePrev;
    kw_ = saveKw;
    prevKw_ = savePrevKw;
    pushBack_ = false;
}

// Walks one select, with SELECT as the current token. Level 0 is a statement of its own; each
// nested select is one deeper, and sees the sources of the outer ones because they are still in
// from_.
void TQualifier::SelectWalk(int level) {
    stmtKw_ = kwSelect;
    FromPrescan(level);
    const bool oldWords = selectWords_;
    selectWords_ = true;
    // What a name means at this point: a column, the target table of INTO, or, after FROM and
    // JOIN, nothing to do because FromPrescan has dealt with it.
    enum { mNone, mColumn, mInto } m = mColumn;
    int depth = 0;
    for (;;) {
        Read();
        bool end = false;
        switch (kw_) {
            case kwFrom:
            case kwJoin:
                m = mNone;
                break;
            case kwWhere:
            case kwHaving:
            case kwOn:
                m = mColumn;
                break;
            case kwGroup:
            case kwOrder:
                // Passes the BY.
                Read();
                m = mColumn;
                break;
            case kwInto:
                m = mInto;
                break;
            case kwUnknown:
                // A name behind AS is an alias the statement defines, not a column to look up.
                if (m == mColumn && prevKw_ != kwAs)
                    Qualify(nkColumn, level);
                else if (m == mInto)
                    Qualify(nkTable, level);
                break;
            case kwNoname:
            case kwTo:
            case kwAs:
            case kwDot:
            case kwComma:
            case kwWith:
                break;
            case kwBrL:
                ++depth;
                break;
            case kwBrR:
                // A closing bracket this walk did not see opened is the end of the sub-select, and
                // is used up here.
                if (--depth < 0) end = true;
                break;
            case kwSelect:
                if (prevKw_ == kwBrL) {
                    // The inner walk uses up the closing bracket, so the opening one is taken off
                    // the count. For "(SELECT a)" the depth goes to 1 at the bracket and back to 0
                    // here, while the inner walk reaches -1 at ")" and returns.
                    --depth;
                    SelectWalk(level + 1);
                    stmtKw_ = kwSelect;
                    selectWords_ = true;
                } else {
                    end = true;
                    pushBack_ = true; // the next statement of the script
                }
                break;
            default:
                end = true;
                pushBack_ = true;
                break;
        }
        if (end || kw_ == kwNone) break;
    }
    // Sources of the outer levels stay for the rest of the outer statement.
    from_.erase(std::remove_if(from_.begin(), from_.end(), [level](const TFromInfo& f) { return f.level >= level; }),
                from_.end());
    // The select words include WITH, which Run has to see as a keyword between statements, so the
    // filter goes off after an outermost select.
    selectWords_ = level > 0 ? oldWords : false;
}

// What UPDATE and DELETE treat alike: a sub-select in brackets, Oracle's TABLE, and any other
// token ending the walk (pushed back). True when the walk ends.
bool TQualifier::DmlOther(TKwType stmt) {
    switch (kw_) {
        case kwBrL:
            Read();
            if (kw_ == kwSelect) {
                // Level 1 keeps the sources of the UPDATE or DELETE, which have level 0, when the
                // sub-select clears its own.
                SelectWalk(1);
                // The sub-select has set it to kwSelect.
                stmtKw_ = stmt;
            } else {
                pushBack_ = true;
            }
            return false;
        case kwTable:
            return db_ != dbOracle;
        default:
            pushBack_ = true;
            return true;
    }
}

void TQualifier::UpdateWalk() {
    stmtKw_ = kwUpdate;
    if (db_ == dbMySql)
        SkipWords({L"LOW_PRIORITY", L"IGNORE"});
    else
        SkipWords({L"ONLY"});
    // The target becomes entry 0 of from_, which the rules for SET in Qualify count on.
    Qualify(nkFromItem, 0);
    if (tsql_ || pg_) FromPrescan(0);
    bool column = false;
    for (;;) {
        Read();
        bool end = false;
        switch (kw_) {
            case kwNone:
                end = true;
                break;
            case kwOn:
                if (tsql_) column = true;
                break;
            case kwWhere:
            case kwOrder:
            case kwSet:
                column = true;
                // As kwSet it turns on the assignment rules in Qualify, until WHERE or ORDER
                // replaces it.
                stmtKw_ = kw_;
                break;
            case kwUnknown:
                if (column) Qualify(nkColumn, 0);
                break;
            case kwFrom:
            case kwJoin:
                column = false;
                break;
            case kwNoname:
            case kwBrR:
            case kwComma:
            case kwWith:
            case kwDot:
                break;
            default:
                end = DmlOther(kwUpdate);
                break;
        }
        if (end) break;
    }
    // The sources belong to this statement; the columns of the next one must not be matched
    // against them.
    from_.clear();
}

// Needs no prescan, as the sources of a DELETE stand before the columns that use them.
void TQualifier::DeleteWalk() {
    stmtKw_ = kwDelete;
    if (tsql_) {
        // In "TOP (10) PERCENT FROM t" the words are skipped up to the bracket, the bracket up to
        // ")", and the second call passes PERCENT if it is there. Like the other branches, this
        // leaves the first token behind the modifiers current.
        if (SkipWords({L"TOP"}) > 0 && kw_ == kwBrL) {
            SkipBrackets();
            SkipWords({L"PERCENT"});
        }
    } else if (db_ == dbMySql) {
        SkipWords({L"LOW_PRIORITY", L"IGNORE", L"QUICK"});
    } else {
        Read();
    }
    // FROM is optional here; either way the target's name is current afterwards.
    if (kw_ == kwFrom) Read();
    while (Is(L"ONLY")) Read();
    Qualify(nkFromItem, 0);
    bool column = false;
    for (;;) {
        Read();
        bool end = false;
        switch (kw_) {
            case kwNone:
                end = true;
                break;
            case kwUnknown:
                if (column) Qualify(nkColumn, 0);
                break;
            case kwWhere:
                column = true;
                break;
            case kwOn:
                if (tsql_) column = true;
                break;
            case kwOrder:
                if (db_ == dbMySql) column = true;
                break;
            case kwFrom:
            case kwJoin:
            case kwUsing:
                // Further sources come with a second FROM in T-SQL and MySQL, with JOIN in T-SQL
                // and with USING in MySQL. Elsewhere these words end the walk.
                if ((kw_ == kwFrom && (tsql_ || db_ == dbMySql)) || (kw_ == kwJoin && tsql_) ||
                    (kw_ == kwUsing && db_ == dbMySql)) {
                    NextName(nkFromItem);
                    column = false;
                } else {
                    end = true;
                }
                break;
            case kwNoname:
            case kwComma:
            case kwBrR:
            case kwWith:
            case kwDot:
                break;
            default:
                end = DmlOther(kwDelete);
                break;
        }
        if (end) break;
    }
    from_.clear();
}

// Handles ALTER as well, and covers only the head of the statement. Run goes on with the body, so
// the selects and updates in a routine are walked like those of a script.
void TQualifier::CreateWalk() {
    stmtKw_ = kwCreate;
    if (kw_ == kwCreate) {
        SkipWords({L"OR", L"REPLACE", L"ALTER"});
    } else {
        Read();
    }
    switch (kw_) {
        case kwPack:
            // Moves to the name whether BODY is there or not.
            SkipWords({L"BODY"});
            Qualify(nkRoutine, 0);
            break;
        case kwView:
        case kwProc:
        case kwFunc:
        case kwType:
            // As nkRoutine, a name with a schema also switches the current schema for the body
            // that follows.
            NextName(nkRoutine);
            break;
        case kwTable:
        case kwSequence:
            NextName(nkTable);
            break;
        case kwSynonym:
            NextName(nkOther);
            // Delivers the token that ended the synonym's own name; after FOR comes the object it
            // stands for.
            Read();
            if (kw_ == kwFor)
                NextName(nkTable);
            else
                pushBack_ = true;
            break;
        case kwSchema:
            NextName(nkSchema);
            break;
        case kwUnknown: {
            Read();
            static const wchar_t* const common[] = {L"AGGREGATE", L"DEFAULT", L"RULE", L"OPERATOR"};
            static const wchar_t* const ora[] = {L"DIMENSION", L"INDEX", L"INDEXTYPE", L"LIBRARY", L"USING"};
            bool hit = false;
            for (const wchar_t* w : common) hit = hit || Is(w);
            if (db_ == dbOracle)
                for (const wchar_t* w : ora) hit = hit || Is(w);
            if (hit)
                NextName(nkOther);
            else
                pushBack_ = true;
            break;
        }
        default:
            pushBack_ = true;
            break;
    }
}

void TQualifier::DropWalk() {
    stmtKw_ = kwDrop;
    Read();
    if (db_ == dbMySql && Is(L"IF"))
        SkipWords({L"EXISTS"});
    else if (Is(L"IF"))
        SkipWords({L"EXISTS"});
    switch (kw_) {
        case kwTable:
        case kwView:
        case kwProc:
        case kwFunc:
        case kwPack:
        case kwType:
        case kwSequence:
            Read();
            // Passes IF and EXISTS, so that the name is current.
            if (Is(L"IF")) SkipWords({L"EXISTS"});
            Qualify(nkTable, 0);
            break;
        case kwSchema:
            NextName(nkSchema);
            break;
        case kwTrigger:
            NextName(nkOther);
            break;
        default:
            pushBack_ = true;
            break;
    }
}

// Sets up the current database and schema, then goes through the text once and starts a walk at
// each keyword that has names behind it. The walks push back the token that ended them, so the
// loop sees it as the start of the next statement.
std::vector<TInsPos> TQualifier::Run() {
    if (db_ == dbAccess) return {};
    ctx_.Clear(true);
    ctx_.dbType = db_;
    req_.Clear(true);
    req_.dbType = db_;
    if (am_ && am_->InitAssistData(ctx_) && ctx_.ctxSrv) {
        const std::wstring d = ctx_.ctxSrv->database(), s = ctx_.ctxSrv->schema();
        TAssistData r = ctx_;
        r.qType = qtDatabases; // the server entry becomes level 0
        const int dbs = am_->CacheGetData(r);
        ctx_.pobj[0] = r.pobj[0];
        if (dbs > 1) {
            ctx_.pobj[1] = am_->cache->FindObjIn(dbs, d, ObjBit(otDatabase));
            // One database level for the whole server (MySQL's schemas are its databases).
            if (!ctx_.pobj[1] && am_->cache->obj[size_t(dbs)].size() == 1)
                ctx_.pobj[1] = &am_->cache->obj[size_t(dbs)][0];
        }
        curDb_ = d;
        curSchema_ = s;
        // Looks up the schema's object within the database, which must be set before.
        if (ctx_.pobj[1]) SetContext(nullptr, &curSchema_);
    }
    // Copied once the context is complete; it is what Quote hands to QuoteObjName, and USE does
    // not change it.
    req_ = ctx_;
    tok_.Init(text_.c_str(), db_);
    for (;;) {
        Read();
        if (kw_ == kwNone) break;
        // The text is compared again, so that only the delimiter given by the caller ends the
        // schema of a routine, whatever other word has the class kwGo.
        if (kw_ == kwGo && tok_.IsEqv(batchDelim_)) SchemaSwitch(nullptr);
        switch (kw_) {
            case kwSelect:
                SelectWalk(0);
                break;
            case kwUpdate:
                UpdateWalk();
                break;
            case kwDelete:
                DeleteWalk();
                break;
            case kwAlter:
            case kwCreate:
                CreateWalk();
                break;
            case kwDrop:
                DropWalk();
                break;
            case kwTruncate:
                Read();
                if (kw_ == kwTable)
                    NextName(nkTable);
                else
                    pushBack_ = true;
                break;
            case kwInto:
                // INTO outside a select names a table, as in INSERT INTO t.
                NextName(nkTable);
                break;
            case kwTrigger:
                NextName(nkOther);
                break;
            case kwExec:
            case kwCall:
                NextName(nkCalled);
                break;
            case kwOn:
                // Reached when no walk has used up the ON, as in CREATE INDEX i ON t. After ON
                // QUEUE the name is that of a queue.
                Read();
                if (kw_ == kwSequence)
                    NextName(nkOther);
                else
                    Qualify(nkTable, 0);
                break;
            case kwUse: {
                Read();
                const std::wstring name = tok_.Text();
                // In MySQL the name after USE sets the schema level; in SQL Server and Sybase ASE
                // it sets the database, and SetContext goes to dbo.
                if (db_ == dbMySql)
                    SetContext(nullptr, &name);
                else if (db_ == dbSqlServer || db_ == dbSybASE)
                    SetContext(&name, nullptr);
                break;
            }
            case kwWith:
                Read();
                if (kw_ == kwUnknown)
                    cte_.insert(tok_.Text());
                else
                    pushBack_ = true;
                break;
            case kwUnknown:
                if (Is(L"BULK")) {
                    Read();
                    if (kw_ == kwInsert)
                        NextName(nkTable);
                    else
                        pushBack_ = true;
                } else if (Is(L"LOCK")) {
                    SkipWords({L"TABLE"});
                    Qualify(nkOther, 0);
                } else if (db_ == dbOracle && (Is(L"CLUSTER") || Is(L"ANALYZE"))) {
                    Read();
                    if (Is(L"TABLE") || Is(L"CLUSTER")) Read();
                    Qualify(nkTable, 0);
                } else if (db_ == dbOracle && Is(L"PURGE")) {
                    Read();
                    if (kw_ == kwTable)
                        NextName(nkTable);
                    else
                        pushBack_ = true;
                } else if (db_ == dbOracle && Is(L"COMMENT")) {
                    Read();
                    if (kw_ == kwOn) {
                        Read();
                        // For "MATERIALIZED VIEW v" this passes both words and makes v current.
                        if (Is(L"MATERIALIZED")) SkipWords({L"VIEW"});
                        if (Is(L"COLUMN"))
                            NextName(nkColumn);
                        else {
                            if (kw_ == kwTable || kw_ == kwView) Read();
                            Qualify(nkTable, 0);
                        }
                    } else {
                        pushBack_ = true;
                    }
                } else if (db_ == dbMySql && Is(L"REPLACE")) {
                    SkipWords({L"LOW_PRIORITY", L"INTO", L"DELAYED"});
                    Qualify(nkOther, 0);
                }
                break;
            default:
                break;
        }
    }
    return ins_;
}

} // namespace

// Returns the number of insertions. With 0, result is not touched, so the caller goes on with its
// own text; insertions is filled in either case.
int QualifyNames(TAssistManager* am, TDbType dbType, TQualifyType mode, wchar_t addDelim,
                 const std::wstring& batchDelim, const std::wstring& text, std::wstring& result,
                 std::vector<TInsPos>* insertions) {
    TQualifier q(am, dbType, mode, addDelim, batchDelim, text);
    const std::vector<TInsPos> ins = q.Run();
    if (insertions) *insertions = ins;
    if (ins.empty()) return 0;
    result = text;
    // Works from the back, so that an insertion does not move the positions still to come. For
    // "SELECT a FROM t" the prefix at 14 goes in first and the one at 7 still fits. At equal
    // positions this also keeps the order of ins.
    for (auto it = ins.rbegin(); it != ins.rend(); ++it) result.insert(size_t(it->pos), it->insText);
    return int(ins.size());
}

} // namespace qv

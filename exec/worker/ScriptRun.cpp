// The script runs: set-up, the statement loop over the one scanner's statements, what is done
// with each statement per run kind, and the end of the run.
#include "exec/worker/ScriptRun.h"

#include "assist/EditUnit.h"
#include "db/DbHelpers.h"
#include "db/DbText.h"
#include "db/DbUnit.h"
#include "db/MySqlNative.h"
#include "db/OdbcDBM.h"
#include "db/PgNative.h"
#include "exec/worker/TableShow.h"
#include "db/sql/ScriptSplit.h"
#include "db/sql/SqlScan.h"
#include "exec/worker/ExecProtocol.h"
#include "exec/worker/PlanRun.h"
#include "exec/worker/PerfHints.h"
#include "exec/worker/SyntaxCheck.h"
#include "exec/worker/TargetRun.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/PtrRegistry.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefTypes.h"

#include <algorithm>

namespace qv {

TRunKind RunKindOf(int flags, bool hasDisplay) {
    if (flags & rfSplitOnly) return TRunKind::SplitOnly;
    if (flags & rfQuiet) return TRunKind::Quiet;
    if (hasDisplay) return (flags & rfPlan) ? TRunKind::Plan : TRunKind::Execute;
    return TRunKind::SyntaxCheck;
}

namespace {

constexpr int kChunkLines = 10000;  // editor lines read at a time
constexpr uint32_t kSlowMs = 10000; // a statement slower than this makes the balloon

// A progress or summary line of the Messages pane's status bar: kind 2 with 1 in the high word.
constexpr int kProgressIcon = (1 << 16) | 2;

const wchar_t* const kSlowBalloon =
    L"It appears that certain database operations are taking unusually long time (seconds vs. milliseconds) and "
    L"slowing down Quorvane.\r\n\r\nClick this hint to manage database intensive Quorvane's features...";

void PostToTarget(HWND wnd, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (wnd) SysSeams().postMessage(wnd, msg, wParam, lParam);
}

// A sent command whose lParam is a cookie of obj, live for the call only.
std::intptr_t SendWithCookie(HWND wnd, unsigned cmd, void* obj, TPtrKind kind) {
    if (!wnd) return 0;
    const TCookie c = IssueCookie(obj, kind);
    const std::intptr_t r = SysSeams().sendMessage(wnd, kWmCommand, cmd, std::intptr_t(c));
    DropCookie(c);
    return r;
}

bool IsTSql(TDbType t) { return t == dbSqlServer || t == dbSybASE || t == dbSybASA; }
bool IsProcedural(TDbType t) { return t == dbOracle || t == dbPostgre || t == dbRedshift || t == dbGreenplum; }

std::wstring Counted(long long n, const wchar_t* noun) { return IntToW(n) + L" " + noun + (n == 1 ? L"" : L"s"); }

// Notes in a comment's text: "TODO:" / "TO DO:" give the text after the marker, "HACK:" and
// "BUG:" keep the marker in front; the text runs to the comment's end or its third line break.
struct TNote {
    std::wstring text;
};
bool FindNote(std::wstring_view c, std::wstring& out) {
    static const std::pair<std::wstring_view, bool> markers[] = {
        {L"TO DO:", false}, {L"TODO:", false}, {L"HACK:", true}, {L"BUG:", true}};
    for (size_t i = 0; i < c.size(); ++i) {
        if (i > 0 && !SqlIsSepStd(c[i - 1])) continue;
        for (const auto& [m, keep] : markers) {
            if (c.size() - i < m.size() || !StartsAsciiText(c.substr(i), m)) continue;
            size_t b = i + m.size(), e = b, breaks = 0;
            while (e < c.size() && !(c[e] == L'\n' && ++breaks == 3)) ++e;
            std::wstring body(c.substr(b, e - b));
            // The comment's closing characters are no part of the note.
            if (e == c.size() && body.size() >= 2 && body.compare(body.size() - 2, 2, L"*/") == 0)
                body.resize(body.size() - 2);
            body = TrimStr(body);
            out = keep ? std::wstring(m) + L" " + body : body;
            if (e < c.size()) out += L"\n\r...";
            return true;
        }
    }
    return false;
}

// "[BOOKMARK", an optional ":", digits and "]": the number (-1 without digits); false when
// there is none or the digits are not closed by "]".
bool FindBookmark(std::wstring_view c, int& number) {
    const size_t p = PosAsciiText(L"[BOOKMARK", c);
    if (p == 0) return false;
    size_t i = p - 1 + 9;
    if (i < c.size() && c[i] == L':') ++i;
    int n = -1;
    while (i < c.size() && c[i] >= L'0' && c[i] <= L'9' && n <= 255) n = (n < 0 ? 0 : n * 10) + (c[i++] - L'0');
    if (i >= c.size() || c[i] != L']') return false;
    number = n;
    return true;
}

} // namespace

// Maps the messages a display's Show collected for one statement of a run.
static void ShowProcessErrors(TSyntaxCheckRec& run, TDBManager&, TExecMsgArr& msgs) { run.ProcessErrors(0, msgs, 0); }

// The statement loop of one run over buf.
struct TSyntaxCheckRec::TScan {
    TSyntaxCheckRec& r;
    TRunKind kind;
    bool editorRun = false;

    TDbType Db() const { return r.dbm.dbType; }

    // A plain line of the display. The empty line uses line -2: line -1 without text would
    // ask the display to clear its pane.
    void Status(const std::wstring& text) {
        if (r.execTs) r.execTs->AddMsg(text.empty() ? -2 : -1, text, -1);
    }

    // The display's opening lines.
    void OpenDisplay() {
        if (!r.execTs) return;
        Status(L"");
        Status(kind == TRunKind::Plan
                   ? L"Query execution plan... Please wait or close this tab to cancel execution."
                   : L"Executing selected queries... Please wait or close this tab to cancel execution.");
        if (!r.batchDelim.empty() && !IsTSql(Db()) && !IsProcedural(Db()))
            Status(L"Scanning for batch delimiters... please wait.");
        if (editorRun && kind == TRunKind::Plan) Status(L"Running queries... Please wait");
        r.execTs->SyncShowResults();
    }

    // The statement's head: blanks and comments (not for SQL Server and Sybase ASE, where a
    // comment in front of a routine is kept with it), for Oracle also "/" characters. PostgreSQL
    // and MySQL runs (not checks) send a block comment in front with the statement, as their
    // clients do:
    // planner hints ("/*+ SeqScan(t) */") are read only from there, and MySQL's executable
    // comments are the statement itself.
    size_t SkipHead(size_t p, size_t end, int& line) const {
        const bool comments = Db() != dbSqlServer && Db() != dbSybASE;
        const bool keepBlock = kind != TRunKind::SyntaxCheck &&
                               (Db() == dbPostgre || Db() == dbRedshift || Db() == dbGreenplum || Db() == dbMySql);
        const unsigned flags = SqlDialectFlags(Db());
        const wchar_t* const base = r.Buf().data();
        while (p < end) {
            const wchar_t c = r.Buf()[p];
            if (c == L'\n') {
                ++line;
                ++p;
            } else if (c == 0 || IsBlank(c) || (Db() == dbOracle && c == L'/')) {
                ++p;
            } else if (comments) {
                const wchar_t* after = nullptr;
                const TSqlSpan s = SqlSpanAt(base + p, base + end, p ? r.Buf()[p - 1] : 0, flags, &after);
                if (s != ssLineComment && s != ssBlockComment) break;
                if (s == ssBlockComment && keepBlock) break;
                const size_t q = size_t(after - base);
                line +=
                    int(std::count(r.Buf().begin() + std::ptrdiff_t(p), r.Buf().begin() + std::ptrdiff_t(q), L'\n'));
                p = q;
            } else {
                break;
            }
        }
        return p;
    }

    // Editor syntax checks: bind variables become string literals (":name" and a "?" beside a
    // blank), so the server parses the statement; outside strings and comments only.
    static void BlankBindVariables(std::wstring& s, TDbType t) {
        const unsigned flags = SqlDialectFlags(t);
        const wchar_t* const base = s.data();
        for (size_t i = 0; i < s.size(); ++i) {
            const wchar_t* after = nullptr;
            if (SqlSpanAt(base + i, base + s.size(), i ? s[i - 1] : 0, flags, &after) != ssNone) {
                i = size_t(after - base) - 1;
                continue;
            }
            if (s[i] == L':' && (i == 0 || s[i - 1] != L':') && i + 1 < s.size() && s[i + 1] != L':' &&
                (SqlIsWordStart(s[i + 1]) || (s[i + 1] >= L'0' && s[i + 1] <= L'9'))) {
                size_t e = i + 1;
                while (e < s.size() && !SqlIsSepStd(s[e])) ++e;
                s[i] = L'\'';
                s[i + 1] = L'\'';
                for (size_t k = i + 2; k < e; ++k) s[k] = L' ';
                i = e - 1;
            } else if (s[i] == L'?') {
                const bool blankAfter = i + 1 >= s.size() || IsBlank(s[i + 1]);
                const bool blankBefore = i > 0 && IsBlank(s[i - 1]);
                if (blankAfter && i + 1 < s.size()) {
                    if (s[i + 1] == L'\n' && !blankBefore) continue; // keep the line break
                    if (s[i + 1] == L'\n') {
                        s[i - 1] = L'\'';
                        s[i] = L'\'';
                    } else {
                        s[i] = L'\'';
                        s[i + 1] = L'\'';
                        ++i;
                    }
                } else if (blankBefore && s[i - 1] != L'\n') {
                    s[i - 1] = L'\'';
                    s[i] = L'\'';
                }
            }
        }
    }

    // Editor syntax checks: INSERT, UPDATE and DELETE with the table they name.
    void TriggerChecks(std::wstring_view s, int line0, int col0) {
        const unsigned flags = SqlDialectFlags(Db());
        const wchar_t* const base = s.data();
        int line = 0;
        size_t lineStart = 0;
        TTriggerCheck* cur = nullptr;
        bool expectPart = false;
        auto colOf = [&](size_t p) { return int(p - lineStart) + (line == 0 ? col0 : 0); };
        for (size_t i = 0; i < s.size();) {
            const wchar_t c = s[i];
            if (c == L'\n') {
                ++line;
                lineStart = ++i;
                continue;
            }
            if (IsBlank(c)) {
                ++i;
                continue;
            }
            const wchar_t* after = nullptr;
            const TSqlSpan span = SqlSpanAt(base + i, base + s.size(), i ? s[i - 1] : 0, flags, &after);
            if (span == ssLineComment || span == ssBlockComment) {
                for (const wchar_t* q = base + i; q < after; ++q)
                    if (*q == L'\n') ++line, lineStart = size_t(q - base) + 1;
                i = size_t(after - base);
                continue;
            }
            size_t e = i + 1;
            bool word = false;
            if (span == ssQuotedName) {
                e = size_t(after - base);
                word = true;
            } else if (span != ssNone) {
                e = size_t(after - base);
            } else if (!SqlIsSepStd(c)) {
                while (e < s.size() && !SqlIsSepStd(s[e])) ++e;
                word = true;
            }
            const std::wstring_view tok = s.substr(i, e - i);
            if (word && span == ssNone &&
                (EqualAsciiText(tok, L"insert") || EqualAsciiText(tok, L"update") || EqualAsciiText(tok, L"delete"))) {
                r.trigCheck.push_back({std::wstring(tok), L"", 0, 0});
                cur = &r.trigCheck.back();
                expectPart = true;
            } else if (cur && word && span == ssNone && cur->tableName.empty() &&
                       (EqualAsciiText(tok, L"into") || EqualAsciiText(tok, L"from"))) {
            } else if (cur && word && expectPart) {
                cur->tableName += tok;
                cur->carCol = colOf(e);
                cur->carLine = line0 + line;
                expectPart = false;
            } else if (cur && tok == L"." && !expectPart && !cur->tableName.empty()) {
                cur->tableName += L".";
                expectPart = true;
            } else if (cur) {
                if (cur->tableName.empty()) r.trigCheck.pop_back();
                cur = nullptr;
            }
            i = e;
        }
        if (cur && cur->tableName.empty()) r.trigCheck.pop_back();
    }

    void Notes(const TScriptComment& c) {
        const std::wstring_view text(r.Buf().data() + c.begin, c.end - c.begin);
        std::wstring note;
        if (FindNote(text, note)) {
            TExecMessage m;
            m.errMsg = note;
            m.errLine = r.bufLine_ + c.line;
            m.errPos = 0;
            m.errLen = -1;
            m.errType = 3;
            r.errArr->push_back(std::move(m));
        }
        int number = 0;
        if (r.wnd && FindBookmark(text, number))
            SysSeams().sendMessage(r.wnd, WM_APP_RESETBOOKMARK, std::uintptr_t(std::intptr_t(number)),
                                   r.bufLine_ + c.line);
    }

    void ProcessStatement(const TScriptStmt& st) {
        int line = r.bufLine_ + st.line;
        const size_t begin = SkipHead(st.begin, st.end, line);
        if (begin >= st.end || r.Canceled()) return;
        r.curPos = int(begin);
        r.stmtEnd = int(st.end);
        r.curLine = line;
        r.lastStmtPos = begin;
        r.walkLine_ = 0;
        std::wstring stmt = r.Buf().substr(begin, st.end - begin);
        r.stmtLines = 1 + int(std::count(stmt.begin(), stmt.end(), L'\n'));
        ++r.stmtCnt_;
        switch (kind) {
            case TRunKind::SplitOnly: {
                TExecMessage m;
                m.errMsg = std::move(stmt);
                m.errLine = line;
                m.errType = 3;
                m.errLen = -1;
                r.errArr->push_back(std::move(m));
                break;
            }
            case TRunKind::Quiet:
                Quiet(stmt, line);
                break;
            case TRunKind::Execute:
                Execute(stmt, st);
                break;
            case TRunKind::Plan:
                ShowExecutionPlan(*r.execTs, r.dbm, stmt, line);
                break;
            case TRunKind::SyntaxCheck:
                Check(stmt, st, begin);
                break;
        }
    }

    // A quiet execution: the server's other messages are kept at the statement's line; a failure
    // becomes one error message there.
    void Quiet(const std::wstring& stmt, int line) {
        TExecMsgArr msgs;
        r.dbm.lastError.clear();
        // The user's own script piece: MySQL runs one of several statements as its client does.
        struct TPiece {
            TDBManager& dbm;
            explicit TPiece(TDBManager& d) : dbm(d) { dbm.scriptPiece = true; }
            ~TPiece() { dbm.scriptPiece = false; }
        } piece(r.dbm);
        const bool ok = ExecSql(r.dbm, stmt, true, &msgs, nullptr);
        for (TExecMessage& m : msgs) {
            if (m.errType == 0 || m.errType == 4) continue; // part of lastError below
            m.errLine += line;
            r.errArr->push_back(std::move(m));
        }
        if (ok && r.dbm.lastError.empty()) return;
        TExecMessage e;
        e.errMsg = r.dbm.lastError.empty() ? std::wstring(L"The statement failed.") : r.dbm.lastError;
        e.errLine = line;
        e.errType = 0;
        r.errArr->push_back(std::move(e));
    }

    // A COPY's data lines from the script, each ended by one "\n" as the server reads them.
    std::wstring CopyDataLines(const TScriptStmt& st) const {
        std::wstring d;
        d.reserve(st.dataEnd - st.dataBegin + 1);
        for (size_t i = st.dataBegin; i < st.dataEnd && i < r.Buf().size(); ++i)
            if (r.Buf()[i] != L'\r' || i + 1 >= st.dataEnd || r.Buf()[i + 1] != L'\n') d += r.Buf()[i];
        if (!d.empty() && d.back() != L'\n') d += L'\n';
        return d;
    }

    void Execute(const std::wstring& stmt, const TScriptStmt& st) {
        if (st.kind == skUse) r.connChanged_ = true;
        r.gSynBuf = stmt;
        r.lastExecLine_ = r.curLine;
        // L: the statement's 1-based line in the run's text (buffer runs) or the editor.
        const int l = (editorRun ? r.curLine : r.curLine - r.firstLine) + 1;
        const int t = r.totalLines_;
        const int pct = t > 0 ? int(100LL * (l - 1) / t) : 0;
        r.execTs->AddMsg(pct,
                         L"Processing line " + IntToW(l) + L" of " + IntToW(t) + L", " + IntToW(pct) +
                             L"% complete; Now executing " + CompactedBlanks(stmt),
                         kProgressIcon);
        if (st.repeat > 1) Status(L"Beginning execution loop");
        for (int i = 0; i < st.repeat && !r.Canceled(); ++i) {
            if (st.hasData) r.execTs->scriptCopyData = CopyDataLines(st);
            struct TPiece { // the statement is the user's own script piece while it runs
                TDBManager& dbm;
                TTableShow& ts;
                explicit TPiece(TDBManager& d, TTableShow& t) : dbm(d), ts(t) { dbm.scriptPiece = true; }
                ~TPiece() {
                    dbm.scriptPiece = false;
                    ts.scriptCopyData.reset();
                }
            } piece(r.dbm, *r.execTs);
            r.execTs->Show(r.dbm, stmt, r.gSynBuf, L"", 0, r.curLine, int(otView), nullptr, r.pBreak_, &r);
        }
        if (st.repeat > 1) Status(L"Batch execution completed " + Counted(st.repeat, L"time") + L".");
    }

    // One statement of a syntax check.
    void Check(std::wstring stmt, const TScriptStmt& st, size_t begin) {
        const size_t first = r.errArr->size();
        const bool foreground = r.pBreak == nullptr;
        if (editorRun) {
            TriggerChecks(stmt, r.curLine,
                          int(begin) - int(LineStartOf(begin)) + (r.curLine == r.firstLine ? r.pos0 : 0));
            BlankBindVariables(stmt, Db());
        }
        const size_t routineOff = st.routinePos > begin ? st.routinePos - begin : 0;
        const TCheckText ck =
            SyntaxCheckText(Db(), r.dbm.dcType, r.dbm.synFlag, st.kind, stmt, routineOff, st.atSemicolon, foreground);
        const uint32_t t0 = SysSeams().tickCount();
        bool unsupported = ck.what == TCheckText::ckUnsupported;
        if (ck.what == TCheckText::ckSend && r.dbm.connected) {
            r.gSynBuf = ck.text;
            if (r.dbm.SyntaxCheck(r.gSynBuf.c_str(), int(r.gSynBuf.size()), *r.errArr) == -1) unsupported = true;
        } else if (ck.what == TCheckText::ckPgRoutine && r.dbm.connected) {
            PgRoutineCheck(stmt, routineOff);
        }
        if (r.Canceled()) return;
        const bool failed = r.ProcessErrors(int(first), *r.errArr, ck.headerLines);
        // A statement the server accepted is read by the performance analyser and explained.
        if (r.perfAnalyzer && !failed && !unsupported && ck.what == TCheckText::ckSend && r.dbm.connected) {
            const int col = int(begin) - int(LineStartOf(begin)) + (r.curLine == r.firstLine ? r.pos0 : 0);
            r.perfAnalyzer->Analyze(stmt, r.curLine, col);
            r.perfAnalyzer->AnalyzePlan(r.dbm, stmt);
        }
        if (unsupported) {
            TExecMessage w;
            w.errMsg = UnsupportedCheckText(stmt);
            w.errLine = r.curLine;
            w.errType = 1;
            w.errLen = -1;
            r.errArr->push_back(std::move(w));
        }
        const uint32_t ms = SysSeams().tickCount() - t0;
        if (ms > kSlowMs && !(r.flags & rfNoPerfWarn) && !r.slowNoted_) {
            r.slowNoted_ = true;
            SendToServerWnd(kSlowBalloon, nullptr, 12, std::uintptr_t(r.wnd));
        }
    }

    size_t LineStartOf(size_t p) const {
        while (p > 0 && r.Buf()[p - 1] != L'\n') --p;
        return p;
    }

    // A PostgreSQL routine checked in the foreground: a marked copy is created and dropped under
    // the connection's lock; inside the user's transaction both stand in a savepoint, so
    // neither an error nor the DROP touches the user's work.
    void PgRoutineCheck(const std::wstring& stmt, size_t routineOff) {
        std::wstring create, drop;
        if (!PgTempRoutine(stmt, routineOff, create, drop)) return;
        TDbLock lock(r.dbm);
        auto* pg = dynamic_cast<TPGNative*>(&r.dbm);
        const TPGNative::TTxState tx = pg ? pg->TransactionState() : TPGNative::tsUnknown;
        if (tx == TPGNative::tsFailed) return;
        const bool fenced = tx == TPGNative::tsInBlock;
        struct Close {
            TDBManager& m;
            ~Close() { m.StmtClose(false); }
        } close{r.dbm};
        auto exec = [&](const std::wstring& sql) {
            TNoLog quiet(r.dbm);
            r.dbm.lastError.clear();
            const bool ok = r.dbm.Execute(sql, true, false);
            r.dbm.GetExecMessages(*r.errArr);
            if (!ok && !r.dbm.lastError.empty() && r.errArr->empty()) {
                TExecMessage e;
                e.errMsg = r.dbm.lastError;
                r.errArr->push_back(std::move(e));
            }
            r.dbm.StmtClose(false);
            return ok;
        };
        TExecMsgArr stale; // notices of earlier statements are no findings of this check
        r.dbm.GetExecMessages(stale);
        if (fenced) exec(L"SAVEPOINT qv_syntax_check");
        r.gSynBuf = create;
        exec(create);
        const size_t after = r.errArr->size();
        exec(drop);
        r.errArr->resize(after); // the DROP's own complaint (nothing created) is no finding
        if (fenced) {
            exec(L"ROLLBACK TO SAVEPOINT qv_syntax_check");
            exec(L"RELEASE SAVEPOINT qv_syntax_check");
            r.errArr->resize(after);
        }
    }
};

TSyntaxCheckRec::~TSyntaxCheckRec() { delete edit; }

bool TSyntaxCheckRec::Db2BlanksComments(bool editorRun) const {
    return dbm.dbType == dbDB2 && (editorRun || (dbm.ServerVsn != 0 && dbm.ServerVsn < 0x90000));
}

void TSyntaxCheckRec::Begin() {
    // A caller's break flag is left as it is: a stop asked for before the run began still holds.
    if (pBreak)
        pBreak_ = pBreak;
    else
        ownBreak_ = false;
    trigCheck.clear();
    serverVersion_ = unsigned(ScriptServerVersion(dbm));
    // The display maps a run's server messages through the run (installed once, thread-safe).
    static const bool installed = (TableShowProcessErrors() = &ShowProcessErrors, true);
    (void)installed;
}

namespace {

struct TRunEnd {
    TSyntaxCheckRec& r;
    ~TRunEnd() { PostToTarget(r.wnd, WM_APP_EXECSTATE, estNone, 0); }
};

} // namespace

int TSyntaxCheckRec::ExecuteBuf(const std::wstring& text) {
    Begin();
    TScan scan{*this, RunKindOf(flags, execTs != nullptr)};
    const TExecState st = scan.kind == TRunKind::Plan          ? estExecPlan
                          : scan.kind == TRunKind::SyntaxCheck ? estSynCheck
                                                               : estExecute;
    PostToTarget(wnd, WM_APP_EXECSTATE, st, 0);
    TRunEnd end{*this};
    // The caller's text is read where it is: a buffer run never changes its text. Only a run
    // whose comments are blanked (old DB2 servers) works on a copy.
    if (Db2BlanksComments(false)) {
        buf = text;
        src_ = nullptr;
    } else {
        src_ = &text;
    }
    totalLines_ = 1 + int(std::count(text.begin(), text.end(), L'\n'));
    scan.OpenDisplay();
    errArr->clear();
    bufLine_ = curLine = firstLine;
    ScanBuffer(scan, true);
    EndRun(scan);
    src_ = nullptr;
    buf.clear();
    return 0;
}

int TSyntaxCheckRec::Execute() {
    Begin();
    TScan scan{*this, RunKindOf(flags, execTs != nullptr), true};
    const TExecState st = scan.kind == TRunKind::Plan          ? estExecPlan
                          : scan.kind == TRunKind::SyntaxCheck ? estSynCheck
                                                               : estExecute;
    PostToTarget(wnd, WM_APP_EXECSTATE, st, 0);
    TRunEnd end{*this};
    if (edit) edit->dbType = dbm.dbType;
    TEditManager* src = selEdit ? selEdit : edit;
    if (!src || !src->ec) {
        errArr->clear();
        return 0;
    }
    totalLines_ = src->ec->GetLineCount();
    // The range: the selection, or the whole text when nothing is selected.
    TEditPos range;
    bool isSel = false;
    if (!src->ec->GetSelRange(range, isSel, 1)) {
        errArr->clear();
        return 0;
    }
    firstLine = range.sLine;
    pos0 = range.sPos - src->ec->GetLinePos(range.sLine);
    if (pos0 < 0) pos0 = 0;
    if (execTs && !selEdit) execTs->AddMsg(-1, L"Caching selected text... please wait.", -1);
    const bool crlf = dbm.dbType == dbSqlServer || dbm.dbType == dbAccess;
    // Oracle over a client other than OCI: may this session use DBMS_SQL? Learnt once.
    if (dbm.dbType == dbOracle && dbm.dcType != dcOci && dbm.connected && dbm.synFlag == 0) {
        bool ok = false;
        dbm.synFlag = ExecQueryText(dbm, kOraDbmsSqlQuery, &ok) == L"1" ? 2 : 1;
    }
    if (scan.kind == TRunKind::SyntaxCheck && dbm.connected && wnd) {
        TPerfAnalyzerReq req;
        SendWithCookie(wnd, cmdCreatePerfAnalyzer, &req, TPtrKind::WorkerRecord);
        perfAnalyzer = std::move(req.analyzer);
    }
    buf.clear();
    errArr->clear();
    bufLine_ = curLine = firstLine;
    bool opened = false, any = false;
    // At most kChunkLines lines a read, with a break flag through the target window, whose
    // thread owns the editor; the statements a read completes are processed before the next.
    for (int from = range.sLine; from <= range.eLine && !Canceled();) {
        const int to = std::min(range.eLine, from + kChunkLines - 1);
        bool stop = false;
        if (pBreak && wnd) {
            TEditorLineReq req;
            req.adapter = src->ec;
            const TCookie c = IssueCookie(&req, TPtrKind::EditorLine);
            for (int ln = from; ln <= to && !stop; ++ln) {
                req.line = ln;
                req.text.clear();
                if (SysSeams().sendMessage(wnd, WM_GETEDITORTEXT, c, 0) != 2 || Canceled()) {
                    stop = true;
                    break;
                }
                std::wstring lineText = req.text;
                if (ln == range.eLine)
                    lineText.resize(
                        std::min<size_t>(lineText.size(), size_t(std::max(0, range.ePos - src->ec->GetLinePos(ln)))));
                if (ln == range.sLine) lineText.erase(0, std::min<size_t>(lineText.size(), size_t(pos0)));
                buf += lineText;
                if (ln < range.eLine) buf += crlf ? L"\r\n" : L"\n";
            }
            DropCookie(c);
        } else {
            TEditToken tok;
            tok.pos = {from == range.sLine ? range.sPos : src->ec->GetLinePos(from), from,
                       to == range.eLine ? range.ePos : src->ec->GetLinePos(to) + src->ec->GetLineLen(to), to};
            const int n = src->GetSubstr(tok, 0, 0, crlf ? 2 : 1, kChunkLines, nullptr);
            if (n <= 0) {
                stop = true;
            } else {
                buf += tok.Text();
                if (to < range.eLine) buf += crlf ? L"\r\n" : L"\n";
            }
        }
        from = to + 1;
        if (stop || Canceled()) break;
        any = any || !buf.empty();
        if (!opened && any) {
            scan.OpenDisplay();
            opened = true;
        }
        if (from <= range.eLine) ScanBuffer(scan, false);
    }
    if (!any || Canceled()) {
        errArr->clear();
        return 0;
    }
    ScanBuffer(scan, true);
    EndRun(scan);
    if (scan.kind == TRunKind::SyntaxCheck && !Canceled() && wnd) {
        if (!(flags & rfNoUnusedVars) && edit) {
            TUnusedVarsReq req{edit, errArr};
            SendWithCookie(wnd, cmdUnusedVariables, &req, TPtrKind::WorkerRecord);
        }
        TTriggerHintsReq hints{&trigCheck};
        SendWithCookie(wnd, cmdShowTriggerHints, &hints, TPtrKind::WorkerRecord);
        if (perfAnalyzer) {
            TPerfCheckReq check{perfAnalyzer.get(), errArr};
            SendWithCookie(wnd, cmdPerfAnalyzerCheck, &check, TPtrKind::WorkerRecord);
        }
    }
    perfAnalyzer.reset();
    return 0;
}

namespace {
bool IsRoutineKind(TStmtKind k) {
    return k == skProcedure || k == skFunction || k == skTrigger || k == skPackage || k == skBody;
}
} // namespace

void TSyntaxCheckRec::ScanBuffer(TScan& scan, bool final) {
    TSyntaxCheckRec& r = *this;
    TScriptSplit split = SplitSqlScriptFull(r.Buf(), r.dbm.dbType, r.batchDelim, r.serverVersion_);
    // With more text to come, only statements that no restart can undo are processed, and only
    // those before the one the end of the text cut off.
    if (!final && (!split.settled || split.fellBack)) return;
    const size_t upTo = final ? r.Buf().size() + 1 : split.tailBegin;
    // DB2 servers get no comments (blanked, lines kept): an editor run's never, a text run's only
    // before version 9, which took none, and outside routine bodies, which keep theirs.
    if (r.Db2BlanksComments(scan.editorRun)) {
        size_t st = 0;
        for (const TScriptComment& c : split.comments) {
            if (!scan.editorRun) {
                while (st < split.stmts.size() && split.stmts[st].end <= c.begin) ++st;
                if (st < split.stmts.size() && split.stmts[st].begin <= c.begin && IsRoutineKind(split.stmts[st].kind))
                    continue;
            }
            for (size_t i = c.begin; i < c.end && i < upTo; ++i)
                if (r.buf[i] != L'\n' && r.buf[i] != L'\r') r.buf[i] = L' ';
        }
    }
    size_t nextComment = 0;
    auto notesBefore = [&](size_t end) {
        for (; nextComment < split.comments.size() && split.comments[nextComment].begin < end; ++nextComment)
            if (split.comments[nextComment].begin >= doneUpTo_) scan.Notes(split.comments[nextComment]);
    };
    if (scan.kind == TRunKind::SplitOnly) r.errArr->reserve(r.errArr->size() + split.stmts.size());
    for (const TScriptStmt& st : split.stmts) {
        if (r.Canceled() || st.begin >= upTo) break;
        if (st.begin < doneUpTo_) continue; // processed before the last drop
        if (scan.editorRun) notesBefore(st.end);
        scan.ProcessStatement(st);
    }
    if (final) {
        if (scan.editorRun && !r.Canceled()) notesBefore(r.Buf().size() + 1);
        r.batchDelim = split.delim;
        return;
    }
    // Drop what was processed, keeping the cut-off statement's whole first line so that its
    // columns still count from the line's start.
    size_t keep = split.tailBegin;
    while (keep > 0 && r.buf[keep - 1] != L'\n') --keep;
    if (scan.editorRun) notesBefore(keep);
    doneUpTo_ = split.tailBegin - keep;
    r.bufLine_ += int(std::count(r.buf.begin(), r.buf.begin() + std::ptrdiff_t(keep), L'\n'));
    r.buf.erase(0, keep);
    r.batchDelim = split.tailDelim;
}

void TSyntaxCheckRec::EndRun(TScan& scan) {
    TSyntaxCheckRec& r = *this;
    // The end of the run.
    if (r.execTs) {
        TTableShow& ts = *r.execTs;
        if (r.Canceled()) {
            if (!scan.editorRun) {
                ts.isCanceled = true;
                TExecMsgArr pending;
                r.dbm.GetExecMessages(pending);
                for (const TExecMessage& m : pending) ts.AddMsg(r.lastExecLine_, m.errMsg, m.errType);
            }
            ts.AddMsg(-1, L"Script aborted by user when executing statement at line " + IntToW(r.lastExecLine_ + 1),
                      kProgressIcon);
            if (r.dbm.dcType == dcOdbc)
                if (auto* odbc = dynamic_cast<TOdbcDBM*>(&r.dbm)) odbc->StmtReset(false);
        } else {
            const int n = ts.stmtCnt;
            std::wstring text = L"Executed " + Counted(n, L"statement");
            if (ts.tblsCnt > 0)
                text += L"; fetched " + Counted(ts.rowsCnt, L"row") + L" in " + Counted(ts.tblsCnt, L"result set");
            ts.AddMsg(-1, text + L".", kProgressIcon);
        }
    }
    if (r.connChanged_) PostToTarget(r.wnd, WM_APP_CONNCHANGED, 0, 0);
}

int ExecuteSqlText(const std::wstring& text, int flags, HWND wnd, const std::wstring& batchDelim, TDBManager& dbm,
                   TExecMsgArr& errArr, TTableShow* execTs, std::atomic<bool>* pBreak, int firstLine) {
    TSyntaxCheckRec rec(dbm, errArr);
    rec.flags = flags;
    rec.wnd = wnd;
    rec.batchDelim = batchDelim;
    rec.execTs = execTs;
    rec.pBreak = pBreak;
    rec.firstLine = firstLine;
    return rec.ExecuteBuf(text);
}

int ExecuteEditText(int flags, HWND wnd, TEditManager* edit, const std::wstring& batchDelim, TDBManager& dbm,
                    TExecMsgArr& errArr, TEditManager* selEdit, TTableShow* execTs, std::atomic<bool>* pBreak) {
    TSyntaxCheckRec rec(dbm, errArr);
    rec.flags = flags;
    rec.wnd = wnd;
    rec.edit = edit;
    rec.batchDelim = batchDelim;
    rec.selEdit = selEdit;
    rec.execTs = execTs;
    rec.pBreak = pBreak;
    return rec.Execute();
}

void RunSyntaxCheck(ITargetRun& trm, TDBManager& dbm, TExecMsgArr& errArr, TEditManager* selEdit, TTableShow* execTs,
                    std::atomic<bool>* pBreak) {
    ExecuteEditText(trm.RunFlags(), trm.Wnd(), trm.CloneEdit(), trm.BatchDelim(), dbm, errArr, selEdit, execTs, pBreak);
}

bool ExecuteScript(const std::wstring& text, TDBManager& dbm, const std::wstring& batchDelim, TExecMsgArr& errArr) {
    ExecuteSqlText(text, rfQuiet, nullptr, batchDelim, dbm, errArr, nullptr, nullptr, 0);
    return std::none_of(errArr.begin(), errArr.end(), [](const TExecMessage& m) { return m.errType == 0; });
}

void SplitScript(TDBManager& dbm, const std::wstring& batchDelim, const std::wstring& text, TExecMsgArr& errArr) {
    ExecuteSqlText(text, rfSplitOnly, nullptr, batchDelim, dbm, errArr, nullptr, nullptr, 0);
}

} // namespace qv

// Script runs: SQL text cut into statements the way the connection's database kind needs
// (db/sql/ScriptSplit.h, the one statement scanner), and one thing done with each statement:
// executed into an execution display, executed quietly, its plan fetched, its syntax checked on
// the server, or only handed back as a piece of the script. Editor runs read the text of an
// editor target through a cloned editor manager, at most 10,000 lines at a time; buffer runs
// scan a string. Both fill a message array whose line numbers are editor lines (0-based).
//
// A run talks to its target window only through SysSeams().postMessage / sendMessage with the
// ids of exec/worker/ExecProtocol.h and cookies (foundation/PtrRegistry.h), so it runs on any
// thread and is tested natively.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/DbKinds.h"
#include "exec/worker/PerfHints.h"
#include "foundation/SysSeams.h" // HWND

namespace qv {

class TDBManager;
class TEditManager;
class TEditCtrl;
class TTableShow;
class ITargetRun;

// Run flags.
constexpr int rfQuiet = 1, // execute without display: a failure becomes an error message
    rfPlan = 2,            // the execution plan of each statement (with a display)
    rfNoUnusedVars = 4,    // no warnings about unused variables
    rfNoPerfWarn = 8,      // no balloon about slow statements
    rfHandleExc = 16,      // exceptions are logged (the target's handleExc)
    rfSplitOnly = 32;      // each statement becomes a kind-3 message, nothing is sent

// The run's kind, from its flags and whether it has a display.
enum class TRunKind { SplitOnly, Quiet, Plan, Execute, SyntaxCheck };
TRunKind RunKindOf(int flags, bool hasDisplay);

// A DML statement of an editor check that names a table (for trigger hints): the keyword as
// written, the table name as written (parts joined by "."), and the column and line just after it.
struct TTriggerCheck {
    std::wstring kw, tableName;
    int carCol = 0, carLine = 0;
};
using TTriggerCheckArr = std::vector<TTriggerCheck>;

// The record behind the EditorLine cookie of WM_GETEDITORTEXT (wParam; sent to the target
// window by an editor run that has a break flag): the window thread reads line `line` of
// `adapter` into `text` (without its line break) and answers 2 to go on or 1 to stop reading.
// Any other answer (no window, a stale cookie) ends the reading.
struct TEditorLineReq {
    TEditCtrl* adapter = nullptr;
    int line = 0;
    std::wstring text; // out
};

// The records behind the WorkerRecord cookies of the commands an editor check sends at its end:
// cmdUnusedVariables (the run's editor clone and its messages: the window thread appends a
// warning per unused variable) and cmdShowTriggerHints (the trigger checks).
struct TUnusedVarsReq {
    TEditManager* edit = nullptr;
    TExecMsgArr* errArr = nullptr;
};
struct TTriggerHintsReq {
    const TTriggerCheckArr* checks = nullptr;
};
// The records behind the WorkerRecord cookies of the performance analyser's two commands: at a
// check's start cmdCreatePerfAnalyzer (the window thread leaves the run's analyser in
// analyzer, or nothing when the options switch it off: MakePerfAnalyzer), at its end
// cmdPerfAnalyzerCheck (the window thread appends the hints to errArr: CheckPerfAnalyzer).
struct TPerfAnalyzerReq {
    std::unique_ptr<TPerformanceAnalyzer> analyzer;
};
struct TPerfCheckReq {
    TPerformanceAnalyzer* analyzer = nullptr;
    TExecMsgArr* errArr = nullptr;
};

// One run. Fill the fields, then Execute (editor run) or ExecuteBuf (buffer run).
struct TSyntaxCheckRec {
public:
    TSyntaxCheckRec(TDBManager& dbm, TExecMsgArr& errArr) : dbm(dbm), errArr(&errArr) {}
    ~TSyntaxCheckRec();
    TSyntaxCheckRec(const TSyntaxCheckRec&) = delete;
    TSyntaxCheckRec& operator=(const TSyntaxCheckRec&) = delete;

    // The run's working state; what the display and the position mapping read.
    std::wstring gSynBuf;   // text sent for the current statement (the statement or its wrapper)
    int curLine = 0;        // editor line of the scan; while a statement is processed, its first
    int stmtLines = 0;      // lines of the current statement
    int curPos = 0;         // start of the current statement in buf
    int stmtEnd = 0;        // its end in buf
    int pos0 = 0;           // column at which the run's first line begins (the selection's start)
    size_t lastStmtPos = 0; // where the position mapping's walk stands in buf (advanced by it)
    std::wstring buf;       // an editor run's chunk of text (a buffer run reads its caller's text)
    const std::wstring& Buf() const { return src_ ? *src_ : buf; } // the scanned text
    // DB2 servers get statements without comments: from editor runs always, from text runs
    // only before version 9.
    bool Db2BlanksComments(bool editorRun) const;

    int flags = 0;
    HWND wnd = nullptr;           // receives the run's messages; null for runs without a target
    TEditManager* edit = nullptr; // editor clone of an editor run: the run frees it
    std::wstring batchDelim;      // the run may replace it (directives, the ";" fallback)
    TDBManager& dbm;
    TExecMsgArr* errArr;
    TEditManager* selEdit = nullptr;     // optional: its token buffer already holds the text
    TTableShow* execTs = nullptr;        // execution display, or null
    std::atomic<bool>* pBreak = nullptr; // null: the run uses its own flag
    int firstLine = 0;                   // editor line of a buffer run's first line
    TTriggerCheckArr trigCheck;
    // The check's performance analyser (a check with a target window whose options enable it).
    std::unique_ptr<TPerformanceAnalyzer> perfAnalyzer;

    // Both return 0.
    int Execute();
    int ExecuteBuf(const std::wstring& text);
    // Maps the server's messages from index first on to editor positions (line, column, extent)
    // and rewrites line numbers in their texts; headerLines: lines a check wrapper put in front.
    // True when one of them is an error. (exec/worker/ServerPositions.cpp)
    bool ProcessErrors(int first, TExecMsgArr& errArr, int headerLines);

    bool Canceled() const { return pBreak_->load(); }
    int StmtCount() const { return stmtCnt_; }

private:
    struct TScan;
    friend struct TScan;
    void Begin(); // the set-up both runs share
    // Scans buf and processes its statements; with more text to come, only those the end of buf
    // did not cut off, and the processed text is dropped from buf.
    void ScanBuffer(TScan& scan, bool final);
    void EndRun(TScan& scan);
    std::atomic<bool> ownBreak_{false};
    std::atomic<bool>* pBreak_ = &ownBreak_;
    int stmtCnt_ = 0;
    int lastExecLine_ = 0;
    bool connChanged_ = false;
    int totalLines_ = 0;
    bool slowNoted_ = false;
    int walkLine_ = 0;                  // the line of the statement that lastStmtPos stands on
    int bufLine_ = 0;                   // the editor line of buf's first line
    unsigned serverVersion_ = 0;        // MySQL: the server's version, for executable comments
    size_t doneUpTo_ = 0;               // statements and notes of buf before this offset were processed
    const std::wstring* src_ = nullptr; // a buffer run's text, read in place during the run
    friend struct TPositionMap;
};

// A syntax check of the target's selection or whole text on the calling thread.
void RunSyntaxCheck(ITargetRun& trm, TDBManager& dbm, TExecMsgArr& errArr, TEditManager* selEdit, TTableShow* execTs,
                    std::atomic<bool>* pBreak);
// An editor run over edit (owned: the run frees it); returns the run's result (0).
int ExecuteEditText(int flags, HWND wnd, TEditManager* edit, const std::wstring& batchDelim, TDBManager& dbm,
                    TExecMsgArr& errArr, TEditManager* selEdit, TTableShow* execTs, std::atomic<bool>* pBreak);
// A buffer run over text whose first line is editor line firstLine; returns the run's result (0).
int ExecuteSqlText(const std::wstring& text, int flags, HWND wnd, const std::wstring& batchDelim, TDBManager& dbm,
                   TExecMsgArr& errArr, TTableShow* execTs, std::atomic<bool>* pBreak, int firstLine);
// Runs a generated script quietly; errArr gets each failing statement's error (kind 0) at its
// line. True when no statement failed.
bool ExecuteScript(const std::wstring& text, TDBManager& dbm, const std::wstring& batchDelim, TExecMsgArr& errArr);
// One kind-3 message per statement: its text and its first line. Nothing reaches the server.
void SplitScript(TDBManager& dbm, const std::wstring& batchDelim, const std::wstring& text, TExecMsgArr& errArr);

} // namespace qv

#pragma once
// The outline of the SQL in an editor for the code-structure pane: one entry per statement,
// expandable entries for routines, packages, triggers and control-flow blocks (parsed one level
// at a time, when the user expands them), and runs of like data-changing statements folded into
// one group. Works on the editor adapter's tokens; two families: PL/SQL-style blocks by default
// and T-SQL (a GO line, or a SQL Server reference, turns it on).

#include "edit/EditCtrl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// Statement keyword kinds (scoped: assist has keyword kinds of its own).
enum class TSqlKwType : uint8_t {
    kwNone,
    kwUnknown,
    kwNoname,
    kwEol,
    kwDot,
    kwComma,
    kwBrL,
    kwBrR,
    kwQuote,
    kwDog,
    kwSemicolon,
    kwCommL,
    kwCommR,
    kwCommLine,
    kwSelect,
    kwInsert,
    kwUpdate,
    kwDelete,
    kwAlter,
    kwCreate,
    kwDrop,
    kwTruncate,
    kwGrant,
    kwDeny,
    kwRevoke,
    kwProc,
    kwFunc,
    kwPack,
    kwExec,
    kwCall,
    kwIf,
    kwLoop,
    kwFor,
    kwRepeat,
    kwWhile,
    kwUse,
    kwSet,
    kwGo,
    kwValues,
    kwAs,
    kwIs,
    kwUnion,
    kwTo,
    kwBegin,
    kwEnd,
    kwThen,
    kwElse,
    kwElsIf,
    kwCase,
    kwDo,
    kwAnalyze,
    kwExists,
    kwView,
    kwEndIf,
    kwEndLoop,
    kwEndFor,
    kwEndRepeat,
    kwEndWhile,
    kwWith,
};

// One outline entry: code 76 a statement, 77 a group of like statements, 75 the root.
struct TIdxEntry {
    int code = 76;
    TEditPos pos;    // start token
    int endPos = -1; // end of the last token, in the adapter's scale
    int endLine = 0;
    TSqlKwType kw = TSqlKwType::kwNone;
    int expCnt = 0; // statements an expansion parses; 0: unlimited
    bool expandable = false;
    bool collapsed = false;
    std::wstring caption; // groups: "INSERT INTO t (3 items)"
    std::vector<std::unique_ptr<TIdxEntry>> kids;
};

class TSqlStructParser {
public:
    // tsqlRef: the target's reference is a SQL Server one.
    TSqlStructParser(TEditCtrl& ec, bool tsqlRef) : ec(ec), tsqlRef(tsqlRef) {}

    // The kind of an editor token; may widen the token (comment marks, END IF, BEGIN TRAN).
    TSqlKwType IsKW(TEditToken& token);
    // Moves the token on; kwFind kwNone: the kind of the next significant token, else scans to
    // the next token of kind kwFind, skipping comments, strings and (skipBr) brackets.
    TSqlKwType GetKwR(TEditToken& token, TSqlKwType kwFind, bool skipBr);
    // Fills entry (the root, code 75, or a statement entry) with one level of entries.
    void ParseR(TIdxEntry& entry);
    // A name in the entry's text starts with filter (ignoring case).
    bool HasName(const TIdxEntry& entry, const std::wstring& filter);
    bool TSqlMode() const { return tsql; }
    // The text of an entry's caption as the grouping reads it.
    std::wstring Caption(const TIdxEntry& e);

private:
    bool ReadR(TEditToken& token, bool whole);
    TSqlKwType NextKind(TEditToken token, bool skipNot);
    void Group(TIdxEntry& parent, size_t firstNew);
    TEditCtrl& ec;
    bool tsqlRef;
    bool tsql = false;
};

} // namespace qv

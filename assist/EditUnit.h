// The token and keyword analyser of one editor window: which keyword governs a place, which
// tables the statement names, which dotted name is being typed, whether the caret is in a
// comment and which names the script declares (the typing aids over it: assist/EditAids.h). It
// reads and writes the editor only through its adapter.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "assist/CommentScan.h"
#include "assist/KwTables.h"
#include "edit/EditCtrl.h"
#include "db/sql/dbUtils.h"
#include "foundation/MyList.h"

namespace qv {

// One declared name found by the comment test. data: 0 variable, 1 constant, 2 parameter,
// 3 exception, 7 SELECT INTO table, 8 table-like name, 11 table variable, 12 table with a
// column list, 15 package, 20 cursor, 30/31 common table expression, 40 label.
class TEditVar : public TMyStringItem {
public:
    TEditPos tknPos;
    bool isInPack = false;
    bool isInProc = false;
    int usecount = 0;
};

struct TEditAidsHost; // assist/EditAids.h

// UseDb and CtxSchema: the comment scanner's findings (assist/CommentScan.h).

class TEditManager {
public:
    TEditCtrl* ec = nullptr; // owned
    int kwArrId = 0;         // 0 SqlKeywords, 1 block keywords with compounds, 2 without
    TDbType dbType = dbSqlServer;
    uint32_t prsStrt = 0; // tick count of a time-limited scan's start; 0 no limit
    bool prsFailed = false;
    TEditAidsHost* host = nullptr; // the target's options and highlight state, when there is one
    // The state of the current key event: the cached comment test (-1 not computed), whether the
    // caret is inside GRANT/DENY/REVOKE before its ON or TO, the declarations it found, and the
    // FROM entries of the enclosing query when a nested one began.
    int commState = -1;
    bool isGrantCtx = false;
    TMyStringList declVars;
    int fromCount = 0;
    // The comment test's walk state along the text, kept between key events (off: every test
    // walks from the start).
    bool keepScanState = true;
    std::unique_ptr<TScanCache, TScanCacheFree> scanCache;

    // Throws std::runtime_error when no adapter serves the code on this build.
    TEditManager(TEditCode edCode, TWndHandle wnd, void* wndProc, bool asClone);
    // Over an existing adapter (taken over), e.g. the in-memory one.
    explicit TEditManager(TEditCtrl* adapter);
    ~TEditManager();
    TEditManager(const TEditManager&) = delete;
    TEditManager& operator=(const TEditManager&) = delete;
    TEditManager* Clone();

    TKwType IsKW(TEditToken& token, bool toRight, bool allowBack);
    TKwType GetKwL(TEditToken& token, TKwType kwFind, bool skipBr);
    TKwType GetKwR(TEditToken& token, TKwType kwFind, bool skipBr, bool allowBack);
    TKwType GetTknR(TEditToken& token);
    // pos null: the caret (the word character at it is blanked in the cache).
    TKwType GetKwContext(TEditToken& token, const TEditPos* pos);
    bool IsFuncToken(const TEditToken& tkn);

    void AddFromToken(const TEditToken& token, bool isAlias);
    void AddFromTokens(const TEditToken& pos, bool allFroms);
    // Entries on the last word of each table reference; start -1 unused, -2 position not usable.
    int GetFromTokens(TTokenArr& froms, const TEditPos* pos, const std::wstring* alias, bool allFroms);
    // Parts of the dotted name ending at pos, last first; -1 none, -2 a subquery before pos.
    int GetPointTokens(TTokenArr& tokens, const TEditPos* pos);
    int GetAliasTokens(TTokenArr& tokens, bool needFroms);
    int GetComplTokens(TTokenArr& tokens, bool& isExpand, bool isHiLi);
    int GetExecToken(TEditToken& token);
    int GetCommaCount();

    // funcId 0 comment test and declarations at pos, 1 unused declarations, 2 occurrences of the
    // name at pos, 3 labels. Mode 0 answers 1 inside a comment or string (or unreadable caret).
    int IsComment(const TEditPos* pos, bool& isGrant, TMyStringList& varsList, int funcId);
    bool InComment(const TEditPos* pos);

    // Copies the text of token's range (getSel >= 1: of the selection, 2 the whole text, 1 the
    // whole text when nothing is selected) into token.txt after `shift` blanks, comments
    // included; full lines end with LF (da 1) or CR LF (da 2); at most maxLines lines (0 all);
    // stops with 0 when *pBreak is set. Returns the lines copied. The product's own editors'
    // line protocol (getSel < 0) is not spoken here: 0.
    int GetSubstr(TEditToken& token, int shift, int getSel, int da, int maxLines, const bool* pBreak);

    // The previous kind to the left, past line ends.
    TKwType PrevKwL(TEditToken& t, bool skipBr);

private:
    bool Timeout() const;
    bool CaretStart(TEditPos& start, bool blank);
    TKwType NextKwR(TEditToken t, bool skipBr); // next kind to the right, past line ends
    void GrowToken(TEditToken& t, int sPos, int ePos);
};

} // namespace qv

// The comment test and declaration scanner of the editor context manager: one forward scan of
// the editor text from its start (TEditManager::IsComment) that answers whether a place lies in
// a comment or a string literal and collects the names the script declares in scope there.
// Comments, literals and dollar-quoted bodies end where the script splitter ends them (the
// scanner core of db/sql/SqlScan.h under the kind's dialect flags).
//
// The plain comment test (mode 0) keeps its walk's state every few lines, per editor, and a
// later test resumes from the last kept point before its place when no line up to the last one
// that walk read has changed since (as the adapter's TakeChanges reports). The pass that finds
// comment and literal spans reads only the lines the walk reaches.
#pragma once
#include <string>

#include "db/sql/dbUtils.h"

namespace qv {

class TEditManager;
class TMyStringList;
struct TEditPos;

// What the comment test keeps of an editor between walks (assist/CommentScan.cpp).
struct TScanCache;
struct TScanCacheFree {
    void operator()(TScanCache* c) const;
};

// Walks of the comment test kept state serves (mode 0): all of them, those resumed from a kept
// point, and those that started over because lines read one by one did not join up as the
// whole text. For tests and benchmarks.
struct TScanCounts {
    long walks = 0, resumed = 0, restarted = 0;
};
TScanCounts ScanCounts();

// One scan over the text of an editor manager (window thread only).
class TCommentScanner {
public:
    explicit TCommentScanner(TEditManager& m) : m_(m) {}
    // pos null: the caret. funcId 0: 1 when the place lies in a comment or string literal (or
    // the caret cannot be read), 0 in code, varsList the names declared in scope there; 1 the
    // unused declarations; 2 every place of the name at pos; 3 the labels. Modes 1 to 3 return 1.
    int Scan(const TEditPos* pos, bool& isGrant, TMyStringList& varsList, int funcId);

private:
    TEditManager& m_;
};

// What the last scan found (window thread only): the database of the last USE (SQL Server,
// Sybase) and the schema in effect at the place. Name quoting takes them as an argument.
extern std::wstring UseDb;
extern std::wstring CtxSchema;
inline TNameContext EditNameContext() { return {UseDb, CtxSchema}; }

} // namespace qv

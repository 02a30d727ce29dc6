// The usage history: statements the user completed, offered again as list rows. One text file
// per user ("Quorvane.qvh") is shared by every host process, so every change is made under a
// user-wide lock against a fresh read of the file and written through a temporary file and one
// replace: entries that other processes wrote meanwhile are never lost.
//
// Entry (one line, one item value): the kind character ('0' + TDbType), the statement with CR
// stored as U+0014 and LF as U+0011, and optionally a usage counter: NUL and four upper-case
// hexadecimal digits.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "assist/KwTables.h"
#include "assist/cache/CacheRows.h"
#include "foundation/MyList.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

class TAssistCache;
class TAssistPref;

class THistoryList : public TMyStringList {
public:
    std::wstring fname;
    int maxSize = 32;              // KB
    TAssistCache* cache = nullptr; // not owned; where FillObjArr writes its objects
    THistorySort sort = hsMRU;

    // Does not read the file.
    THistoryList(std::wstring _fname, const TAssistPref* aPref);

    // Replaces the list by the file's entries; false when it cannot be read (the list is empty).
    bool Load();
    // Records one encoded entry: a stored entry that str continues is replaced and moved to the
    // end, else str is appended. Under the file lock, against the file as it is now.
    void AddToHistory(const std::wstring& str);
    // Trims to maxSize KB (each entry costs its length + 2); true when the limit was reached.
    bool CheckSize();

    // The entry for a statement: indent is the text of its first line before the first keyword.
    static std::wstring EncodeStr(const std::wstring& text, TDbType db, const std::wstring& indent);
    // The text to insert for entry id from statement character skip on, each stored line break
    // replaced by indent less its last offs characters. Counts a use (and, unless the order is
    // fixed, moves the entry to the end); the file is updated.
    std::wstring DecodeStr(int id, const std::wstring& indent, int offs, int skip);

    void IncCounter(int id);
    int GetCounter(int id) const;     // 0 without a counter
    void SetCounter(int id, int val); // the low 16 bits
    // Moves entry oldId to newId (below 0: deletes it) and updates the file. A manual move also
    // exchanges the two entries' counters, so the order holds when sorted by use.
    void MoveItem(int oldId, int newId, bool isManual);
    // Removes every entry of the list from the file as well.
    void DeleteAll();
    // Removes the entries ids (indexes into this list) from the list and the file.
    void DeleteEntries(const std::vector<int>& ids);

    // Counts (pobj null) or fills the completion objects of the entries: see the .cpp.
    int FillObjArr(PCacheObject pobj, TDbType dbFilter, TKwType kwFilter, bool isNew, bool isFrom, wchar_t* chFilter);

    // Entry text without its counter, and whether it has one.
    static std::wstring TextOf(const std::wstring& entry);
    static bool HasCounter(const std::wstring& entry);
    // kwCall, kwDelete, kwExec, kwInsert, kwUpdate or kwSelect from the first statement character.
    static TKwType StatementKindOf(const std::wstring& entry);

    // The file is shared; these change it the one safe way (tests and the pane use them).
    // edit works on the list as just read from the file; rewrite false appends `appendLine` only.
    bool Commit(const std::function<bool(THistoryList& fresh, std::wstring& appendLine)>& edit);

private:
    bool Save(); // temporary file and one replace; the caller holds the lock
};

// The process-wide history; created on first use and read from its file then.
THistoryList* GetHistoryList(const TAssistPref* pref);
// Where the process-wide history keeps its file (the per-user version folder by default).
void SetHistoryFileName(const std::wstring& fname);
void FreeHistoryList();

class TEditManager;
// Records the statement at the caret (from its first keyword up to the caret) when the list of a
// request closes: only with a history size above 0 and in the statement contexts.
void AddStatementToHistory(TEditManager& edit, const TAssistData& data, const TAssistPref& pref);

// The completion objects of the history for a request (null when there are none, or when a
// character filter p was given and no entry starts with it).
PCacheObject GetHistoryObjects(TAssistCache* cache, const TAssistPref* pref, const wchar_t* p, TKwType kwFilter,
                               bool isFrom);

} // namespace qv

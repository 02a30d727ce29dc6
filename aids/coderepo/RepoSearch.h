// Searches of the code repository on worker threads, so typing is never held up: the context
// search (every object whose code matches, by rank()) and the code-reuse search (the few
// objects whose code holds the typed words close together, scored by chains of matches), the
// found objects they deliver, and the filter of words worth searching. Every search thread has
// a connection of its own to the repository file; match texts and filters are bound
// parameters, never spliced into the statement.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "aids/coderepo/SQLiteTable3.h"
#include "ui/synedit/SqlLexer.h"

namespace qv {

struct TFoundObjInfo {
    std::string docId;     // DOCID as decimal text
    std::wstring fullName; // the object key
    std::wstring objName, schName, dbName, srvName;
    std::wstring objTime; // yyyy/MM/dd HH:mm:ss
    int objType = 0;
    int dbType = -1;
    std::wstring objCode;     // empty until read
    std::vector<int> offsets; // pairs (start, end) of matches in objCode, in characters
    double cmpWeight = 0;
    int bestChain = -1; // position in offsets of the best chain's first match; -1 none

    // The code (UTF-8) and the engine's offsets() text: keeps the matches of OBJCODE (column 2)
    // as character ranges of objCode.
    void SetCode(const std::string& code8, const std::string& offsetsText);
    // Larger weight first.
    static bool CompareItems(const TFoundObjInfo& a, const TFoundObjInfo& b) { return a.cmpWeight > b.cmpWeight; }
};
using TFoundList = std::vector<std::unique_ptr<TFoundObjInfo>>;

// A result from the current row of a table whose columns 0..2 are DOCID, OBJNAME, OBJTIME:
// the key cut from the right into its parts ("nodb" databases shown empty).
std::unique_ptr<TFoundObjInfo> ReadFoundObj(const TSQLiteTable& t);

// Scores one object by its chains of matches: a chain is a run of matches each at most
// maxDist words after the previous one; a repeated word never joins one; chains shorter than
// minKeys do not count. No best chain: bestChain stays -1.
void ScoreChains(TFoundObjInfo& obj, int maxDist, int minKeys);

// Which words of the editor are worth searching.
class TKeyCheckHelper {
public:
    // keywords: the word lists of the database kind's syntax (upper-cased); with none, the main
    // SQL keyword table decides.
    TKeyCheckHelper(int minLength, const std::wstring& ignoreList,
                    std::vector<std::unordered_set<std::wstring>> keywords = {});
    // The word lists of the editor's lexer for the database kind: its keywords, types and
    // operators are not searched (functions and system objects are). A kind without a lexer
    // falls back to the main SQL keyword table.
    static TKeyCheckHelper ForDbType(int minLength, const std::wstring& ignoreList, int dbType);
    bool IsSearchWord(const std::wstring& word, bool checkKeywords) const;

private:
    int minLength_;
    std::unordered_set<std::wstring> ignore_; // upper-cased
    std::vector<std::unordered_set<std::wstring>> keywords_;
    bool hasDialect_ = false;
    TSqlDialect dialect_ = sdTSql;
};

// A search thread's own connection to the repository file (UTF-8 path). Its page cache holds
// the pages a search reads (up to 32 MB, taken only as pages are read): a word held by a
// thousand objects reads a page for each, and with the engine's default 2 MB every search read
// them all from the file again.
std::unique_ptr<TSQLiteDatabase> OpenSearchConnection(const std::string& repoFile);

// One worker that sleeps between searches. Results go to deliver on the worker thread (the
// owner's window procedure through a sent message): it answers true when the owner keeps the
// list, for the match text given; a list not kept is freed here.
class TBaseSearchThread {
public:
    using TDeliver = std::function<bool(const std::wstring& matchText, TFoundList& list)>;
    using TReportError = std::function<void(const std::wstring& matchText, const std::wstring& error)>;
    // repoFile: the repository's UTF-8 path, opened by the worker on its first search.
    TBaseSearchThread(std::string repoFile, TDeliver deliver);
    virtual ~TBaseSearchThread(); // Stop, then waits for the worker (see waitPump)
    TBaseSearchThread(const TBaseSearchThread&) = delete;
    TBaseSearchThread& operator=(const TBaseSearchThread&) = delete;

    // A running search stops without delivering; an empty text starts none.
    void Search(const std::wstring& matchText);
    void Stop();
    // Called while the destructor waits for the worker: a window thread keeps dispatching the
    // messages the worker sends it (else both would wait for each other).
    std::function<void()> waitPump;
    TReportError onError;
    bool Busy() const { return busy_; }

protected:
    virtual void DoSearch(const std::wstring& matchText) = 0;
    bool Stopped() const { return stop_; }
    TSQLiteDatabase& Db(); // the worker's own connection
    TDeliver deliver_;

private:
    void Execute();
    std::string repoFile_;
    std::unique_ptr<TSQLiteDatabase> db_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::wstring pending_; // the text handed over, under lock_
    bool signalled_ = false, terminate_ = false;
    std::atomic<bool> stop_{false}, busy_{false}, ended_{false};
    std::thread worker_;
};

// The context search: every match, by rank(), under the repository mutex.
class TSQLSearchThread : public TBaseSearchThread {
public:
    using TBaseSearchThread::TBaseSearchThread;
    int limit = 0; // most rows fetched; 0 all

protected:
    void DoSearch(const std::wstring& matchText) override;
};

// The code-reuse search: the best maxItems objects by their chains; never reports errors.
class TAIThread : public TSQLSearchThread {
public:
    using TSQLSearchThread::TSQLSearchThread;
    int maxItems = 5, maxDist = 2, minKeys = 2;
    std::wstring objFlt; // a LIKE pattern on OBJNAME (escape character '\'), empty for none

protected:
    void DoSearch(const std::wstring& matchText) override;
};

// The statements, for the benches and the pane's own reads.
extern const char* const kContextSearchSql;
extern const char* const kReuseSearchSql;
extern const char* const kReuseSearchFilteredSql;
extern const char* const kCodeOfResultSql;

} // namespace qv

/*
 * Runs full-text searches over the repository on worker threads and turns the rows into found
 * objects. An owner hands a text to Search, which asks the running search to stop and wakes
 * Execute; that calls the thread's DoSearch, which reads rows through the worker's own connection
 * and passes a list to deliver_. The context search takes the engine's ranking, while the reuse
 * search turns each row's match offsets into positions with SetCode, scores them with ScoreChains
 * and sorts the result. Both deliver_ and onError are called on the worker thread, not on the
 * owner's.
 */
#include "aids/coderepo/RepoSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "assist/KwTables.h"
#include "db/sql/SqlLineTokens.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "ui/synedit/SqlWords.h"

namespace qv {

// The name and time come from the key table: ranking reads only the index, and a row of the
// full-text table is read for a match only when its key has no row there (a row written by
// hand or by a build before the key table held times).
const char* const kContextSearchSql =
    "SELECT QV_CODE_DUMP.DOCID, COALESCE(k.OBJNAME, QV_CODE_DUMP.OBJNAME), COALESCE(k.OBJTIME, QV_CODE_DUMP.OBJTIME) "
    "FROM QV_CODE_DUMP LEFT JOIN QV_CODE_KEYS k ON k.DOCID = QV_CODE_DUMP.DOCID WHERE QV_CODE_DUMP.OBJCODE MATCH ? "
    "ORDER BY rank(matchinfo(QV_CODE_DUMP), 0.0, 0.0, 1.0) DESC";
// The column order is a contract: ReadFoundObj takes columns 0 to 2, and TAIThread passes columns
// 3 and 4 to SetCode.
const char* const kReuseSearchSql =
    "SELECT DOCID, OBJNAME, OBJTIME, OBJCODE, OFFSETS(QV_CODE_DUMP) FROM QV_CODE_DUMP WHERE OBJCODE MATCH ? ";
// The backslash escape lets a filter hold a literal "_" or "%", which LIKE would otherwise treat
// as a wildcard.
const char* const kReuseSearchFilteredSql =
    "SELECT DOCID, OBJNAME, OBJTIME, OBJCODE, OFFSETS(QV_CODE_DUMP) FROM QV_CODE_DUMP WHERE OBJCODE MATCH ? "
    "AND OBJNAME LIKE ? ESCAPE '\\' ";
// MATCH is repeated although DOCID already picks the row, because OFFSETS works only within a
// full-text query.
const char* const kCodeOfResultSql =
    "SELECT OBJCODE, OFFSETS(QV_CODE_DUMP) FROM QV_CODE_DUMP WHERE (DOCID = ?) AND (OBJCODE MATCH ?)";

// ---- Found objects -------------------------------------------------------------------------

namespace {

bool AllDigits(const std::wstring& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// At most nine digits are accepted, so std::stoi cannot overflow an int; empty, signed or longer
// text gives the fallback.
int NumberOr(const std::wstring& s, int fallback) {
    if (!AllDigits(s) || s.size() > 9) return fallback;
    return std::stoi(s);
}

// A key part without its double quotes (CutLastName keeps them).
std::wstring Unquoted(std::wstring s) {
    if (s.size() >= 2 && s.front() == L'"' && s.back() == L'"') s = s.substr(1, s.size() - 2);
    return s;
}

} // namespace

// Takes the object key apart from its right end, each CutLastName call shortening rest, so the
// order of the calls must mirror the key's parts backwards: name, object kind, schema, database,
// server. What remains is the database kind, -1 when it is not a number.
std::unique_ptr<TFoundObjInfo> ReadFoundObj(const TSQLiteTable& t) {
    auto o = std::make_unique<TFoundObjInfo>();
    o->docId = t.FieldAsString(0);
    o->fullName = DecodeUtf8(t.FieldAsString(1));
    std::wstring rest = o->fullName;
    o->objName = Unquoted(CutLastName(rest));
    o->objType = NumberOr(CutLastName(rest), 0);
    o->schName = Unquoted(CutLastName(rest));
    o->dbName = Unquoted(CutLastName(rest));
    o->srvName = Unquoted(CutLastName(rest));
    o->dbType = NumberOr(rest, -1);
    if (EqualAsciiText(o->dbName, L"nodb")) o->dbName.clear();
    const std::wstring tm = DecodeUtf8(t.FieldAsString(2));
    // Fifteen characters are the full "yyyyMMdd HHmmss" form: "20240131 120501" becomes
    // "2024/01/31 12:05:01". Shorter text, such as the empty time of an object without one, is
    // kept as it is.
    if (tm.size() >= 15)
        o->objTime = tm.substr(0, 4) + L"/" + tm.substr(4, 2) + L"/" + tm.substr(6, 2) + L" " + tm.substr(9, 2) + L":" +
                     tm.substr(11, 2) + L":" + tm.substr(13, 2);
    else
        o->objTime = tm;
    return o;
}

// Fills offsets with start and end pairs, as character positions in objCode, from the number list
// that OFFSETS returns. Earlier offsets are dropped first, so the method can be called again on
// the same object.
void TFoundObjInfo::SetCode(const std::string& code8, const std::string& offsetsText) {
    offsets.clear();
    std::vector<uint32_t> nums;
    uint64_t cur = 0;
    bool in = false;
    for (char ch : offsetsText) {
        if (ch >= '0' && ch <= '9') {
            // Clamping at each digit keeps an overlong number from wrapping round to a small,
            // plausible offset.
            cur = std::min<uint64_t>(cur * 10 + uint64_t(ch - '0'), UINT32_MAX);
            in = true;
        } else if (in) {
            nums.push_back(uint32_t(cur));
            cur = 0;
            in = false;
        }
    }
    if (in) nums.push_back(uint32_t(cur));
    std::vector<std::pair<uint32_t, uint32_t>> bytes;
    // OFFSETS gives four numbers a match: column, term, byte offset and byte length. Only column
    // 2, OBJCODE, counts, so "2 0 10 3" yields the byte range 10 to 13; an incomplete group at the
    // end is ignored.
    for (size_t i = 0; i + 3 < nums.size(); i += 4)
        if (nums[i] == 2) bytes.emplace_back(nums[i + 2], nums[i + 2] + nums[i + 3]);
    // Byte offsets to character positions of the decoded text: one pass over the code, each
    // sequence one character (two UTF-16 units above U+FFFF where wide characters are 16 bits).
    std::vector<int> unitAt(code8.size() + 1, 0);
    int units = 0;
    for (size_t i = 0; i < code8.size();) {
        // The length is at least 1, so the loop moves on at a bad lead byte, and at most what is
        // left, so a sequence cut off at the end is not read past.
        const int len =
            std::max(1, std::min<int>(Utf8SeqLen(static_cast<unsigned char>(code8[i])), int(code8.size() - i)));
        for (int k = 0; k < len; ++k) unitAt[i + size_t(k)] = units;
        units += (sizeof(wchar_t) == 2 && len == 4) ? 2 : 1;
        i += size_t(len);
    }
    // The extra entry maps the end of the text, needed by a match that ends with the last byte.
    // For a two-byte letter followed by "(", unitAt is 0, 0, 1, 2.
    unitAt[code8.size()] = units;
    for (const auto& [b, e] : bytes) {
        if (b > code8.size() || e > code8.size() || e < b) continue; // not of this code
        offsets.push_back(unitAt[b]);
        offsets.push_back(unitAt[e]);
    }
    objCode = DecodeUtf8(code8);
}

// ---- Chains --------------------------------------------------------------------------------

void ScoreChains(TFoundObjInfo& obj, int maxDist, int minKeys) {
    const std::wstring& code = obj.objCode;
    const std::vector<int>& off = obj.offsets;
    // L, D and S are the length, summed distance and first offsets index of the open chain. B is
    // the longest length closed so far and BD the smallest distance at that length; C and T count
    // the accepted chains and their matches. P is the end of the previous match, -1 before the
    // first.
    int L = 1, D = 0, S = 0, B = 0, BD = 0, C = 0, T = 0, P = -1;
    obj.bestChain = -1;
    auto close = [&] {
        if (L < minKeys) return;
        if (L > B) {
            B = L;
            BD = D;
            obj.bestChain = S;
        } else if (L == B && D < BD) {
            BD = D;
        }
        ++C;
        T += L;
    };
    auto sep = [](wchar_t c) { return IsSeparStd(c, false); };
    for (size_t m = 0; m + 1 < off.size(); m += 2) {
        const int start = off[m], end = off[m + 1];
        // A match that overlaps or touches the previous one adds nothing to the chain; only P
        // moves on.
        if (P >= 0 && P < start) {
            int64_t d = 0;
            const int pStart = off[m - 2], pLen = P - pStart;
            if (pLen == end - start && size_t(end) <= code.size() &&
                EqualIdentText(std::wstring_view(code).substr(size_t(pStart), size_t(pLen)),
                               std::wstring_view(code).substr(size_t(start), size_t(end - start)))) {
                // The same word twice in a row gets a distance above any smaller maxDist, so a
                // repeated word starts a new chain instead of lengthening the old one.
                d = 2147483647;
            } else {
                bool inWord = false;
                // The distance is the number of words between the two matches: in "a x y b" with a
                // and b matched it is 2, so they stay in one chain when maxDist is 2 or more.
                for (int i = P; i < start && size_t(i) < code.size(); ++i) {
                    const bool w = !sep(code[size_t(i)]);
                    if (w && !inWord) ++d;
                    inWord = w;
                }
            }
            if (d > maxDist) {
                close();
                L = 1;
                D = 0;
                S = int(m);
            } else {
                ++L;
                D += int(d);
            }
        }
        P = end;
    }
    // The loop closes a chain only when the next one starts, so the last is closed here.
    if (!off.empty()) close();
    // No chain reached minKeys; the -1 makes TAIThread drop the object.
    if (B == 0) {
        obj.bestChain = -1;
        obj.cmpWeight = 0;
        return;
    }
    // From the top byte down: longest length, closeness, average length relative to the longest,
    // number of chains. With B = 3, BD = 2, C = 2 and T = 5 the bytes are 3, 255 / 3 = 85, 212.5
    // rounded to 213, and 2. B is at least 1 here and so is C, so the division is defined.
    const uint32_t b3 = uint32_t(B & 127), b2 = uint32_t(255 / (BD + 1)),
                   b1 = uint32_t(std::lround(255.0 * T / (double(C) * B))) & 255, b0 = uint32_t(C & 255);
    obj.cmpWeight = double((b3 << 24) | (b2 << 16) | (b1 << 8) | b0);
}

// ---- Word filter ---------------------------------------------------------------------------

TKeyCheckHelper::TKeyCheckHelper(int minLength, const std::wstring& ignoreList,
                                 std::vector<std::unordered_set<std::wstring>> keywords)
    : minLength_(minLength), keywords_(std::move(keywords)) {
    std::wstring line;
    // Each line is one ignored word, trimmed and upper-cased to fit the lookup in IsSearchWord.
    // The empty line between CR and LF is dropped.
    auto flush = [&] {
        const std::wstring w = TrimStr(line);
        if (!w.empty()) ignore_.insert(AsciiUpperStr(w));
        line.clear();
    };
    for (wchar_t c : ignoreList) {
        if (c == L'\r' || c == L'\n')
            flush();
        else
            line += c;
    }
    flush();
}

// When SqlDialectFor finds no dialect, hasDialect_ is false and IsSearchWord falls back to its
// other keyword checks.
TKeyCheckHelper TKeyCheckHelper::ForDbType(int minLength, const std::wstring& ignoreList, int dbType) {
    TKeyCheckHelper h(minLength, ignoreList);
    h.hasDialect_ = SqlDialectFor(dbType, h.dialect_);
    return h;
}

// Length, first character and the ignore list are tested even when checkKeywords is false. For
// keywords one source decides: the dialect if there is one, else the given lists, else GetWordKw.
bool TKeyCheckHelper::IsSearchWord(const std::wstring& word, bool checkKeywords) const {
    if (word.empty()) return false;
    if (IsSeparSql(word[0], true) || (word[0] >= L'0' && word[0] <= L'9')) return false;
    if (int(word.size()) < minLength_) return false;
    const std::wstring up = AsciiUpperStr(word);
    if (ignore_.count(up)) return false;
    if (!checkKeywords) return true;
    if (hasDialect_) {
        // The lexer's lists are ASCII: a word with other characters is in none of them.
        std::string narrow;
        for (wchar_t c : up) {
            if (c > 127) return true;
            narrow += char(c);
        }
        const TSqlStyle st = SqlWordStyle(dialect_, narrow);
        return st != ssKeyword && st != ssType && st != ssOperator;
    }
    if (!keywords_.empty()) {
        for (const auto& list : keywords_)
            if (list.count(up)) return false;
        return true;
    }
    return GetWordKw(word.c_str(), int(word.size())) == kwUnknown;
}

// ---- Threads -------------------------------------------------------------------------------

TBaseSearchThread::TBaseSearchThread(std::string repoFile, TDeliver deliver)
    : deliver_(std::move(deliver)), repoFile_(std::move(repoFile)) {
    worker_ = std::thread([this] { Execute(); }); // seam-check: allow unguarded-entry — Execute guards its body
}

// Polls ended_ before joining so that waitPump can keep the owner's thread turning while the
// worker finishes; a plain join would block it for that whole time.
TBaseSearchThread::~TBaseSearchThread() {
    Stop();
    while (!ended_) {
        if (waitPump)
            waitPump();
        else
            std::this_thread::yield();
    }
    worker_.join();
}

// Only the latest text is kept: one that arrives while the worker is busy replaces any still
// waiting. An empty text asks the current search to stop without waking the worker.
void TBaseSearchThread::Search(const std::wstring& matchText) {
    stop_ = true;
    std::lock_guard<std::mutex> g(lock_);
    pending_ = matchText;
    if (!matchText.empty()) {
        signalled_ = true;
        wake_.notify_one();
    }
}

void TBaseSearchThread::Stop() {
    stop_ = true;
    std::lock_guard<std::mutex> g(lock_);
    terminate_ = true;
    wake_.notify_one();
}

std::unique_ptr<TSQLiteDatabase> OpenSearchConnection(const std::string& repoFile) {
    auto db = std::make_unique<TSQLiteDatabase>(repoFile);
    db->SetTimeout(5000);
    db->GetTable("PRAGMA cache_size=-32768");
    return db;
}

// Opened on first use, from within DoSearch, so a thread that never searches never opens the file.
TSQLiteDatabase& TBaseSearchThread::Db() {
    if (!db_) db_ = OpenSearchConnection(repoFile_);
    return *db_;
}

void TBaseSearchThread::Execute() {
    // The worker's entry is a boundary: a failure of any kind ends in the guard, and the
    // destructor, which waits for ended_, is never left waiting.
    GuardBoundary([] { return std::wstring(L"TBaseSearchThread.Execute"); },
                  [this] {
                      for (;;) {
                          std::wstring text;
                          {
                              std::unique_lock<std::mutex> g(lock_);
                              // The flags are tested under the lock, so a Search or Stop made
                              // before the wait begins is not lost. Termination is checked first
                              // and wins over a waiting text.
                              wake_.wait(g, [this] { return signalled_ || terminate_; });
                              if (terminate_) break;
                              signalled_ = false;
                              text = pending_;
                              stop_ = false;
                              busy_ = true;
                          }
                          // One search that fails, in any way, ends that search only.
                          GuardBoundary([&] { return L"TBaseSearchThread.Search(" + text + L")"; },
                                        [&] {
                                            try {
                                                DoSearch(text);
                                            } catch (const EAbort&) {
                                                // An abort goes to the guard around this search
                                                // without being reported through onError.
                                                throw;
                                            } catch (const std::exception& e) {
                                                // The engine's own errors and bad input: told to the
                                                // owner; nothing is retried.
                                                if (onError) onError(text, ExceptionText(e));
                                            }
                                        });
                          busy_ = false;
                      }
                  });
    // The connection is closed before ended_ is set, so once the destructor returns this thread no
    // longer holds the file, which a reset needs in order to delete it.
    GuardBoundary([] { return std::wstring(L"TBaseSearchThread: closing the connection"); }, [this] { db_.reset(); });
    busy_ = false;
    ended_ = true;
}

void TSQLSearchThread::DoSearch(const std::wstring& matchText) {
    TFoundList list;
    TSQLiteDatabase& db = Db();
    const std::function<bool()> stop = [this] { return Stopped(); };
    std::string sql = kContextSearchSql;
    // The limit follows ORDER BY, so it keeps the best-ranked rows; zero or less means no limit.
    if (limit > 0) sql += " LIMIT " + std::to_string(limit);
    {
        // Unlocked however the read ends, or every later search of the process would wait.
        db.Lock();
        struct TUnlock {
            TSQLiteDatabase& db;
            ~TUnlock() { db.Unlock(); }
        } unlock{db};
        try {
            if (!Stopped()) {
                auto t = db.GetTable(sql, {EncodeUtf8(matchText)}, &stop);
                for (; !t->EOF_() && !Stopped(); t->Next()) list.push_back(ReadFoundObj(*t));
            }
        } catch (const ESQLiteException& e) {
            if (onError) onError(matchText, ExceptionText(e));
        }
    }
    // An empty list is delivered too, so the owner learns that nothing was found. After an engine
    // error the rows read before it are still delivered.
    if (!Stopped()) deliver_(matchText, list);
}

void TAIThread::DoSearch(const std::wstring& matchText) {
    TFoundList list;
    try {
        TSQLiteDatabase& db = Db();
        const std::function<bool()> stop = [this] { return Stopped(); };
        auto t = objFlt.empty()
                     ? db.GetTable(kReuseSearchSql, {EncodeUtf8(matchText)}, &stop)
                     : db.GetTable(kReuseSearchFilteredSql, {EncodeUtf8(matchText), EncodeUtf8(objFlt)}, &stop);
        for (; !t->EOF_() && !Stopped(); t->Next()) {
            auto o = ReadFoundObj(*t);
            o->SetCode(t->FieldAsString(3), t->FieldAsString(4));
            ScoreChains(*o, maxDist, minKeys);
            if (o->bestChain >= 0) list.push_back(std::move(o));
        }
        // Sorting comes before the cut to maxItems, so the cut drops the lowest-placed objects;
        // equal ones keep the order of the query.
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return TFoundObjInfo::CompareItems(*a, *b); });
    } catch (const std::exception&) {
        // seam-check: allow empty-catch — The code-reuse search stays silent: what was kept is delivered as it is.
    }
    if (list.size() > size_t(std::max(0, maxItems))) list.resize(size_t(std::max(0, maxItems)));
    // Unlike the context search, an empty result is not delivered, so the owner hears nothing when
    // no object qualifies or maxItems is zero or negative.
    if (!Stopped() && !list.empty()) deliver_(matchText, list);
}

} // namespace qv

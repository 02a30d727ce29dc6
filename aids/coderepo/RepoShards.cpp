#include "aids/coderepo/RepoShards.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif
#include <system_error>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "aids/coderepo/CodeRepo.h"
#include "foundation/Errors.h"
#include "foundation/FsPath.h"
#include "foundation/LogUnit.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

// Objects handed to a thread at a time; a thread holds at most two blocks besides the one it
// files, so the refresh's progress follows the indexing within a few thousand objects.
constexpr size_t kBlockObjects = 512;
constexpr size_t kQueuedBlocks = 2;
// Every thread's block ids start this far above the previous one's (and the first's above the
// repository's largest): a share allocates each new block above its largest, so it stays in its
// range, and the repository's own writers, meanwhile, below the first.
constexpr int64_t kBlockSpan = int64_t(1) << 32;

// The full-text index's totals ("%_stat", row 0): the number of rows, then the number of words
// of each column and of all of them, each a varint of 7 bits a byte, the last byte's top bit clear.
std::vector<uint64_t> DecodeTotals(const std::string& blob) {
    std::vector<uint64_t> out;
    uint64_t v = 0;
    int shift = 0;
    for (unsigned char c : blob) {
        if (shift < 64) v |= uint64_t(c & 0x7f) << shift;
        shift += 7;
        if (!(c & 0x80)) {
            out.push_back(v);
            v = 0;
            shift = 0;
        }
    }
    return out;
}

std::string EncodeTotals(const std::vector<uint64_t>& totals) {
    std::string out;
    for (uint64_t v : totals) {
        do {
            const unsigned char c = v & 0x7f;
            v >>= 7;
            out.push_back(char(v ? c | 0x80 : c));
        } while (v);
    }
    return out;
}

std::string QuotedText(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

std::string Schema(size_t k) { return "qvpart" + std::to_string(k); }

} // namespace

int RepoIndexThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return int(std::clamp(cores, 1u, unsigned(kMaxRepoShards)));
}

struct TRepoShards::TShard {
    std::string file;
    int64_t blockFloor = 0; // a block of no segment, so that the share's blocks are numbered above it
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::pair<int64_t, std::vector<TRepoWrite>>> queue; // first DOCID, objects
    bool closed = false;
    // Written by the thread before it ends, read after it was joined.
    std::string error, totals;
    int segments = 0;
    std::thread th;

    // The next block, or false once the queue is closed and empty.
    bool Take(std::pair<int64_t, std::vector<TRepoWrite>>& b) {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return closed || !queue.empty(); });
        if (queue.empty()) return false;
        b = std::move(queue.front());
        queue.pop_front();
        l.unlock();
        cv.notify_all();
        return true;
    }
    void Index() {
        std::error_code ec;
        std::filesystem::remove(FsPath(DecodeUtf8(file)), ec);
        TSQLiteDatabase s(file);
        RestrictToUser(DecodeUtf8(file), false);
        // A scratch file: nothing of it needs to survive a crash.
        s.GetTable("PRAGMA page_size=8192");
        s.GetTable("PRAGMA journal_mode=OFF");
        s.GetTable("PRAGMA synchronous=OFF");
        s.GetTable("PRAGMA cache_size=-32768");
        s.ExecSQL(kCodeRepoCreateSql);
        s.ExecSQL("INSERT INTO QV_CODE_DUMP_segments(blockid, block) VALUES(" + std::to_string(blockFloor) + ", NULL)");
        s.ExecSQL("BEGIN");
        std::pair<int64_t, std::vector<TRepoWrite>> b;
        while (Take(b)) {
            int64_t docId = b.first;
            for (const TRepoWrite& w : b.second)
                s.ExecSQL("INSERT INTO QV_CODE_DUMP(DOCID, OBJTIME, OBJCODE, OBJNAME) VALUES(?, ?, ?, ?)",
                          {docId++, w.time, w.code, w.key});
        }
        s.ExecSQL("COMMIT");
        s.ExecSQL("INSERT INTO QV_CODE_DUMP(QV_CODE_DUMP) VALUES('optimize')");
        auto t = s.GetTable("SELECT value FROM QV_CODE_DUMP_stat WHERE id = 0");
        if (!t->EOF_() && t->FieldAsBlob(0)) totals = *t->FieldAsBlob(0);
        segments = int(s.GetTableValue("SELECT count(*) FROM QV_CODE_DUMP_segdir"));
    }
    void Run() {
        const bool ran = GuardBoundary([this] { return L"CodeRepo: indexing into " + DecodeUtf8(file); },
                                       [this] {
                                           try {
                                               Index();
                                           } catch (const ESQLiteException& e) {
                                               error = e.what();
                                           }
                                       });
        if (!ran && error.empty()) error = "the indexing thread of " + file + " stopped";
        if (error.empty()) return;
        // What is still handed over is dropped, so that Add never waits for this thread.
        std::pair<int64_t, std::vector<TRepoWrite>> b;
        while (Take(b)) {}
    }
    void Close() {
        {
            std::lock_guard<std::mutex> g(m);
            closed = true;
        }
        cv.notify_all();
        if (th.joinable()) th.join();
    }
};

#ifndef _WIN32
TRepoShareClaim::TRepoShareClaim(const std::string& repoFile) {
    const int fd = ::open((repoFile + "-part.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    h_ = fd;
    held_ = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}
TRepoShareClaim::~TRepoShareClaim() {
    if (h_ >= 0) ::close(int(h_)); // the lock goes with the last descriptor; the file may stay
}
#endif

TRepoShards::TRepoShards(const std::string& repoFile, int threads, int64_t docBase, int64_t blockBase)
    : docBase_(docBase) {
    claim_ = std::make_unique<TRepoShareClaim>(repoFile);
    if (!claim_->Held())
        throw std::system_error(std::make_error_code(std::errc::device_or_resource_busy),
                                "the repository's share files are held by another refresh");
    const int n = std::clamp(threads, 1, kMaxRepoShards);
    for (int k = 0; k < n; ++k) {
        auto s = std::make_unique<TShard>();
        s->file = repoFile + "-part" + std::to_string(k);
        s->blockFloor = blockBase + (k + 1) * kBlockSpan;
        shards_.push_back(std::move(s));
    }
    try {
        for (auto& s : shards_) {
            TShard* p = s.get();
            p->th = std::thread(
                [p] { GuardBoundary([] { return std::wstring(L"code repository shard"); }, [p] { p->Run(); }); });
        }
    } catch (...) {
        // The threads started so far end before the error goes on (a joinable thread left
        // behind would end the process).
        for (auto& s : shards_) s->Close();
        throw;
    }
}

TRepoShards::~TRepoShards() {
    for (auto& s : shards_) s->Close();
    std::error_code ec;
    for (auto& s : shards_) std::filesystem::remove(FsPath(DecodeUtf8(s->file)), ec);
}

void TRepoShards::Add(TRepoWrite w) {
    block_.push_back(std::move(w));
    ++count_;
    if (block_.size() >= kBlockObjects) Dispatch();
}

void TRepoShards::Dispatch() {
    if (block_.empty()) return;
    TShard& s = *shards_[size_t(blocks_++) % shards_.size()];
    const int64_t first = docBase_ + count_ - int64_t(block_.size()) + 1;
    {
        std::unique_lock<std::mutex> l(s.m);
        s.cv.wait(l, [&] { return s.queue.size() < kQueuedBlocks; });
        s.queue.emplace_back(first, std::move(block_));
    }
    s.cv.notify_all();
    block_ = {};
    block_.reserve(kBlockObjects);
}

bool TRepoShards::Finish(std::string& error) {
    Dispatch();
    for (auto& s : shards_) s->Close();
    for (auto& s : shards_) {
        if (s->error.empty()) continue;
        error = s->error;
        return false;
    }
    return true;
}

void TRepoShards::Attach(TSQLiteDatabase& db) {
    for (size_t k = 0; k < shards_.size(); ++k, ++attached_)
        db.ExecScript("ATTACH DATABASE " + QuotedText(shards_[k]->file) + " AS " + Schema(k));
}

void TRepoShards::Detach(TSQLiteDatabase& db) noexcept {
    for (; attached_ > 0; --attached_) {
        try {
            db.ExecScript("DETACH DATABASE " + Schema(size_t(attached_ - 1)));
        } catch (const ESQLiteException& e) {
            // The file stays attached to this connection until it closes; only its removal fails.
            TraceTitled(L"CodeRepo", ExceptionText(e));
        }
    }
}

bool TRepoShards::Join(TSQLiteDatabase& db) {
    int64_t v = 0;
    if (!db.FindInteger("SELECT coalesce(max(docid), 0) FROM QV_CODE_DUMP_content", {}, v) || v != docBase_)
        return false;
    if (!db.FindInteger("SELECT coalesce(max(blockid), 0) FROM QV_CODE_DUMP_segments", {}, v) ||
        v >= shards_[0]->blockFloor)
        return false;
    // Each share is one segment already (merged on its thread), and they go to a level above
    // every segment of the repository, at least 3: a write adds a segment at level 0, and a
    // level is merged into the next only when it holds 16, so some 30,000 writes pass before a
    // merge reaches them. Merging them into one here would cost the refresh a second.
    int64_t level = 0, idx = 0;
    db.FindInteger("SELECT coalesce(max(level) + 1, 0) FROM QV_CODE_DUMP_segdir", {}, level);
    level = std::clamp<int64_t>(level, 3, 1023);
    db.FindInteger("SELECT coalesce(max(idx) + 1, 0) FROM QV_CODE_DUMP_segdir WHERE level = ?", {level}, idx);
    auto held = db.GetTable("SELECT value FROM QV_CODE_DUMP_stat WHERE id = 0");
    std::vector<uint64_t> totals;
    if (!held->EOF_() && held->FieldAsBlob(0)) totals = DecodeTotals(*held->FieldAsBlob(0));
    for (size_t k = 0; k < shards_.size(); ++k) {
        const TShard& s = *shards_[k];
        const std::string from = Schema(k) + ".QV_CODE_DUMP_";
        // The rows keep their DOCIDs, the blocks their ids; only a segment's place in its level is new.
        db.ExecScript(
            "INSERT INTO main.QV_CODE_DUMP_content SELECT * FROM " + from +
            "content;"
            "INSERT INTO main.QV_CODE_DUMP_docsize SELECT * FROM " +
            from +
            "docsize;"
            "INSERT INTO main.QV_CODE_DUMP_segments SELECT * FROM " +
            from + "segments WHERE blockid > " + std::to_string(s.blockFloor) +
            ";"
            "INSERT INTO main.QV_CODE_DUMP_segdir SELECT " +
            std::to_string(level) + ", " + std::to_string(idx) +
            " + row_number() OVER (ORDER BY level, idx) - 1, start_block, "
            "leaves_end_block, end_block, root FROM " +
            from +
            "segdir;"
            "INSERT INTO main.QV_CODE_KEYS(DOCID, OBJNAME, OBJTIME) SELECT docid, c0OBJNAME, c1OBJTIME FROM " +
            from + "content");
        idx += s.segments;
        const std::vector<uint64_t> add = DecodeTotals(s.totals);
        if (totals.size() < add.size()) totals.resize(add.size());
        for (size_t i = 0; i < add.size(); ++i) totals[i] += add[i];
    }
    if (!totals.empty())
        db.UpdateBlob("INSERT OR REPLACE INTO QV_CODE_DUMP_stat(id, value) VALUES(0, ?)", EncodeTotals(totals));
    return true;
}

std::vector<TRepoWrite> TRepoShards::Objects() {
    std::vector<std::pair<int64_t, TRepoWrite>> rows;
    for (auto& s : shards_) {
        TSQLiteDatabase part(s->file);
        auto t = part.GetTable("SELECT docid, c0OBJNAME, c1OBJTIME, c2OBJCODE FROM QV_CODE_DUMP_content");
        for (; !t->EOF_(); t->Next())
            rows.push_back(
                {t->FieldAsInteger(0), {t->FieldAsString(1), t->FieldAsString(2), t->FieldAsString(3), true}});
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TRepoWrite> out;
    out.reserve(rows.size());
    for (auto& r : rows) out.push_back(std::move(r.second));
    return out;
}

} // namespace qv

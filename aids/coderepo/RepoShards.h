// A refresh's many new objects indexed on several threads. Tokenizing and merging the full-text
// index is the refresh's work, and one connection does it on one core: here every thread files
// its share into a full-text table of its own (the repository's definition, in a file beside the
// repository), merges it into one segment, and the shares are then joined into the repository
// in one transaction, their rows, sizes and segments copied as they stand. The DOCIDs are the
// ones the repository would have given the objects one after the other, and every thread's
// segment blocks are numbered in a range of their own above the repository's, so nothing is
// renumbered when it is copied.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class TSQLiteDatabase;
struct TRepoWrite;

// At most this many threads index at once (every share's file is attached to the repository's
// connection when it is joined, and the engine attaches at most ten).
constexpr int kMaxRepoShards = 8;
// The threads a refresh indexes on by default: the machine's cores, at most kMaxRepoShards.
int RepoIndexThreads();

// The share files of one repository belong to one refresh at a time, of whatever process: a
// lock file beside the repository ("-part.lock"), held open exclusively while the shares live
// (a lock of the system's, so a refresh that died leaves nothing held). Windows: win/.
class TRepoShareClaim {
public:
    explicit TRepoShareClaim(const std::string& repoFile); // tries once, without waiting
    ~TRepoShareClaim();
    TRepoShareClaim(const TRepoShareClaim&) = delete;
    TRepoShareClaim& operator=(const TRepoShareClaim&) = delete;
    bool Held() const { return held_; }

private:
    intptr_t h_ = -1;
    bool held_ = false;
};

class TRepoShards {
public:
    // docBase: the repository's largest DOCID (0 when empty), the new objects follow it in the
    // order they are added; blockBase: its largest segment block id. The files are
    // repoFile + "-part" + the thread's number, made anew and removed again by the destructor.
    // Raises std::system_error when a thread cannot start, and when another refresh (of this
    // process or another) holds the share files (TRepoShareClaim): then nothing of its is touched.
    TRepoShards(const std::string& repoFile, int threads, int64_t docBase, int64_t blockBase);
    ~TRepoShards(); // stops and waits for the threads, then removes their files
    TRepoShards(const TRepoShards&) = delete;
    TRepoShards& operator=(const TRepoShards&) = delete;

    // One new object, which gets the next DOCID. Waits while the thread it goes to is more than
    // two blocks behind, so what the refresh reports as added is what is being indexed.
    void Add(TRepoWrite w);
    int Count() const { return count_; }
    // Waits until every thread has filed and merged its share; false, with the first thread's
    // error, when one failed (its share is then lost, and so is the whole parallel index).
    bool Finish(std::string& error);
    // Attaches the files to db's connection (no transaction may be open), then inside db's own
    // write transaction, once begun by the caller: true and the shares joined in when the
    // repository is as it was read (no DOCID nor block id of the shares taken meanwhile by
    // another writer); false and nothing written otherwise. Raises ESQLiteException on an
    // engine error. Detach after the transaction has ended.
    void Attach(TSQLiteDatabase& db);
    bool Join(TSQLiteDatabase& db);
    void Detach(TSQLiteDatabase& db) noexcept;
    // The objects of every share in DOCID order (for writing them one by one when Join found
    // the repository changed).
    std::vector<TRepoWrite> Objects();

private:
    struct TShard;
    void Dispatch();
    std::unique_ptr<TRepoShareClaim> claim_;
    std::vector<std::unique_ptr<TShard>> shards_;
    std::vector<TRepoWrite> block_; // filled here, handed to the next thread when full
    int64_t docBase_;
    int count_ = 0, blocks_ = 0, attached_ = 0;
};

} // namespace qv

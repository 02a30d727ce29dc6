// Looking for a known password in what a test run wrote: the codings our files and texts could
// hold it in, a search of every file under some folders, and a watch that sees each file
// written under some folders when it is closed, so files that are deleted right after (the
// temporary files of the tests and of the product) are searched too. Linux only.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qv {

struct TCoding {
    std::string name, bytes;
};
// The secret (UTF-8) as UTF-8, UTF-16LE, hexadecimal pairs of either (both cases), Base64 of
// either, percent-encoded and brace-quoted as in a connection string; codings shorter than four
// bytes are left out.
std::vector<TCoding> SecretCodings(const std::string& secretUtf8);

struct THit {
    std::string path, coding;
    bool operator==(const THit&) const = default;
};

// The codings found in one file's bytes; none for programs, libraries and object files (what
// the build made from the sources, where a test fixture may hold the password as a literal).
std::vector<std::string> FindSecrets(const std::string& data, const std::vector<TCoding>& codings);

// Every regular file under the roots (symbolic links not followed), folders in excludes passed
// over; files counts what was searched.
std::vector<THit> ScanTree(const std::vector<std::string>& roots, const std::vector<std::string>& excludes,
                           const std::vector<TCoding>& codings, long& files);

// Sees every file closed after writing under the watched folders (and their sub-folders, also
// ones made later) through the kernel's file-system notification, which hands over an open
// descriptor: the bytes stay readable after the file is deleted. Needs CAP_SYS_ADMIN.
class TWriteWatch {
public:
    explicit TWriteWatch(std::vector<TCoding> codings) : codings_(std::move(codings)) {}
    ~TWriteWatch();
    TWriteWatch(const TWriteWatch&) = delete;
    TWriteWatch& operator=(const TWriteWatch&) = delete;
    // False with err when the folders cannot be watched.
    bool Start(const std::vector<std::string>& dirs, std::string& err);
    // Takes what arrived within timeoutMs and searches the files that have been quiet a while.
    void Poll(int timeoutMs);
    // Takes what is left, searches every file still waiting and stops; the hits, each once.
    std::vector<THit> Finish();
    long Files() const { return files_; }

private:
    struct TPending {
        int fd;
        std::string path;
        int64_t since;
    };
    void Take();
    void Search(const TPending& p);
    std::vector<TCoding> codings_;
    std::vector<std::string> prefixes_;
    std::map<std::pair<uint64_t, uint64_t>, TPending> pending_; // by device and inode
    std::vector<THit> hits_;
    int fan_ = -1;
    long files_ = 0;
};

} // namespace qv

/*
 * Turns a secret into the byte strings a file could hold it as, and looks for them in files by two
 * routes that both end in FindSecrets. ScanTree walks folders as they stand. TWriteWatch takes
 * open descriptors from the kernel instead: Start sets the marks, each Poll lets Take queue new
 * files in pending_ and hands those that are due to Search, and Finish empties the queue. An entry
 * in pending_ owns its descriptor until Search closes it, so every search is followed by removing
 * the entry.
 */
#include "tools/secretscan/SecretScan.h"

#include "foundation/TextRules.h"
#include "foundation/prefs/PrefText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace fs = std::filesystem;

namespace {

std::string Utf16Le(const std::wstring& w) {
    std::string out;
    for (wchar_t ch : w) {
        // Low byte first; no byte order mark is written, since the result is searched for in the
        // middle of files.
        auto add = [&](unsigned u) {
            out.push_back(char(u & 0xFF));
            out.push_back(char(u >> 8));
        };
        const unsigned c = unsigned(ch);
        // wchar_t has 32 bits on Linux, so characters above U+FFFF need a surrogate pair: U+1F600
        // leaves 0xF600, which gives D83D and DE00, stored as 3D D8 00 DE.
        if (c > 0xFFFF) {
            add(0xD800 + ((c - 0x10000) >> 10));
            add(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            add(c);
        }
    }
    return out;
}

std::string Lower(std::string s) {
    for (char& c : s) c = AsciiLower(c);
    return s;
}

// Base64 of the whole groups only: the padding at the end depends on what follows.
std::string Base64Body(const std::string& b) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Written as i + 3 <= size because size - 3 would wrap round for inputs under three bytes. One
    // or two bytes left over are dropped; "Man" gives "TWFu".
    for (size_t i = 0; i + 3 <= b.size(); i += 3) {
        const unsigned v = (unsigned(uint8_t(b[i])) << 16) | (unsigned(uint8_t(b[i + 1])) << 8) | uint8_t(b[i + 2]);
        for (int k = 18; k >= 0; k -= 6) out.push_back(t[(v >> k) & 63]);
    }
    return out;
}

std::string Percent(const std::string& b) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a byte from 0x80 up would be negative as a signed char, and so
    // would the index c >> 4.
    for (unsigned char c : b) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_' ||
            c == '.')
            out.push_back(char(c));
        else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Steady time, so setting the system clock cannot shorten or lengthen a wait. Only differences
// between two values mean anything.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Larger files are no text a run writes.
constexpr uint64_t kMaxBytes = 256u << 20;
// A file is searched once it has been quiet this long (a log written line by line is read once,
// not once per line), or when too many wait.
constexpr int64_t kQuietMs = 100;
// Each waiting file holds an open descriptor, so this also bounds how many of them pending_ keeps.
constexpr size_t kMaxPending = 256;

} // namespace

// The length filter at the end works per coding: for "ab" the two UTF-8 bytes go, while the four
// bytes of UTF-16LE stay. It also removes empty codings, which find would report in every file.
std::vector<TCoding> SecretCodings(const std::string& secretUtf8) {
    const std::wstring w = PrefUtf8Decode(secretUtf8);
    const std::string u8 = secretUtf8, u16 = Utf16Le(w);
    std::vector<TCoding> c = {
        {"UTF-8", u8},
        {"UTF-16LE", u16},
        {"hex of UTF-8", PrefHexEncode(u8)},
        {"hex of UTF-8 (lower case)", Lower(PrefHexEncode(u8))},
        {"hex of UTF-16LE", PrefHexEncode(u16)},
        {"hex of UTF-16LE (lower case)", Lower(PrefHexEncode(u16))},
        {"Base64 of UTF-8", Base64Body(u8)},
        {"Base64 of UTF-16LE", Base64Body(u16)},
    };
    // Added only when it differs from the plain text, as is the brace-quoted form below; otherwise
    // one occurrence would be reported under two names.
    if (Percent(u8) != u8) c.push_back({"percent-encoded", Percent(u8)});
    std::string braced;
    for (char ch : u8) {
        braced.push_back(ch);
        if (ch == '}') braced.push_back('}');
    }
    if (braced != u8) c.push_back({"brace-quoted", braced});
    // Codings too short to mean anything (a one-character secret's Base64) are left out.
    c.erase(std::remove_if(c.begin(), c.end(), [](const TCoding& x) { return x.bytes.size() < 4; }), c.end());
    return c;
}

// Gives each coding's name at most once, however often it occurs. The ELF literal is split because
// the hex escape would otherwise take the E as a further digit.
std::vector<std::string> FindSecrets(const std::string& data, const std::vector<TCoding>& codings) {
    // "d\x86" and "L\x01" open x86-64 and i386 object files.
    for (const char* magic : {"\x7f"
                              "ELF",
                              "MZ", "!<arch>", "d\x86", "L\x01"})
        if (data.compare(0, std::strlen(magic), magic) == 0) return {};
    std::vector<std::string> found;
    for (const auto& c : codings)
        if (data.find(c.bytes) != std::string::npos) found.push_back(c.name);
    return found;
}

// Adds to files without resetting it. Excludes are compared with folders met below a root, not
// with the root itself.
std::vector<THit> ScanTree(const std::vector<std::string>& roots, const std::vector<std::string>& excludes,
                           const std::vector<TCoding>& codings, long& files) {
    std::vector<fs::path> skip;
    // Resolved paths make the comparison independent of how a folder was spelled; the weak form
    // also accepts one that does not exist.
    for (const auto& e : excludes) skip.push_back(fs::weakly_canonical(e));
    std::vector<THit> hits;
    auto scanFile = [&](const fs::path& p) {
        std::error_code ec;
        if (fs::file_size(p, ec) > kMaxBytes || ec) return;
        std::ifstream in(p, std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Counted before the contents are judged, so a program file counts although FindSecrets
        // returns nothing for it. Files over the size limit are not counted.
        ++files;
        for (auto& c : FindSecrets(data, codings)) hits.push_back({p.string(), c});
    };
    for (const auto& root : roots) {
        std::error_code ec;
        if (fs::is_regular_file(fs::symlink_status(root, ec))) {
            scanFile(root);
            continue;
        }
        if (!fs::is_directory(fs::symlink_status(root, ec))) continue;
        // Kept apart from ec, so that a failed status of one entry does not end the walk; only an
        // error in stepping does, and then the next root follows.
        std::error_code step;
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, step);
             !step && it != fs::recursive_directory_iterator(); it.increment(step)) {
            const fs::file_status st = it->symlink_status(ec);
            if (fs::is_directory(st)) {
                const fs::path canon = fs::weakly_canonical(it->path(), ec);
                if (std::find(skip.begin(), skip.end(), canon) != skip.end()) it.disable_recursion_pending();
                continue;
            }
            if (fs::is_regular_file(st)) scanFile(it->path());
        }
    }
    return hits;
}

// Closes what still waits without searching it. After Finish there is nothing left to close here.
TWriteWatch::~TWriteWatch() {
    for (auto& [k, p] : pending_) ::close(p.fd);
    if (fan_ >= 0) ::close(fan_);
}

bool TWriteWatch::Start(const std::vector<std::string>& dirs, std::string& err) {
    // FAN_NONBLOCK lets Take read until the queue is empty, and FAN_UNLIMITED_QUEUE keeps a burst
    // of writes from overflowing it. The second argument applies to the descriptors that arrive
    // with events.
    fan_ = ::fanotify_init(FAN_CLASS_NOTIF | FAN_CLOEXEC | FAN_NONBLOCK | FAN_UNLIMITED_QUEUE,
                           O_RDONLY | O_LARGEFILE | O_CLOEXEC);
    if (fan_ < 0) {
        err = std::string("cannot watch file writes (fanotify: ") + std::strerror(errno) + ")";
        return false;
    }
    for (const auto& d : dirs) {
        std::error_code ec;
        fs::create_directories(d, ec);
        // Take compares with paths the kernel has resolved, so the prefix must be resolved too.
        // This call also fails if the folder could not be created.
        const fs::path canon = fs::canonical(d, ec);
        if (ec) {
            err = "cannot watch " + d + ": " + ec.message();
            return false;
        }
        // The mark covers the whole file system the folder is on (a folder's own mark would
        // miss its sub-folders); what lies outside the folders is passed over by its path.
        if (::fanotify_mark(fan_, FAN_MARK_ADD | FAN_MARK_FILESYSTEM, FAN_CLOSE_WRITE, AT_FDCWD, canon.c_str()) != 0) {
            err = "cannot watch " + d + " (fanotify_mark: " + std::strerror(errno) + ")";
            return false;
        }
        // The closing slash keeps a watch on /tmp/a from matching /tmp/ab/x.
        prefixes_.push_back(canon.string() + "/");
    }
    return true;
}

void TWriteWatch::Take() {
    alignas(fanotify_event_metadata) char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fan_, buf, sizeof buf);
        if (n <= 0) return;
        auto* m = reinterpret_cast<fanotify_event_metadata*>(buf);
        for (ssize_t left = n; FAN_EVENT_OK(m, left); m = FAN_EVENT_NEXT(m, left)) {
            // An event about no file, such as a queue overflow, carries a negative descriptor:
            // nothing to read or close.
            if (m->fd < 0) continue;
            char link[4096];
            const std::string self = "/proc/self/fd/" + std::to_string(m->fd);
            const ssize_t k = ::readlink(self.c_str(), link, sizeof link - 1);
            std::string path = k > 0 ? std::string(link, size_t(k)) : std::string();
            // The kernel adds this to the link of an unlinked file; it is cut off so that a hit
            // names the path as written.
            const std::string gone = " (deleted)";
            if (path.size() > gone.size() && path.compare(path.size() - gone.size(), gone.size(), gone) == 0)
                path.resize(path.size() - gone.size());
            struct stat st {};
            const bool ours = std::any_of(prefixes_.begin(), prefixes_.end(),
                                          [&](const std::string& p) { return path.compare(0, p.size(), p) == 0; });
            if (!ours || ::fstat(m->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(m->fd);
                continue;
            }
            // Every descriptor of one file reads the same bytes: one is kept per file.
            const auto key = std::make_pair(uint64_t(st.st_dev), uint64_t(st.st_ino));
            // The first descriptor and its time stay: a file closed at 0 ms and again at 60 ms is
            // due at 100 ms. The open descriptor also keeps the inode number from being reused
            // while the entry waits.
            if (pending_.count(key)) {
                ::close(m->fd);
                continue;
            }
            pending_.emplace(key, TPending{m->fd, path, NowMs()});
            if (pending_.size() > kMaxPending) {
                auto oldest = std::min_element(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) {
                    return a.second.since < b.second.since;
                });
                Search(oldest->second);
                pending_.erase(oldest);
            }
        }
    }
}

// Closes p.fd on every path, so the caller must drop the entry afterwards. The size is taken now,
// not at the event; if the file shrinks meanwhile, pread returns 0 and data is cut to what was
// read.
void TWriteWatch::Search(const TPending& p) {
    struct stat st {};
    std::string data;
    if (::fstat(p.fd, &st) == 0 && uint64_t(st.st_size) <= kMaxBytes) {
        data.resize(size_t(st.st_size));
        size_t got = 0;
        while (got < data.size()) {
            const ssize_t r = ::pread(p.fd, data.data() + got, data.size() - got, off_t(got));
            if (r <= 0) break;
            got += size_t(r);
        }
        data.resize(got);
        ++files_;
        for (auto& c : FindSecrets(data, codings_)) {
            THit h{p.path, c};
            // A file written again after its search is searched anew and counted again in files_,
            // but the same hit is kept once.
            if (std::find(hits_.begin(), hits_.end(), h) == hits_.end()) hits_.push_back(std::move(h));
        }
    }
    ::close(p.fd);
}

void TWriteWatch::Poll(int timeoutMs) {
    if (fan_ < 0) return;
    pollfd pfd{fan_, POLLIN, 0};
    // A signal makes poll return -1; Take is then skipped, due files are still searched, and the
    // caller gets to check its stop flag.
    if (::poll(&pfd, 1, timeoutMs) > 0) Take();
    const int64_t now = NowMs();
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (now - it->second.since >= kQuietMs) {
            Search(it->second);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<THit> TWriteWatch::Finish() {
    if (fan_ >= 0) {
        // Files closed before this call are already queued, so they are taken here and searched
        // without the quiet time. A second call only returns the same hits.
        Take();
        for (auto& [k, p] : pending_) Search(p);
        pending_.clear();
        ::close(fan_);
        fan_ = -1;
    }
    return hits_;
}

} // namespace qv

/*
 * Supplies the portable defaults for the table of system services and, on Linux, a change notifier
 * built on inotify. ScsPlatform() hands out one changeable table for the whole process that starts
 * as a copy of the constant kPortable, so a replaced member counts for later calls through it,
 * while PortableScsPlatform() still shows the defaults. A notifier is opened first; then one
 * thread blocks in Wait while another can end that wait through an eventfd.
 */
#include "scs/ScsPlatform.h"

#include "foundation/FsPath.h"
#include "foundation/TextCodec.h"
#include "scs/ScsUtils.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

#ifdef __linux__
#include <cerrno>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace qv {

namespace {

#ifdef __linux__
// inotify watches one folder each: every sub-folder gets its own watch, and folders made later
// are added when their creation is seen.
class TInotifyNotifier final : public IDirNotifier {
public:
    ~TInotifyNotifier() override {
        if (FFd >= 0) close(FFd);
        if (FWake >= 0) close(FWake);
    }
    bool Open(const std::wstring& folder) override {
        std::error_code ec;
        if (!std::filesystem::is_directory(FsPath(folder), ec)) return false;
        // Non-blocking, because Drain reads until nothing is left; a blocking descriptor would
        // hang in that last read.
        FFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        FWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        // When only one of the two was made, it stays in its member and the destructor closes it.
        if (FFd < 0 || FWake < 0) return false;
        AddTree(FsPath(folder).string());
        return true;
    }
    int Wait() override {
        for (;;) {
            pollfd fds[2] = {{FFd, POLLIN, 0}, {FWake, POLLIN, 0}};
            int n = poll(fds, 2, -1);
            if (n < 0) {
                if (errno == EINTR) continue;
                return -1;
            }
            // The wake is looked at before the changes, so a busy folder cannot hold up the end of
            // a wait. Changes that arrived with it stay queued in inotify for the next Wait or
            // Pending.
            if (fds[1].revents & POLLIN) {
                uint64_t v;
                // The read sets the eventfd's counter back to zero: several Wake calls before one
                // Wait end just that one Wait.
                if (read(FWake, &v, sizeof v) < 0) {}
                return 0;
            }
            if (fds[0].revents & POLLIN) {
                // Drain answers false when it met nothing but IN_IGNORED records; the loop then
                // goes back to poll.
                if (Drain()) return 1;
            }
        }
    }
    bool Pending() override {
        pollfd fd{FFd, POLLIN, 0};
        return poll(&fd, 1, 0) > 0 && Drain();
    }
    void Wake() override {
        uint64_t one = 1;
        if (write(FWake, &one, sizeof one) < 0) {}
    }

private:
    void AddTree(const std::string& dir) {
        const uint32_t mask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                              IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
        int wd = inotify_add_watch(FFd, dir.c_str(), mask);
        if (wd < 0) return;
        // inotify gives the same descriptor again for a folder it already watches, so adding a
        // folder twice only rewrites its path here.
        FDirs[wd] = dir;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
             it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec)) AddTree(it->path().string());
    }
    // Reads what arrived; true when any of it was a change (new folders are watched too).
    bool Drain() {
        bool any = false;
        // Aligned because the records are read in place. A record takes its header plus at most a
        // file name, so the buffer holds many of them.
        alignas(inotify_event) char buf[8192];
        for (;;) {
            ssize_t got = read(FFd, buf, sizeof buf);
            if (got <= 0) break;
            for (char* p = buf; p < buf + got;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                // len counts the name with its padding, which puts p on the next record; it is 0
                // for an event on the watched folder itself.
                p += sizeof(inotify_event) + e->len;
                // The kernel has dropped this watch, for instance after its folder was deleted.
                // The path must go too, since it no longer belongs to a live descriptor; this is
                // not counted as a change.
                if (e->mask & IN_IGNORED) {
                    FDirs.erase(e->wd);
                    continue;
                }
                any = true;
                // The event carries only the bare name, so the new folder's path is built from the
                // path kept for its parent's watch.
                if ((e->mask & (IN_CREATE | IN_MOVED_TO)) && (e->mask & IN_ISDIR) && e->len) {
                    auto d = FDirs.find(e->wd);
                    if (d != FDirs.end()) AddTree(d->second + "/" + e->name);
                }
            }
        }
        return any;
    }
    int FFd = -1, FWake = -1;
    std::map<int, std::string> FDirs;
};
#endif

// Where no notification exists: a notifier that only wakes.
class TNoNotifier final : public IDirNotifier {
public:
    bool Open(const std::wstring&) override { return false; }
    int Wait() override { return -1; }
    bool Pending() override { return false; }
    void Wake() override {}
};

void RunHere(const std::function<void()>& f) { f(); }
bool NeverUi() { return false; }
// The handle is the address of the flag itself: the flag must outlive the handle, and there is
// nothing to free.
uintptr_t FlagBreak(std::atomic<bool>* flag) { return reinterpret_cast<uintptr_t>(flag); }
void SetFlagBreak(uintptr_t h) {
    if (h) reinterpret_cast<std::atomic<bool>*>(h)->store(true);
}
void FreeFlagBreak(uintptr_t) {}
void NoMessages() {}
void Yield() { std::this_thread::yield(); }
std::unique_ptr<IDirNotifier> MakeNotifier() {
#ifdef __linux__
    return std::make_unique<TInotifyNotifier>();
#else
    return std::make_unique<TNoNotifier>();
#endif
}
bool DotHidden(const std::wstring& path) {
    // "a/.qvmd" gives ".qvmd" and counts as hidden; a path ending in a separator leaves an empty
    // name and does not.
    size_t p = path.find_last_of(L"\\/");
    std::wstring name = p == std::wstring::npos ? path : path.substr(p + 1);
    return !name.empty() && name[0] == L'.';
}
void NoHide(const std::wstring&) {}
std::wstring NoReg(const std::wstring&, const std::wstring&) { return {}; }
std::vector<std::wstring> NoSubKeys(const std::wstring&) { return {}; }
std::wstring NoFolder() { return {}; }
std::wstring NoShort(const std::wstring&) { return {}; }
std::wstring DefLongDate() { return L"dd/MM/yyyy"; }
std::wstring DefLongTime() { return L"HH:mm:ss"; }
bool NoCredential(const std::wstring&, const std::wstring&, const std::wstring&) { return false; }
void PlainWrite(const std::wstring& text, uint32_t, bool newLine) {
    std::string s = EncodeUtf8(text);
    if (newLine) s += '\n';
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fflush(stdout);
}
const wchar_t* DefToolName(int engine) {
#ifdef _WIN32
    static const wchar_t* const names[] = {L"svn.exe", L"tf.exe", L"git.exe", L"p4.exe"};
#else
    static const wchar_t* const names[] = {L"svn", L"tf", L"git", L"p4"};
#endif
    // An engine number outside 0 to 3 gives an empty name, not a null pointer.
    return engine >= 0 && engine < 4 ? names[engine] : L"";
}

// One stat per entry, relative to the open folder (no walk of the whole path each time).
bool ListDirPortable(const std::wstring& folder, std::vector<TScsDirItem>& items) {
    items.clear();
#ifndef _WIN32
    DIR* d = ::opendir(EncodeUtf8(ExcludeTrailingSlash(folder)).c_str());
    if (!d) return false;
    const int fd = ::dirfd(d);
    while (const dirent* de = ::readdir(d)) {
        const char* n = de->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        TScsDirItem it;
        it.name = DecodeUtf8(n);
        struct stat st {};
        // When the stat fails, as for a link whose target is gone, the entry is still listed, but
        // with its name only and hasTime false.
        if (::fstatat(fd, n, &st, 0) == 0) { // as the entry's target: a link to a folder is a folder
            it.isDir = S_ISDIR(st.st_mode);
            it.hasTime = true;
            // 5 seconds and 250000000 nanoseconds become 5250.
            it.writeMs = int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
            if (!it.isDir) it.size = uint64_t(st.st_size);
        }
        items.push_back(std::move(it));
    }
    ::closedir(d);
    return true;
#else
    namespace fs = std::filesystem;
    using namespace std::chrono;
    std::error_code ec;
    for (auto i = fs::directory_iterator(FsPath(ExcludeTrailingSlash(folder)), ec);
         !ec && i != fs::directory_iterator(); i.increment(ec)) {
        TScsDirItem it;
        it.name = i->path().filename().wstring();
        std::error_code e2;
        it.isDir = i->is_directory(e2);
        const auto t = i->last_write_time(e2);
        if (!e2) {
            it.hasTime = true;
            it.writeMs = time_point_cast<milliseconds>(file_clock::to_sys(t)).time_since_epoch().count();
        }
        if (!it.isDir) {
            it.size = i->file_size(e2);
            // On an error file_size returns the largest possible number, which must not pass for a
            // size.
            if (e2) it.size = 0;
        }
        items.push_back(std::move(it));
    }
    // After an error in mid-walk the answer is false, though items already holds the entries read
    // so far.
    return !ec;
#endif
}

const TScsPlatform kPortable = {
    .runOnUiThread = RunHere,
    .isUiThread = NeverUi,
    .newBreak = FlagBreak,
    .setBreak = SetFlagBreak,
    .freeBreak = FreeFlagBreak,
    .processMessages = NoMessages,
    .serveWorkerCalls = Yield,
    .makeDirNotifier = MakeNotifier,
    .isHidden = DotHidden,
    .setHidden = NoHide,
    .regLocalMachine = NoReg,
    .regSubKeys = NoSubKeys,
    .programFilesX86 = NoFolder,
    .programFiles = NoFolder,
    .shortPath = NoShort,
    .longDateFormat = DefLongDate,
    .longTimeFormat = DefLongTime,
    .storeToolCredential = NoCredential,
    .consoleWrite = PlainWrite,
    .defaultToolName = DefToolName,
    .listDir = ListDirPortable,
};

} // namespace

TScsPlatform& ScsPlatform() {
    static TScsPlatform p = kPortable;
    return p;
}
const TScsPlatform& PortableScsPlatform() { return kPortable; }

} // namespace qv

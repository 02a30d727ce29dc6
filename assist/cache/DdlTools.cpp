/*
 * Runs outside programs and finds them on this machine, through replaceable functions kept in
 * static variables. Setters store a function under one shared mutex; running a tool, locating one
 * or making a loader copies the stored function under that mutex and calls the copy after
 * releasing it, with a default or empty result when none is set. The pg_dump list works
 * differently: it is built under the lock on first use, then searched by wanted version. On POSIX
 * the default runner forks a child, feeds it, gathers both output streams and turns the way it
 * ended into a result code.
 */
#include "assist/cache/DdlTools.h"

#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace qv {

namespace {

// Guards every function slot here and the pg_dump list with its flag. It is not recursive, so code
// that holds it must not call a function that takes it again.
std::mutex& SeamLock() {
    static std::mutex m;
    return m;
}
TToolRunner& Runner() {
    static TToolRunner r;
    return r;
}
TPgDumpLister& Lister() {
    static TPgDumpLister l;
    return l;
}
TToolLocator& Locator() {
    static TToolLocator l;
    return l;
}
std::vector<TPgDumpEntry>& ListStore() {
    static std::vector<TPgDumpEntry> l;
    return l;
}
bool& ListMade() {
    static bool made = false;
    return made;
}

#ifndef _WIN32
// In each pair [0] is the reading end and [1] the writing end. A return before the fork leaves
// r.code at its default of -1, which equals kToolNotStarted.
TToolResult RunPosix(const TToolCommand& cmd) {
    TToolResult r;
    int outP[2], errP[2], inP[2];
    if (pipe(outP) != 0) return r;
    if (pipe(errP) != 0) {
        close(outP[0]);
        close(outP[1]);
        return r;
    }
    if (pipe(inP) != 0) {
        close(outP[0]);
        close(outP[1]);
        close(errP[0]);
        close(errP[1]);
        return r;
    }
    std::vector<std::string> args8{EncodeUtf8(cmd.program)};
    for (const auto& a : cmd.args) args8.push_back(EncodeUtf8(a));
    std::vector<std::string> env8;
    for (const auto& e : cmd.env) env8.push_back(EncodeUtf8(e));
    for (char** e = environ; e && *e; ++e) env8.emplace_back(*e);
    // The pointers are taken only once args8 and env8 are complete: a later push_back could move
    // the strings and leave argv or envp dangling. Both arrays must end with a null pointer for
    // exec.
    std::vector<char*> argv, envp;
    for (auto& a : args8) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env8) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string dir =
        cmd.curDir.empty() ? std::filesystem::path(args8[0]).parent_path().string() : EncodeUtf8(cmd.curDir);
    // A pipe that tells the parent whether exec failed.
    int execP[2];
    if (pipe(execP) != 0) return r;
    // A successful exec closes this end by itself, so the parent's read gets end of file (0
    // bytes); a failed one leaves it open for the child to write one byte.
    fcntl(execP[1], F_SETFD, FD_CLOEXEC);
    pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        dup2(inP[0], 0);
        dup2(outP[1], 1);
        dup2(errP[1], 2);
        // The child must drop its copy of inP[1] in particular, or it would never see the end of
        // its own standard input.
        for (int fd : {inP[0], inP[1], outP[0], outP[1], errP[0], errP[1], execP[0]}) close(fd);
        if (!dir.empty() && chdir(dir.c_str()) != 0) {}
        if (cmd.searchPath && args8[0].find('/') == std::string::npos)
            execvpe(argv[0], argv.data(), envp.data());
        else
            execve(argv[0], argv.data(), envp.data());
        char one = 1;
        ssize_t w = write(execP[1], &one, 1);
        (void)w;
        // Unlike exit, this runs no atexit handlers and flushes no stdio buffers, which the child
        // inherited from the parent.
        _exit(127);
    }
    // The parent's copies must go first: while it held this one, the read below would never end
    // after a successful exec, and an open outP[1] or errP[1] would keep the output loop from
    // seeing end of file.
    close(execP[1]);
    close(inP[0]);
    close(outP[1]);
    close(errP[1]);
    char failed = 0;
    bool notStarted = read(execP[0], &failed, 1) == 1;
    close(execP[0]);
    if (cmd.hasInput && !notStarted) {
        // A program that exits without reading its input then makes write fail, which ends the
        // loop, instead of a signal ending this process.
        signal(SIGPIPE, SIG_IGN);
        size_t off = 0;
        while (off < cmd.input.size()) {
            ssize_t w = write(inP[1], cmd.input.data() + off, cmd.input.size() - off);
            if (w <= 0) break;
            off += size_t(w);
        }
    }
    close(inP[1]);
    std::string out, err;
    std::string partial; // a UTF-8 character cut by the end of a read, for onOutput
    bool outOpen = true, errOpen = true;
    int quietMs = 0;
    auto* brk = reinterpret_cast<std::atomic<bool>*>(cmd.hBreak);
    int state = 0; // 0 running, 1 time-out, 2 aborted
    while (outOpen || errOpen) {
        pollfd fds[2] = {{outP[0], POLLIN, 0}, {errP[0], POLLIN, 0}};
        // Waking at least every 50 ms lets the abort flag be seen while the program is silent.
        int n = poll(fds, 2, 50);
        if (brk && brk->load()) {
            state = 2;
            break;
        }
        if (n <= 0) {
            // Counts silence, not run time: with 60000 ms it takes 1200 empty polls in a row, and
            // output on either stream starts the count again. A timeoutMs of 0 or less sets no
            // limit.
            quietMs += 50;
            if (cmd.timeoutMs > 0 && quietMs >= cmd.timeoutMs) {
                quietMs = 0;
                if (cmd.consoleMode == 2) continue; // no console to show here: go on waiting
                state = 1;
                break;
            }
            continue;
        }
        quietMs = 0;
        char buf[4096];
        for (int k = 0; k < 2; ++k) {
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t got = read(fds[k].fd, buf, sizeof buf);
            if (got > 0) {
                (k == 0 ? out : err).append(buf, size_t(got));
                if (k == 0 && cmd.onOutput) {
                    std::string piece = partial + std::string(buf, size_t(got));
                    // Keep a character the read cut for the next piece.
                    size_t keep = 0;
                    // Walks back over continuation bytes to the last lead byte. If the piece ends
                    // in E2 82, the first two bytes of a three-byte character, keep becomes 2 and
                    // both bytes wait in partial for the next read.
                    for (size_t i = piece.size(); i > 0 && keep < 4; --i) {
                        const auto b = static_cast<unsigned char>(piece[i - 1]);
                        if ((b & 0xC0) != 0x80) {
                            if (b >= 0xC0 && piece.size() - (i - 1) < size_t(Utf8SeqLen(b)))
                                keep = piece.size() - (i - 1);
                            break;
                        }
                    }
                    partial = piece.substr(piece.size() - keep);
                    piece.resize(piece.size() - keep);
                    if (!piece.empty()) cmd.onOutput(DecodeUtf8(piece));
                }
            } else {
                (k == 0 ? outOpen : errOpen) = false;
            }
        }
    }
    // Only mode 0 leaves the program running after a time-out; it is then neither killed nor
    // waited for, since waitpid would block until it ended.
    const bool leave = state == 1 && cmd.consoleMode == 0;
    if (state != 0 && !leave) kill(pid, SIGKILL);
    close(outP[0]);
    close(errP[0]);
    int status = 0;
    if (!leave) waitpid(pid, &status, 0);
    r.out = DecodeUtf8(out);
    r.err = DecodeUtf8(err);
    r.outBytes = std::move(out);
    r.errBytes = std::move(err);
    // Tested first because a child whose exec failed exits with 127, which would otherwise pass
    // for the tool's own code. An end by signal is reported as 128 plus its number, so SIGKILL (9)
    // gives 137.
    if (notStarted)
        r.code = kToolNotStarted;
    else if (state == 1)
        r.code = kToolTimeout;
    else if (state == 2)
        r.code = kToolAborted;
    else
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

std::vector<TPgDumpEntry> ListPosix() {
    // Debian keeps one client per major version in /usr/lib/postgresql/<major>/bin.
    std::vector<TPgDumpEntry> list;
    // With an error code the iterator does not throw: a missing folder simply yields an empty
    // list.
    std::error_code ec;
    for (const auto& d : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        auto exe = d.path() / "bin" / "pg_dump";
        if (!std::filesystem::exists(exe, ec)) continue;
        uint32_t v = StrToVer(d.path().filename().wstring().c_str());
        if (v) list.push_back({exe.wstring(), v});
    }
    return list;
}
#endif

} // namespace

void SetToolRunner(TToolRunner runner) {
    std::lock_guard<std::mutex> g(SeamLock());
    Runner() = std::move(runner);
}

TToolResult RunToolCommand(const TToolCommand& cmd) {
    TToolRunner r;
    {
        // The copy lets the program run without the lock, so a long run does not block other users
        // of these slots and a runner may call back into them.
        std::lock_guard<std::mutex> g(SeamLock());
        r = Runner();
    }
    if (r) return r(cmd);
    return RunToolDefault(cmd);
}

TToolResult RunToolDefault(const TToolCommand& cmd) {
#ifndef _WIN32
    return RunPosix(cmd);
#else
    TToolResult none;
    none.err = L"No program runner is installed.";
    return none;
#endif
}

bool CmdInterpreterSafe(const std::wstring& arg) { return arg.find_first_of(L"\"%!\r\n") == std::wstring::npos; }

void SetPgDumpLister(TPgDumpLister lister) {
    std::lock_guard<std::mutex> g(SeamLock());
    Lister() = std::move(lister);
    // Only the flag is cleared; the old entries stay in place until the next PgDumpList call
    // replaces them.
    ListMade() = false;
}

// Entries with version 0 are dropped. Duplicates are removed before sorting, so the lister's order
// decides which path wins for a version.
void NormalisePgDumpList(std::vector<TPgDumpEntry>& list) {
    std::vector<TPgDumpEntry> out;
    for (auto& e : list) {
        if (e.version == 0) continue;
        bool dup = std::any_of(out.begin(), out.end(), [&](const TPgDumpEntry& o) { return o.version == e.version; });
        if (!dup) out.push_back(e);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const TPgDumpEntry& a, const TPgDumpEntry& b) { return a.version < b.version; });
    list = std::move(out);
}

const std::vector<TPgDumpEntry>& PgDumpList() {
    std::lock_guard<std::mutex> g(SeamLock());
    if (!ListMade()) {
        std::vector<TPgDumpEntry> l;
        // The lister runs with the lock held, so it must not call RunToolCommand, PgDumpList or a
        // setter here, which would wait for the same lock.
        if (Lister()) l = Lister()();
#ifndef _WIN32
        else
            l = ListPosix();
#endif
        NormalisePgDumpList(l);
        ListStore() = std::move(l);
        ListMade() = true;
    }
    return ListStore();
}

// Relies on the ascending order NormalisePgDumpList gives. With majors 14 and 16 listed, wanting
// 15 gives 16, and wanting 17 also gives 16 as the highest. version is overwritten with the one
// found, and left alone for an empty list.
bool FindPgDumpIn(const std::vector<TPgDumpEntry>& list, uint32_t& version, std::wstring& path) {
    if (list.empty()) return false;
    for (const auto& e : list)
        if (e.version >= version) {
            version = e.version;
            path = e.path;
            return true;
        }
    version = list.back().version;
    path = list.back().path;
    return true;
}

void SetToolLocator(TToolLocator locator) {
    std::lock_guard<std::mutex> g(SeamLock());
    Locator() = std::move(locator);
}

std::wstring LocateDdlTool(TDbType dbType) {
    if (dbType == dbPostgre || dbType == dbRedshift || dbType == dbGreenplum) {
        // Wanting version 0 matches the first entry, so this yields the lowest version installed.
        uint32_t v = 0;
        std::wstring p;
        return FindPgDumpIn(PgDumpList(), v, p) ? p : L"";
    }
    TToolLocator l;
    {
        std::lock_guard<std::mutex> g(SeamLock());
        l = Locator();
    }
    return l ? l(dbType) : L"";
}

std::wstring DdlToolFileName(TDbType dbType) {
#ifdef _WIN32
    const wchar_t* pg = L"pg_dump.exe";
    const wchar_t* db2 = L"db2look.exe";
    const wchar_t* ase = L"ddlgen.bat";
#else
    const wchar_t* pg = L"pg_dump";
    const wchar_t* db2 = L"db2look";
    const wchar_t* ase = L"ddlgen";
#endif
    switch (dbType) {
        case dbPostgre:
        case dbRedshift:
        case dbGreenplum:
            return pg;
        case dbDB2:
            return db2;
        case dbSybASE:
            return ase;
        case dbSqlServer:
            return L"Quorvane.DDL.dll";
        default:
            return L"";
    }
}

// Accepts both separators on every platform; a path that ends in one gives an empty name.
std::wstring FileNameOf(const std::wstring& path) {
    size_t p = path.find_last_of(L"\\/");
    return p == std::wstring::npos ? path : path.substr(p + 1);
}

namespace {
TDdlLoaderFactory& LoaderFactory() {
    static TDdlLoaderFactory f;
    return f;
}
} // namespace

void SetDdlLoaderFactory(TDdlLoaderFactory factory) {
    std::lock_guard<std::mutex> g(SeamLock());
    LoaderFactory() = std::move(factory);
}

std::unique_ptr<IDdlLoader> CreateDdlLoader(const std::wstring& libraryPath) {
    TDdlLoaderFactory f;
    {
        std::lock_guard<std::mutex> g(SeamLock());
        f = LoaderFactory();
    }
    // Without a factory the result is null, so callers must test it before use.
    return f ? f(libraryPath) : nullptr;
}

} // namespace qv

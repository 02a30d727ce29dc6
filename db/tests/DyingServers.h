// A throw-away PostgreSQL and MariaDB pair for the tests of servers dying mid-work: started by
// scripts/servers.sh in a build folder of its own, on two ports this program found free (below
// the system's range for outgoing connections, so no client socket takes one while a server is
// down), killed or stopped by the process ids it recorded. Natively only: the tests drive the
// servers' processes.
//
// A pair outlives a test program that dies before its suite's tear-down. The program that
// starts a pair records itself in owner.pid; the first start in another program stops a pair
// whose owner is gone, so a pair is never picked up half-dead (scripts/test.sh also stops every
// pair at the end of a run).
#pragma once
#ifndef _WIN32
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <thread>

#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {

struct TDyingPair {
    explicit TDyingPair(std::string folder) : root(std::move(folder)) {}
    std::string root; // the pair's build folder

    // The pair's port for the test server's port variable ("QV_PG_PORT" or "QV_MY_PORT"): chosen
    // once in this program, so a server started again after a kill listens where the
    // connections it reconnects go.
    int Port(const char* var) const {
        if (!pgPort_) {
            pgPort_ = FreePort(0);
            myPort_ = FreePort(pgPort_);
        }
        return std::string(var) == "QV_MY_PORT" ? myPort_ : pgPort_;
    }
    std::string Env() const {
        return "QV_BUILD_ROOT='" + root + "' QV_PG_PORT=" + std::to_string(Port("QV_PG_PORT")) +
               " QV_MY_PORT=" + std::to_string(Port("QV_MY_PORT"));
    }
    std::string StartLog() const { return root + "-start.log"; }
    // Starts what of the pair is not running (idempotent); why it failed is in StartLog().
    bool Start() const {
        if (!Port("QV_PG_PORT") || !Port("QV_MY_PORT")) {
            std::ofstream(StartLog()) << "no free port found for the pair\n";
            return false;
        }
        if (RecordedPid("owner") != ::getpid()) {
            if (!Alive(RecordedPid("owner"))) Stop();
            std::system(("mkdir -p '" + root + "/servers'").c_str());
            std::ofstream(root + "/servers/owner.pid") << ::getpid() << "\n";
        }
        const std::string cmd = Env() + " bash '" QV_SOURCE_DIR "/scripts/servers.sh' start >'" + StartLog() + "' 2>&1";
        return std::system(cmd.c_str()) == 0;
    }
    void Stop() const {
        std::system((Env() + " bash '" QV_SOURCE_DIR "/scripts/servers.sh' stop >/dev/null 2>&1").c_str());
    }
    pid_t RecordedPid(const char* which) const {
        std::ifstream in(root + "/servers/" + which + ".pid");
        long pid = 0;
        in >> pid;
        return pid_t(pid);
    }
    static bool Alive(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }
    // Every thread of pid in the stopped state ("T" in its /proc stat), within 5 s.
    static bool Stopped(pid_t pid) {
        using namespace std::chrono_literals;
        const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
        for (int i = 0; i < 500; ++i) {
            bool all = true;
            std::error_code ec;
            for (const auto& t : std::filesystem::directory_iterator(tasks, ec)) {
                std::ifstream in(t.path() / "stat");
                std::string line;
                std::getline(in, line);
                const size_t close = line.rfind(')');
                if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'T') all = false;
            }
            if (ec) return false;
            if (all) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // PostgreSQL ("pg") by an immediate shutdown (every backend quits at once, as in a crash);
    // MariaDB ("my") by SIGKILL. Waits until the process is gone.
    bool Kill(const char* which) const {
        using namespace std::chrono_literals;
        const pid_t pid = RecordedPid(which);
        if (pid <= 0) return false;
        ::kill(pid, std::string(which) == "pg" ? SIGQUIT : SIGKILL);
        for (int i = 0; i < 300 && Alive(pid); ++i) std::this_thread::sleep_for(50ms);
        return !Alive(pid);
    }

    // Stops (SIGSTOP) or lets go on (SIGCONT) the recorded server process and the extra ones
    // given (a PostgreSQL session's own backend): a server that no longer answers, its
    // connections open.
    bool Pause(const char* which, bool stop, std::initializer_list<pid_t> extra = {}) const {
        const pid_t pid = RecordedPid(which);
        if (pid <= 0) return false;
        bool ok = ::kill(pid, stop ? SIGSTOP : SIGCONT) == 0;
        for (pid_t p : extra) ok = ::kill(p, stop ? SIGSTOP : SIGCONT) == 0 && ok;
        if (!ok || !stop) return ok;
        // A stop signal takes effect when each of the process's threads is next scheduled: on a
        // busy machine a thread may still answer a statement sent right after it. Wait until
        // every thread is stopped.
        ok = Stopped(pid);
        for (pid_t p : extra) ok = Stopped(p) && ok;
        return ok;
    }

private:
    mutable int pgPort_ = 0, myPort_ = 0;

    // A port from 20000 to 31999 that nothing listens on or is connected from now (checked by
    // binding it) and is not notThis. The start is random, so programs started together seldom try
    // the same ports; one that loses the race finds the next free.
    static int FreePort(int notThis) {
        std::mt19937 pick(std::random_device{}() ^ unsigned(::getpid()));
        const int first = 20000 + int(pick() % 12000);
        for (int i = 0; i < 12000; ++i) {
            const int port = 20000 + (first - 20000 + i * 7) % 12000;
            if (port == notThis) continue;
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            if (fd < 0) return 0;
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(uint16_t(port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(fd);
            if (free) return port;
        }
        return 0;
    }
};

} // namespace qv
#endif

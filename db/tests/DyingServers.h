// A throw-away PostgreSQL and MariaDB pair for the tests of servers dying mid-work: started by
// scripts/servers.sh in a build folder of its own, on the test ports + an offset (clear of the
// ports of other work trees and of other suites' pairs), killed by the process ids it recorded.
// Natively only: the tests drive the servers' processes.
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
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace qv {

struct TDyingPair {
    std::string root; // the pair's build folder
    int offset = 100; // added to QV_PG_PORT / QV_MY_PORT

    // The pair's port for the test server's port variable; 0 when the variable is not set (the
    // offset alone would be a port below 1024, which PostgreSQL's own account may not bind).
    int Port(const char* var) const {
        const char* v = std::getenv(var);
        const int base = v ? std::atoi(v) : 0;
        return base > 0 ? base + offset : 0;
    }
    std::string Env() const {
        return "QV_BUILD_ROOT='" + root + "' QV_PG_PORT=" + std::to_string(Port("QV_PG_PORT")) +
               " QV_MY_PORT=" + std::to_string(Port("QV_MY_PORT"));
    }
    std::string StartLog() const { return root + "-start.log"; }
    // Starts what of the pair is not running (idempotent); why it failed is in StartLog().
    bool Start() const {
        if (!Port("QV_PG_PORT") || !Port("QV_MY_PORT")) {
            std::ofstream(StartLog()) << "QV_PG_PORT and QV_MY_PORT must be set: source build/servers/env.sh\n";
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
};

} // namespace qv
#endif

// Children of the test executable through posix_spawn of /proc/self/exe.
#ifndef _WIN32
#include "SpawnSelf.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qv {

std::vector<int> RunSelfChildren(int count, const std::string& gtestFilter, const std::string& role,
                                 const std::string& dir, int timeoutSec) {
    std::vector<pid_t> pids(count, -1);
    std::vector<int> codes(count, -1);
    std::string filter = "--gtest_filter=" + gtestFilter;
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "QV_CHILD_", 9) != 0) env.emplace_back(*e);
        env.push_back("QV_CHILD_ROLE=" + role);
        env.push_back("QV_CHILD_INDEX=" + std::to_string(i));
        env.push_back("QV_CHILD_DIR=" + dir);
        std::vector<char*> envp;
        for (auto& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string exe = "/proc/self/exe", disabled = "--gtest_also_run_disabled_tests";
        char* argv[] = {exe.data(), filter.data(), disabled.data(), nullptr};
        pid_t pid;
        if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) == 0) pids[i] = pid;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
    for (int i = 0; i < count; ++i) {
        if (pids[i] < 0) continue;
        for (;;) {
            int status = 0;
            pid_t r = ::waitpid(pids[i], &status, WNOHANG);
            if (r == pids[i]) {
                codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pids[i], SIGKILL);
                ::waitpid(pids[i], &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return codes;
}

void UseSystemSeamsInChild() {}

} // namespace qv

#endif

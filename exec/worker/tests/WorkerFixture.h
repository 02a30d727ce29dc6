// A fake target window on the far side of the system seams, a fake editor target and the
// replaceable runs of the worker, for the worker's tests and benches.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "exec/worker/TableShow.h"
#include "exec/worker/BgWorker.h"
#include "exec/worker/ExecProtocol.h"
#include "foundation/SysSeams.h"

namespace qv {

// One message the worker or Stop sent or posted to a window.
struct TSeenMsg {
    HWND wnd;
    unsigned msg;
    uintptr_t wPar;
    intptr_t lPar;
    bool posted;
};

// Records every message of the seams (thread-safe) and answers sent ones with 0.
class TFakeWindow {
public:
    TFakeWindow() : saved_(SysSeams()) {
        self_ = this;
        SysSeams().postMessage = [](HWND w, unsigned m, uintptr_t wp, intptr_t lp) {
            self_->Note({w, m, wp, lp, true});
            return true;
        };
        SysSeams().sendMessage = [](HWND w, unsigned m, uintptr_t wp, intptr_t lp) -> intptr_t {
            self_->Note({w, m, wp, lp, false});
            return 0;
        };
    }
    ~TFakeWindow() {
        SysSeams() = saved_;
        self_ = nullptr;
    }
    TFakeWindow(const TFakeWindow&) = delete;
    TFakeWindow& operator=(const TFakeWindow&) = delete;

    std::vector<TSeenMsg> Seen() {
        std::lock_guard<std::mutex> g(mx_);
        return seen_;
    }
    // The WM_COMMAND ids seen (their lParam in lPars), in order.
    std::vector<unsigned> Commands(std::vector<intptr_t>* lPars = nullptr) {
        std::vector<unsigned> ids;
        for (const TSeenMsg& m : Seen())
            if (m.msg == kWmCommand) {
                ids.push_back(unsigned(m.wPar));
                if (lPars) lPars->push_back(m.lPar);
            }
        return ids;
    }
    // Waits until a WM_COMMAND id arrives; its lParam.
    intptr_t WaitCommand(unsigned id, int ms = 5000) {
        std::unique_lock<std::mutex> g(mx_);
        intptr_t lp = -1;
        cv_.wait_for(g, std::chrono::milliseconds(ms), [&] {
            for (const TSeenMsg& m : seen_)
                if (m.msg == kWmCommand && m.wPar == id) {
                    lp = m.lPar;
                    return true;
                }
            return false;
        });
        return lp;
    }
    void Clear() {
        std::lock_guard<std::mutex> g(mx_);
        seen_.clear();
    }

private:
    void Note(const TSeenMsg& m) {
        {
            std::lock_guard<std::mutex> g(mx_);
            seen_.push_back(m);
        }
        cv_.notify_all();
    }
    static inline TFakeWindow* self_ = nullptr;
    TSysSeams saved_;
    std::mutex mx_;
    std::condition_variable cv_;
    std::vector<TSeenMsg> seen_;
};

// An editor target with a fixed range.
class TFakeTarget : public IWorkerTarget {
public:
    HWND wnd = reinterpret_cast<HWND>(uintptr_t(0x1234));
    std::wstring text = L"select 1";
    bool isSel = false;
    int firstLine = 0, flags = 0;
    int checksStarted = 0, plansStarted = 0, timerStarts = 0, timerKills = 0;
    HWND Wnd() override { return wnd; }
    int RunFlags() override { return flags; }
    std::wstring BatchDelim() override { return L"GO"; }
    TEditManager* CloneEdit() override { return nullptr; }
    int DbType() override { return 0; }
    void* Trm() override { return this; }
    bool JobRange(int, int& first, bool& sel, std::wstring* t) override {
        if (text.empty()) return false;
        first = firstLine;
        sel = isSel;
        if (t) *t = text;
        return true;
    }
    void JobStarting(bool check) override { ++(check ? checksStarted : plansStarted); }
    void PreviewTimer(bool start) override { ++(start ? timerStarts : timerKills); }
};

// The worker's runs replaced for a test; put back at the end.
class TWorkerRunsGuard {
public:
    TWorkerRunsGuard() : saved_(WorkerRuns()) {}
    ~TWorkerRunsGuard() { WorkerRuns() = saved_; }
    TWorkerRunsGuard(const TWorkerRunsGuard&) = delete;
    TWorkerRunsGuard& operator=(const TWorkerRunsGuard&) = delete;

private:
    TWorkerRuns saved_;
};

// A gate a fake run waits at until the test opens it (or the break flag is set).
class TGate {
public:
    void Open() {
        {
            std::lock_guard<std::mutex> g(mx_);
            open_ = true;
        }
        cv_.notify_all();
    }
    // Waits for Open or *pBreak; true when opened.
    bool Pass(std::atomic<bool>* pBreak, int ms = 10000) {
        entered = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        std::unique_lock<std::mutex> g(mx_);
        // The break flag is set without a notification: look again every few milliseconds.
        while (!open_ && !(pBreak && *pBreak) && std::chrono::steady_clock::now() < until)
            cv_.wait_for(g, std::chrono::milliseconds(2));
        return open_;
    }
    std::atomic<bool> entered{false};

private:
    std::mutex mx_;
    std::condition_variable cv_;
    bool open_ = false;
};

inline bool WaitFor(const std::function<bool()>& cond, int ms = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace qv

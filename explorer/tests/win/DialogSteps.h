// Drives a modal dialog from a timer inside its modal loop: steps run one after the other while
// the form that find gives shows; a step returns true when it is done. Re-entry (a step that
// pumps messages) waits for the step to end; a dialog still open after 30 s fails the test and
// is closed instead of hanging the run.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ui/vcl/win/Vcl.h"

namespace qv::dialogsteps {

struct TStepper {
    std::function<TCustomForm*()> find;
    std::vector<std::function<bool(TCustomForm*)>> steps;
    std::size_t at = 0;
    bool busy = false;
    ULONGLONG start = 0;
};
inline TStepper* gStepper = nullptr;

inline void CALLBACK StepTick(HWND, UINT, UINT_PTR, DWORD) {
    TStepper* s = gStepper;
    if (!s || s->busy || s->at >= s->steps.size()) return;
    TCustomForm* f = s->find();
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle())) return;
    s->busy = true;
    if (::GetTickCount64() - s->start > 30000) {
        ADD_FAILURE() << "the dialog was still open after 30 s at step " << s->at;
        s->at = s->steps.size();
        ::PostMessageW(f->Handle(), WM_CLOSE, 0, 0);
    } else if (s->steps[s->at](f)) {
        ++s->at;
    }
    s->busy = false;
}

struct TDrive {
    TStepper s;
    UINT_PTR timer;
    TDrive(std::function<TCustomForm*()> find, std::vector<std::function<bool(TCustomForm*)>> steps) {
        s.find = std::move(find);
        s.steps = std::move(steps);
        s.start = ::GetTickCount64();
        gStepper = &s;
        timer = ::SetTimer(nullptr, 0, 80, StepTick);
    }
    ~TDrive() {
        ::KillTimer(nullptr, timer);
        gStepper = nullptr;
    }
    TDrive(const TDrive&) = delete;
    TDrive& operator=(const TDrive&) = delete;
    bool Finished() const { return s.at == s.steps.size(); }
};

} // namespace qv::dialogsteps

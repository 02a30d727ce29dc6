// Renders the target options dialog on both pages (and with an editor it cannot read) to PNG
// files:  qv_targetform_render OUTDIR
#include <windows.h>

#include <memory>
#include <string>

#include "attach/win/TargetForm.h"
#include "tools/pngshot/PngShot.h"
#include "tools/targetform/TargetFormFixture.h"

namespace qv {

namespace {

void Pump() { PumpMessages(160); }

} // namespace

} // namespace qv

using namespace qv;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR cmd, int) {
    const std::wstring dir = cmd && *cmd ? cmd : L".";
    HWND host = ::CreateWindowExW(0, L"Edit", L"SQLQuery1.sql - Studio", WS_OVERLAPPEDWINDOW | ES_MULTILINE, 0, 0, 300,
                                  200, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    int failures = 0;
    {
        TTargetPref* pref = NewTargetFormFixture();
        TfmTarget* f = CreateTargetForm(pref, host);
        f->Show();
        ::SetForegroundWindow(f->Handle());
        Pump();
        failures += !SaveWindowPng(dir + L"\\targetform_options.png", f->Handle());
        f->pcMain->SetActivePage(f->tsAdvanced);
        Pump();
        failures += !SaveWindowPng(dir + L"\\targetform_advanced.png", f->Handle());
        delete f;
    }
    {
        HWND single = ::CreateWindowExW(0, L"Edit", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 40, nullptr, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
        TTargetPref* pref = NewTargetFormFixture();
        TfmTarget* f = CreateTargetForm(pref, single);
        f->Show();
        ::SetForegroundWindow(f->Handle());
        Pump();
        f->FormActivate(f);
        Pump();
        failures += !SaveWindowPng(dir + L"\\targetform_unsupported.png", f->Handle());
        delete f;
        ::DestroyWindow(single);
    }
    ::DestroyWindow(host);
    return failures;
}

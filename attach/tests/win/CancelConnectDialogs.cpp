// A target that cannot connect asks the connection dialog, as it does for a user. Nobody
// answers it in these tests: a dialog left open is cancelled, as a user would, so a test that
// expects a failed connection goes on and finds it failed. Each cancel is counted in the log.
#include "attach/tests/win/CancelConnectDialogs.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "foundation/LogUnit.h"
#include "ui/dbforms/win/ConnectForm.h"

namespace qv {
namespace {

int answeredByTheTest = 0;

void CALLBACK CancelOpenConnectDialog(HWND, UINT, UINT_PTR, DWORD) {
    if (answeredByTheTest > 0) return;
    if (TfmConnect* dialog = OpenConnectDialog()) {
        LogWrite(L"test: the connection dialog nobody answers is cancelled");
        dialog->Close();
    }
}

class TCancelConnectDialogs : public ::testing::Environment {
public:
    void SetUp() override { timer_ = ::SetTimer(nullptr, 0, 250, &CancelOpenConnectDialog); }
    void TearDown() override {
        if (timer_) ::KillTimer(nullptr, timer_);
    }

private:
    UINT_PTR timer_ = 0;
};

[[maybe_unused]] ::testing::Environment* const kCancelConnectDialogs =
    ::testing::AddGlobalTestEnvironment(new TCancelConnectDialogs);

} // namespace

TTestAnswersConnectDialog::TTestAnswersConnectDialog() { ++answeredByTheTest; }
TTestAnswersConnectDialog::~TTestAnswersConnectDialog() { --answeredByTheTest; }
} // namespace qv

// A connection dialog nobody answers is cancelled for the tests of this program (see the .cpp).
#pragma once

namespace qv {

// While one lives, the test answers the connection dialog itself: the canceller leaves it be, so
// the test's own answer is the one the dialog gets, however late its timer comes.
class TTestAnswersConnectDialog {
public:
    TTestAnswersConnectDialog();
    ~TTestAnswersConnectDialog();
    TTestAnswersConnectDialog(const TTestAnswersConnectDialog&) = delete;
    TTestAnswersConnectDialog& operator=(const TTestAnswersConnectDialog&) = delete;
};

} // namespace qv

// The options dialog as features below it reach it: the options module installs it at its start
// (options/win/OptionsModule), so a window of a lower floor (the source-control schedule dialog's
// connections "...") opens a page of the dialog without knowing the floor it lives on.
#pragma once

namespace qv {

// The mode of the dialog's "DB Connections" page (PrefsShow's mode 7).
constexpr int kOptionsDbConnections = 7;

class IOptionsDialog {
public:
    virtual ~IOptionsDialog() = default;
    // Shows the dialog modally on the page of the mode (kOptionsDbConnections ...); what the
    // user confirmed with OK is in the options file when it returns. False: the dialog could
    // not open in that mode.
    virtual bool ShowOptions(int mode) = 0;
};

// The installed dialog; nullptr while none is (a process without the options module, a test).
IOptionsDialog* OptionsDialog();
// Installs one (nullptr removes it); the caller keeps it alive while it is installed.
void SetOptionsDialog(IOptionsDialog* dialog);

} // namespace qv

// The options dialog's module: the command "Options..." of the product menu opens the options
// dialog (PrefsShow, mode 8: the target's options), modal in the host program; and the dialog
// as lower floors reach it (module/OptionsDialog.h), installed while the module runs.
#include "foundation/CommandTable.h"
#include "foundation/prefs/TargetPref.h"
#include "module/Module.h"
#include "module/OptionsDialog.h"
#include "options/win/PrefsForm.h"

namespace qv {

namespace {

intptr_t RunOptions(const TCmdCall& call) {
    // The options of a target: without one (no attached editor) there is nothing to open on.
    if (!call.host.Pref()) return 0;
    TPrefsShowArgs a;
    a.mode = pmTarget;
    a.targetCaption = call.host.Pref()->Caption();
    return PrefsShow(a) ? 1 : 0;
}

static_assert(pmDbOptions == kOptionsDbConnections);

class TOptionsDialog : public IOptionsDialog {
public:
    bool ShowOptions(int mode) override {
        TPrefsShowArgs a;
        a.mode = mode;
        return PrefsShow(a);
    }
};
TOptionsDialog gDialog;

const TCmdRow kRows[] = {
    {cmdOptions, cmdOptions, L"options dialog", 0, nullptr, nullptr, RunOptions},
};

} // namespace

extern const TModule OptionsModule;
const TModule OptionsModule{.name = L"options dialog",
                            .rows = kRows,
                            .start = [](const TModuleEnv&) { SetOptionsDialog(&gDialog); },
                            .stop = [] { SetOptionsDialog(nullptr); }};

} // namespace qv

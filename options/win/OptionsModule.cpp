// The options dialog's module: the command "Options..." of the product menu opens the options
// dialog (PrefsShow, mode 8: the target's options), modal in the host program.
#include "foundation/CommandTable.h"
#include "foundation/prefs/TargetPref.h"
#include "module/Module.h"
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

const TCmdRow kRows[] = {
    {cmdOptions, cmdOptions, L"options dialog", 0, nullptr, nullptr, RunOptions},
};

} // namespace

extern const TModule OptionsModule;
const TModule OptionsModule{.name = L"options dialog", .rows = kRows};

} // namespace qv

// The options dialog's mode 7: the "DB Connections" page of the DB Options sheet on its own,
// for the windows that let the user edit the stored connections and then read them back.
#include "options/win/PrefsForm.h"

#include "ui/vcl/win/StdCtrls.h"

namespace qv {

void TfmPrefs::ShowConnsOnly() {
    SetCurTab(pgConns);
    // Every tab hidden: the editing panel covers the tab strip too.
    const int bottom = TabPanel->Top() + TabPanel->Height();
    TabPanel->SetBounds(TabPanel->Left(), 0, TabPanel->Width(), bottom);
    // No category bar (TabCategSetSel shows none in this mode): the list stands at its top.
    SetCaption(L"Quorvane - DB Connections");
}

} // namespace qv

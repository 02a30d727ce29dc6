// What other parts of the product ask of a target window by private message: go to a task
// list item, the properties of the target's connection, and whether the target may close.
#include <windows.h>

#include <algorithm>

#include "assist/cache/AssistUnit.h"
#include "attach/win/TargetManager.h"
#include "edit/EditCtrl.h"
#include "assist/EditUnit.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/MySysUtils.h"
#include "foundation/LogUnit.h"
#include "foundation/prefs/ConnectPref.h"
#include "options/ConnSettings.h"
#include "options/win/PrefsForm.h"
#include "ui/vcl/win/Dialogs.h"

namespace qv {

bool TTargetManager::SentFromOwnThread(UINT msg) const {
    // ISMEX_NOSEND: posted, or sent by this thread. A send of another thread or process is not
    // the product's editor, which talks to its memos on their own thread.
    if ((::InSendMessageEx(nullptr) & (ISMEX_SEND | ISMEX_NOTIFY | ISMEX_CALLBACK)) == 0) return true;
    wchar_t buf[96];
    swprintf(buf, 96, L"message 0x%04X ignored: sent from another thread or process", msg);
    TraceTitled(L"Target", buf);
    return false;
}

void TTargetManager::GoToTask(int line, int column) {
    if (!edit || !edit->ec) return;
    TEditCtrl& ec = *edit->ec;
    // The markers are read again from the whole text: the task list's scanner saw the file as it
    // is now, the editor may still show the markers of an older text.
    DoCmd(cmdClearBookmarks, 0);
    SynArr().clear();
    ScanBookmarks(ec.GetText(), 0, false);
    ResetSynArr(true, !SynArr().empty());
    if (line < 0) return;
    // The item's position comes from a scan of the file: the text may have changed since.
    const int last = std::max(0, ec.GetLineCount() - 1);
    line = std::min(line, last);
    column = std::clamp(column, 0, ec.GetLineLen(line));
    ec.ScrollCenterLine(line, false);
    ec.SetCurSel(ec.GetLinePos(line) + column, line);
}

void TTargetManager::ConnProps(bool colour) {
    TAssistManager* am = AssistMng();
    TConnectPref* conn = am ? am->connPref : nullptr;
    if (!conn) return;
    if (conn->isTemporary) {
        ShowWarning(std::wstring(L"Cannot change ") + (colour ? L"colour of " : L"") +
                    L"temporary connection.\r\nUse Quorvane Options dialog.");
        return;
    }
    if (!colour) {
        // The options dialog opens at the stored connection of this name, beside the editor;
        // once it wrote the file, this target's connection takes what was saved.
        preferConnName = true;
        TPrefsShowArgs a;
        a.mode = pmConnection;
        a.connCaption = conn->Caption();
        const HWND self = wnd;
        a.connApplied = [self](TPrefsRoot&, const TConnectPref& saved) {
            TTargetManager* t = TTargetManager::Get(self);
            TAssistManager* m = t ? t->AssistMng() : nullptr;
            if (m && m->connPref && EqualText(m->connPref->Caption(), saved.Caption()))
                TConnSettings::TakeFields(*m->connPref, saved);
        };
        if (!PrefsShow(a)) Trace(L"ConnProps: the connection settings of " + conn->Caption() + L" did not open", 1);
        return;
    }
    TColorDialog dlg(nullptr);
    dlg.FColor = static_cast<TColor>(conn->hiliColor);
    if (!dlg.Execute()) return;
    conn->hiliColor = static_cast<int32_t>(dlg.FColor);
    if (!conn->PrefSaveConnect(0)) Trace(L"ConnProps: the colour of " + conn->Caption() + L" was not saved", 1);
}

LRESULT TTargetManager::CanClose() {
    // Tool windows working for this editor (the refactoring wizard, the references window) know
    // it by its window; those working on its connection by the completion manager.
    LRESULT busy = NotifyWnds(1, wnd);
    if (TAssistManager* am = AssistMng()) busy |= NotifyWnds(2, am);
    return busy;
}

} // namespace qv

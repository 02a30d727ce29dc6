// The document manager's module: "Compare Script Revisions..." for the editor's document (the
// editor beside its saved file and revisions, each side picked from them), "Tab Manager..." and
// "Recent Documents...", and the start-up and unload of the process's manager.
#include <windows.h>

#include "attach/win/FileOpenHooks.h"
#include "attach/win/TargetManager.h"
#include "docmng/Revisions.h"
#include "attach/win/TargetList.h"
#include "docmng/win/DocManagerWin.h"
#include "docmng/win/FileDrop.h"
#include "docmng/win/PgaDocuments.h"
#include "docmng/win/RecentDocsPane.h"
#include "docmng/win/TabManagerPane.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/prefs/CmdFacts.h"
#include "module/Module.h"
#include "module/TextCompare.h"

namespace qv {

extern const TModule DocManagerModule;

namespace {

int StateRevisions(const TCmdStateInput& in, uint32_t) { return TCmdFacts::Dis(TCmdFacts(in).S || !in.hasSrcFile); }
int StateDocManager(const TCmdStateInput& in, uint32_t) {
    return TCmdFacts::Dis(TCmdFacts(in).S || !in.docManagerActive);
}

// The panes need the process's manager; without one the command is not available.
intptr_t RunTabManager(const TCmdCall& c) {
    if (!DocManager()) return c.NotAvailable(c.row.owner);
    ShowTabManager(reinterpret_cast<HWND>(c.host.Window()));
    return 1;
}

intptr_t RunRecentDocuments(const TCmdCall& c) {
    if (!DocManager()) return c.NotAvailable(c.row.owner);
    ShowRecentDocs(TTargetManager::Get(HWND(c.host.Window())));
    return 1;
}

intptr_t RunCompareRevisions(const TCmdCall& c) {
    TTargetManager* trm = TTargetManager::Get(HWND(c.host.Window()));
    if (!trm || trm->srcFileName.empty()) return c.NotAvailable(c.row.owner);
    ShowFileHistory(HWND(c.host.Window()), trm->srcFileName);
    return 1;
}

// The targets' file opening through the manager: the host opens the file and shows it.
bool OpenInDocManager(const std::wstring& fileName) {
    TDocumentManager* m = DocManager();
    if (!m) return false;
    try {
        if (TDocItemPtr d = m->Host().Open(fileName)) d->Activate();
    } catch (...) {
        ReportCaught(L"Open " + fileName);
    }
    return true;
}

bool NewInDocManager(const std::wstring& text, const std::wstring& name) {
    TDocumentManager* m = DocManager();
    if (!m) return false;
    try {
        TDocItemPtr d = m->Host().New();
        if (!d) return false;
        d->SetText(text);
        d->Activate();
        if (!name.empty()) d->SetName(name);
        return true;
    } catch (...) {
        ReportCaught(L"New document");
        return true;
    }
}

const TCmdRow kRows[] = {
    {cmdCompareRevisions, cmdCompareRevisions, L"script revisions", 0, StateRevisions, nullptr, RunCompareRevisions},
    {cmdTabManager, cmdTabManager, L"tab manager pane", 0, StateDocManager, nullptr, RunTabManager},
    {cmdRecentDocuments, cmdRecentDocuments, L"recent documents", 0, StateDocManager, nullptr, RunRecentDocuments},
};

} // namespace

void ShowFileHistory(HWND editorWnd, const std::wstring& fileName) {
    TDocFileInfo info(fileName);
    info.FindRevisions(GetHistoryDir());
    std::vector<std::wstring> lines = ScriptRevisionLines(info);
    if (lines.empty() || !TextCompare()) {
        ShowInfo(L"File " + DocNamePart(fileName) + L" does not have history.");
        return;
    }
    TextCompare()->ShowScriptRevisions(reinterpret_cast<uintptr_t>(editorWnd), std::move(lines));
}

const TModule DocManagerModule{.name = L"document manager",
                               .rows = kRows,
                               .start =
                                   [](const TModuleEnv&) {
                                       FirstTargetHook = &AttachHostDocManager;
                                       DocOpenFileHook = &OpenInDocManager;
                                       DocNewFileHook = &NewInDocManager;
                                       FileDropHook = &DropFileOnWindow;
                                   },
                               .stop =
                                   [] {
                                       FirstTargetHook = nullptr;
                                       DocOpenFileHook = nullptr;
                                       DocNewFileHook = nullptr;
                                       FileDropHook = nullptr;
                                       FreeDocumentManager();
                                       FreeHostDocAdapters();
                                   }};

} // namespace qv

// The process's document manager on Windows (docmng/win/DocManagerEntry.cpp): made through the
// export DocumentManagerEntry for the host's document list, freed by its kind 3 or at unload.
#pragma once
#include <windows.h>
#include <unknwn.h>

#include <memory>
#include <string>

#include "attach/win/TargetManager.h"
#include "docmng/DocManager.h"
#include "docmng/win/DocumentsIntf.h"

namespace qv {

class TTargetPref;

// The manager of this process, nullptr when none.
TDocumentManager* DocManager();
// The user's history folder: application data + "Quorvane\History\".
std::wstring GetHistoryDir();
// What the manager is given on Windows: its files, this process, its clock and its question.
TDocManagerEnv WindowsDocEnv();
// Running processes whose executable has exeName's name part, this one included.
int CountProcesses(const std::wstring& exeName);
// A command-line parameter of this process names an existing file.
bool HasFileArgument();
// Makes the manager for docsObj (IqvDocuments) when the governing target options (pref, or the
// first target's, or the first matching host options) have it on.
bool CreateDocumentManager(IUnknown* docsObj, TTargetPref* pref);
void FreeDocumentManager();
// Makes the process's manager over a host's document list of another kind (a host adapter's
// own, or a test's); false when there is one already.
bool CreateDocumentManagerFor(std::unique_ptr<IDocHost> host, const TDocManagerOptions& options, TDocManagerEnv env);
// The attached editor behind one of the manager's tabs; nullptr when it is none of ours.
TTargetManager* TargetOfTab(IDocTab* tab);
// The panes docked beside the target's editor, as a tab's state keeps them (dockTools: 1 code
// structure, 2 bird's view, 4 reference contents, 8 database explorer; bottomTools 16 task list;
// the explorer's option bits and the code structure's hidden kinds and filter), and the same
// panes opened again through the target's commands with those states.
void ReadTabTools(TTargetManager& t, TTabState& s);
void ApplyTabTools(TTargetManager& t, const TTabState& s);
// A host document's save reported by its adapter (a never-saved document's revisions and index
// element follow it to its file).
void DocumentSavedCom(IqvDocument* doc);
// The start-up restore of tabs (another process of the same host: none), for adapters that
// start it themselves once the host is ready.
void RestoreDocumentTabs();
// "Compare Script Revisions...": the editor (none: 0) beside the document's saved file and
// revisions, each side picked from them; an information box when it has none.
void ShowFileHistory(HWND editorWnd, const std::wstring& fileName);
// The export's work: kind and arg as TDocManagerKind says; 1 only when a close was refused.
int DocManagerEntryRun(int kind, INT_PTR arg);

} // namespace qv

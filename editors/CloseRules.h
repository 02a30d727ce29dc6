// Whether the tabbed editor may close, and Close All, as rules over the documents reached
// through TCloseHost (the main window implements it; the tests a table of documents).
// Unlike a plain "ask, save, allow": a document that is still modified after its save (the
// dialog cancelled, a read-only file kept, a failed write) refuses the close, so no unsaved
// work is lost.
#pragma once
#include "foundation/prefs/PrefTypes.h"

namespace qv {

enum TAskAnswer { aaYes, aaNo, aaCancel, aaYesToAll, aaNoToAll };

class TCloseHost {
public:
    virtual ~TCloseHost() = default;
    virtual int Count() = 0; // documents in document order, from 0
    virtual bool Modified(int i) = 0;
    virtual TExecState ExecState(int i) = 0;
    // "There is executing SQL script in document ... Do you want to cancel it?": Yes, No, Cancel.
    virtual TAskAnswer AskCancelExec(int i) = 0;
    virtual void CancelExec(int i) = 0;
    // The document manager saves its documents; true refuses the close.
    virtual bool DocManagerRefuses() = 0;
    // "Save changes to NAME?" (several: with Yes to All and No to All).
    virtual TAskAnswer AskSave(int i, bool several) = 0;
    virtual void Save(int i) = 0;
    virtual void Close(int i) = 0; // Close All only: the document's own window closes
};

// The main window's close query: true when it may close.
bool EditorCloseQuery(TCloseHost& host);
// Close All, from the last document to the first; false when a Cancel stopped it.
bool CloseAllDocuments(TCloseHost& host);

} // namespace qv

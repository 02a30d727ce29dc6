// The context search's module: "Context Search" (the pane in Auto mode, searching the selection or
// the word at the caret), "Context Search Pane" (the words around the caret, Auto off) and "Update
// Code Repository" on an attached editor, through the editor's context search pane (made when
// missing). The pane may outlive a call: it reaches its target again through the editor's window.
#pragma once
#include "module/Module.h"

namespace qv {

class TfrmContextSearch;

extern const TModule ContextSearchModule;

// The pane's search of the words at the caret of host's editor: explicit (command 61067) collects
// the words around it; Auto mode (command 61064, and after a click or a caret key while "Auto" is
// checked) the selection or the word at the caret, reading only those lines.
void ContextSearchAtHostCaret(TCmdHost& host, TfrmContextSearch& form, bool explicitMode);

} // namespace qv

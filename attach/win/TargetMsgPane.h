// The Messages panes of the execution subsystem mark the lines of their rows in the editor of
// the target they dock at: the pane knows only the editor window, the target list its editor.
// The same install gives the data panes the user's custom commands and the connection string
// of the target they dock at.
#pragma once

namespace qv {

void InstallMsgPaneHighlighter();

} // namespace qv

// The Messages pane that the results grid's saves report into (see SaveMessagesSink).
#pragma once

namespace qv {

// Fills the grid's save-messages sink with the "Messages" pane; part of InstallExecDisplayWin.
void InstallSaveMessagesPane();

} // namespace qv

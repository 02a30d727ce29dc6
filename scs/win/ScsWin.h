// The Windows side of source control: the hidden synchronisation window on the windows' thread
// (through which workers run what must run there), the workspace change notification, hidden
// files, the registry and shell folders where the clients are installed, the credential store,
// the user's date formats, coloured console lines, and the tool runner of the console-process
// runner. InstallScsWin binds the windows' thread to the calling thread.
#pragma once

namespace qv {

// Installs the Windows services (once; again from another thread moves the synchronisation
// window to that thread).
void InstallScsWin();
// Frees the synchronisation window (the library's end).
void FreeScsWin();
// The windows layer InstallScsWin installs (the product's windows of source control).
class IScsUi;
IScsUi& ScsWinUi();

} // namespace qv

// The thread message hook of the targets: it sees every key-down taken from the queue before
// the host translates it, feeds the key-hook targets, drives an open completion list and
// routes keys to the product's own panes and forms inside the host.
#pragma once
#include <windows.h>

namespace qv {

// Installs the hook on the calling thread once per process; later calls do nothing.
void InstallTargetHook();
void RemoveTargetHook();
bool TargetHookInstalled();
// The hook procedure (tests call it with a message of their own).
LRESULT CALLBACK TargetGetMsgProc(int code, WPARAM wParam, LPARAM lParam);
// Set when a WPF editor target is attached: keys also go to product forms.
extern bool WpfHostPresent;

} // namespace qv

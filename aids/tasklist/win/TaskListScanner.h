// The task scanner of the scanner program: the commands of the export UpdateTaskList (scan,
// register and unregister panes, clear, stop, end), the scanner thread that runs the passes
// over the configured folders, woken by folder change notifications and scan requests, and
// the status texts it sends to the registered panes.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// The commands of UpdateTaskList: 0 scan (argument: bit 1 files, bit 2 objects), 1 register
// the pane window in argument, 2 unregister it (the last one gone ends the program), 3 clear
// the store (then scan argument when > 0), -2 stop the thread, -1 stop and end the program,
// -3 end the program only when no pane is registered (the thread's own quit request).
void TaskListCommand(intptr_t command, intptr_t argument);

// What ends the program (portable default: PostQuitMessage(0) on the calling thread).
using TScannerExit = void (*)();
void SetScannerExit(TScannerExit exitProc);

// The registered panes, in registration order (a window may be there twice).
std::vector<HWND> TaskListClients();
// A scanner thread exists and runs.
bool TaskScannerRunning();
// The folder of the store and indexes for this process's scanner (tests point it elsewhere).
void SetTaskScannerDir(const std::wstring& dir);

class ITaskCatalogue;
// Where the database pass finds a scan entry's connection by its name (called on the scanner
// thread; nullptr: no such connection). None set: entries are skipped as unknown connections.
void SetTaskScannerConnections(std::function<std::unique_ptr<ITaskCatalogue>(const std::wstring&)> conns);

// Sends text to every registered pane and waits for each (at most 5 s a hung one).
void NotifyScanClients(const std::wstring& text);

// IsScannerBusy: a pass runs somewhere (the scanner mutex is held).
bool IsScannerBusy();

} // namespace qv

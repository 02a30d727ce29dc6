// The grid's copy section on Windows: the clipboard with its marker format, the Save As
// dialog (replaceable for tests) and the installer that links copy, files, statistics and
// search into the grid (TablePanSections).
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

// The copied text and its marker (1 when the text's first line holds the column names) under
// "Quorvane table values" (db/win/TableClipboard) in one opening; false when refused.
bool PutTableValuesOnClipboard(const std::wstring& text, std::uint8_t marker);
// The marker on the clipboard now; -1 when there is none.
int TableValuesMarkerOnClipboard();

// The save dialog of Save As: filter, default extension and proposed name; the chosen file or
// "" for none. Tests replace it; an empty proc restores the dialog.
using TSaveFileChooser =
    std::function<std::wstring(const std::wstring& filter, const std::wstring& defExt, const std::wstring& proposal)>;
void SetSaveFileChooser(TSaveFileChooser chooser);

// Fills the copy section of TablePanSections: copy, data files, Save As, statistics and the
// process-wide search object. Called at load (and by tests), more than once harmlessly.
void InstallTablePanCopy();

} // namespace qv

// The settings the "Tasks and Reminders Options" dialog edits, read from and written to the
// store's settings section, with the checks the dialog makes before it closes with OK and the
// change bits that tell the scanner what to rescan.
#pragma once
#include <string>
#include <vector>

#include "aids/tasklist/TaskStore.h"

namespace qv {

struct TTaskListOptions {
    bool autoUpdate = false, subfolders = false, sysObjects = kTaskScanSysObjects;
    std::wstring filter = L"*.sql;*.txt", fileDelay = std::to_wstring(kTaskFileDelay),
                 dbDelay = std::to_wstring(kTaskObjectDelay);
    std::vector<std::wstring> folders, entries;
    unsigned changeFlag = 0; // 1 the file settings changed, 2 the database settings

    // What the store holds (an unreadable store leaves the defaults); throws nothing.
    void Load(const std::wstring& dir);
    // Writes the settings section; throws ETaskStore when the store cannot be written.
    void Save(const std::wstring& dir) const;
    // The first delay that is no integer of 0 or more: 1 the file delay, 2 the database
    // delay, 0 none.
    int InvalidDelay() const;
    // The number of parts of a scan entry ("c"."Database"."dbo" has 3), for its image.
    static int EntryParts(const std::wstring& entry);
};

} // namespace qv

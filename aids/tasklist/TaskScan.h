// One scan pass of the task scanner over the configured folders: the settings read from the
// store, the folders walked, new and changed files parsed, the file index kept, and the store
// elements of files that vanished or no longer hold tasks removed. No threads and no windows:
// the scanner thread (win/TaskListScanner) runs it and answers the stop question.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "aids/tasklist/TaskParser.h"
#include "aids/tasklist/TaskStore.h"
#include "foundation/prefs/MyMask.h"

namespace qv {

#ifdef _WIN32
constexpr wchar_t kTaskPathSep = L'\\';
#else
constexpr wchar_t kTaskPathSep = L'/';
#endif

// One entry of a folder: its name, whether it is a folder, hidden, and its last-write time
// (local) as "yyyyMMdd HHmmss".
struct TTaskDirEntry {
    std::wstring name, stamp;
    bool folder = false, hidden = false;
};
// Every entry of folder (ending in the separator) but "." and ".."; false when it cannot be
// listed. Windows: hidden by attribute; elsewhere: names beginning with a dot.
bool ListTaskFolder(const std::wstring& folder, std::vector<TTaskDirEntry>& out);

// A sorted, case-insensitive list of store paths: what a pass has not confirmed is stale.
class TKnownPaths {
public:
    void Add(const std::wstring& path);
    void Confirm(const std::wstring& path);
    bool Has(const std::wstring& path) const;
    bool Empty() const { return list_.empty(); }

private:
    std::vector<std::wstring> list_;
};

// The pass data: the store's settings with their defaults, and the paths the store holds.
struct TScanSettings {
    bool subfolders = false, sysObjects = kTaskScanSysObjects;
    int fileDelay = kTaskFileDelay, objDelay = kTaskObjectDelay; // seconds
    std::unique_ptr<TMyMasks> masks;                             // none: every file
    std::vector<std::wstring> folders;                           // in settings order, only those that exist
    struct TEntry {
        std::wstring text;
        bool handled = false;
    };
    std::vector<TEntry> entries;
    TKnownPaths knownFiles, knownObjects;
};
// Reads the settings (a malformed value ends the reading: what was read applies) and the known
// paths. Throws ETaskStore when the store cannot be opened.
void ReadScanSettings(TScanSettings& s, const std::wstring& dir);

// Deletes the elements of section whose path is still in known; saves when one went. Failures
// after the open are swallowed; an unopenable store throws ETaskStore.
void RemoveStaleElements(const char* section, const TKnownPaths& known, const std::wstring& dir);

// Status texts for the registered panes ("Scanning folder …", "Scanning file …").
using TScanNotify = std::function<void(const std::wstring&)>;

// The file pass. Run: every folder in order; a folder that fails (it or one of its files cannot
// be read) aborts the pass but the next folder is still scanned; a stop ends it at once. When
// not aborted the unseen index lines and the stale store elements go. False when aborted.
class TTaskFilePass {
public:
    TTaskFilePass(TScanSettings& s, TFileIndex& idx, const std::wstring& dir, TScanNotify notify, TStopAsk stopped)
        : s_(s), idx_(idx), dir_(dir), notify_(std::move(notify)), stopped_(std::move(stopped)) {}
    bool Run();
    bool IndexModified() const { return modified_; }
    int Parsed() const { return parsed_; }

private:
    void ScanFolder(std::wstring folder);
    bool Stopped() const { return stopped_ && stopped_(); }
    TScanSettings& s_;
    TFileIndex& idx_;
    const std::wstring& dir_;
    TScanNotify notify_;
    TStopAsk stopped_;
    bool modified_ = false;
    int parsed_ = 0;
};

} // namespace qv

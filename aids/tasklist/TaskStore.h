// The task list's store: one XML file per user ("Quorvane.tl") that the scanner process writes
// and every host's task-list pane reads, each access under one lock shared by all processes of
// the user; beside it the scanner's two sorted scan indexes ("Quorvane.sfl", "Quorvane.sol").
#pragma once
#include <pugixml.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace qv {

// A store that cannot be read or written; the message says which file and why.
class ETaskStore : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The user-wide lock of one name ("qv.tasklist.data"): a named mutex on Windows, a locked file
// in dir elsewhere. Blocks until held; two threads of one process exclude each other as two
// processes do. Released on destruction.
class TTaskLock {
public:
    TTaskLock(const wchar_t* name, const std::wstring& dir);
    ~TTaskLock();
    TTaskLock(const TTaskLock&) = delete;
    TTaskLock& operator=(const TTaskLock&) = delete;

private:
    void* handle_ = nullptr;
};

constexpr const wchar_t* kTaskStoreLock = L"qv.tasklist.data";
constexpr const wchar_t* kTaskStoreFile = L"Quorvane.tl";
constexpr const wchar_t* kFileIndexFile = L"Quorvane.sfl";
constexpr const wchar_t* kObjIndexFile = L"Quorvane.sol";

// What the settings section means where it says nothing: the scanner reads these and the
// options dialog shows them, so an OK that changes nothing leaves the scans as they were.
constexpr int kTaskFileDelay = 0, kTaskObjectDelay = 30; // seconds between two scans
constexpr bool kTaskScanSysObjects = true;

// The folder of the store and the indexes (the per-user version folder), ending in a separator.
std::wstring TaskDir();

// One open of the store, holding the lock from construction to destruction (the close). Read
// mode never creates nodes and never writes; write mode creates missing sections on access and
// Save writes the whole file in one replace (readers see the old or the new file).
class TTaskStore {
public:
    enum TMode { tmRead, tmWrite };
    // Throws ETaskStore (lock released) when the file exists but cannot be read. One that reads
    // but is no task list (cut, zeroed, another document) is kept aside as ".bad", the user told
    // once (DamagedFile.h), and the store opens empty: the next save starts it again.
    TTaskStore(TMode mode, const std::wstring& dir = TaskDir());
    TTaskStore(const TTaskStore&) = delete;
    TTaskStore& operator=(const TTaskStore&) = delete;

    pugi::xml_node Root() const { return root_; }
    // "settings", "files" or "objects": read mode gives an empty node when missing.
    pugi::xml_node Section(const char* name);
    // Throws ETaskStore when the file cannot be written; the old file stays then.
    void Save();
    const std::wstring& FileName() const { return file_; }
    TMode Mode() const { return mode_; }

private:
    TTaskLock lock_;
    TMode mode_;
    std::wstring file_;
    pugi::xml_document doc_;
    pugi::xml_node root_;
};

// Removes every child of the top-level section; nothing when it is missing.
void ClearTaskSection(TTaskStore& store, const char* section);
// Deletes a file of dir when it exists.
void DeleteUserVerFile(const std::wstring& dir, const wchar_t* name);
// Empties files and objects (settings stay), deletes both indexes and saves: the next scan
// parses every source again.
void ClearTaskStore(const std::wstring& dir = TaskDir());

// UTF-8 of the document and back.
std::wstring XmlText(const char* s);
std::string XmlUtf8(const std::wstring& s);
inline std::wstring AttrText(const pugi::xml_node& n, const char* name) { return XmlText(n.attribute(name).value()); }

// A scan index: lines "key TAB time [TAB status]", kept sorted by the key alone (ignoring
// case; "c:\a.sql" before "c:\a.sqlx"), with a seen-in-this-pass mark per line that lives only
// in memory. Lookups take the key alone or a whole line.
class TFileIndex {
public:
    struct TLine {
        std::wstring text;
        bool seen = false;
    };
    // < 0, 0, > 0 by the part before the first TAB.
    static int CompareKeys(std::wstring_view a, std::wstring_view b) noexcept;
    // Index of the line with this key, -1 when none.
    int Find(std::wstring_view key) const;
    // Inserts in order (the caller deleted an older line of the key first); returns its index.
    int Add(const std::wstring& line, bool seen);
    void Delete(int i) { lines_.erase(lines_.begin() + i); }
    // Deletes every line not marked seen; true when one went.
    bool DeleteUnseen();
    void ClearSeen();
    int Count() const { return int(lines_.size()); }
    TLine& operator[](int i) { return lines_[size_t(i)]; }
    const TLine& operator[](int i) const { return lines_[size_t(i)]; }
    // Replaces the list with the file's lines, sorted; false when the file is missing.
    bool Load(const std::wstring& file);
    // Throws ETaskStore when it cannot be written.
    void Save(const std::wstring& file) const;

private:
    std::vector<TLine> lines_;
};

} // namespace qv

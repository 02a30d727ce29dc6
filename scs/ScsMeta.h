// The workspace metadata: for every object file of a type folder, the database object's change
// date, the file's date and the digest of the text as they were when the file was last written
// from or to the database; and the record of the connections that updated the workspace. The
// files live in the hidden folder ".qvmd" directly inside the workspace, one per folder, named
// by the MD5 of the folder's path.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/MyFileIO.h"

namespace qv {

// One open metadata file; the same file is the same object in the whole process. Written whole
// (UTF-16 little-endian with its byte-order mark, CR LF, hidden) when the last reference goes
// and something changed; then onWritten runs (the project records its connection).
class TSCSMetaData {
public:
    TSCSMetaData(std::wstring fileName, std::function<void()> onWritten);
    ~TSCSMetaData();
    TSCSMetaData(const TSCSMetaData&) = delete;
    TSCSMetaData& operator=(const TSCSMetaData&) = delete;

    void SaveInfo(const std::wstring& name, TDateTime lm_date, TDateTime f_date, const std::wstring& hash);
    // The two dates and the digest of name's line: split at its first two ";" (a value without
    // ";" gives two zero dates and the whole value as digest); false when there is no line.
    bool GetInfo(const std::wstring& name, TDateTime& lm_date, TDateTime& f_date, std::wstring& hash) const;
    bool HasInfo(const std::wstring& name) const;
    void DeleteInfo(const std::wstring& name);
    bool Empty() const;
    const std::wstring& FileName() const { return FFileName; }
    // Writes now when changed (the destructor does the same); false when the write failed.
    bool Flush();

private:
    int Find(const std::wstring& name) const;                      // under FLock
    void Add(const std::wstring& name, const std::wstring& value); // under FLock
    mutable std::mutex FLock;
    std::vector<std::pair<std::wstring, std::wstring>> FFile; // name, value, in the file's order
    std::unordered_map<std::wstring, size_t> FIndex;          // folded name -> its place in FFile
    bool FModified = false;
    std::wstring FFileName;
    std::function<void()> FOnWritten;
};
using ISCSMetaData = std::shared_ptr<TSCSMetaData>;

// The metadata file of a workspace folder: W + ".qvmd" + separator + MD5Hex(key) + ".md", key
// being the folder without blanks around it and one trailing separator, lower-cased.
std::wstring MetaFileName(const std::wstring& workspaceDir, const std::wstring& folder);
// The process's object for a metadata file: the live one, else the file loaded (or, when it is
// missing, a new empty one with allowCreate, else nullptr).
ISCSMetaData OpenMetaData(const std::wstring& fileName, bool allowCreate, std::function<void()> onWritten);
// Makes the hidden ".qvmd" folder of a workspace when it is missing; metadata files of the older
// layout (32 hexadecimal digits + ".md" directly in the workspace) move into it, and no other file.
bool EnsureMetaFolder(const std::wstring& workspaceDir);

// Dates as the metadata writes them: days since 30 December 1899 (local time) in general
// notation, always with "."; read with "." or "," (files of every locale); unreadable: 0.
std::wstring MetaDateText(TDateTime d);
TDateTime MetaDateValue(const std::wstring& text);

// The connection record: lines n + "," + caption + "=" + date (ANSI).
struct TConnRecordLine {
    std::wstring name; // n,caption
    TDateTime date = 0;
};
std::vector<TConnRecordLine> LoadConnRecord(const std::wstring& file);
bool SaveConnRecord(const std::wstring& file, const std::vector<TConnRecordLine>& lines);

} // namespace qv

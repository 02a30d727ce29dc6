// Files linked to object-tree nodes: one list file per user ("qvDBEFiles.lst"), a line per link,
// key "=" full path; a key names a node as the database kind's ordinal, "|" the connection's
// display name and "|" the node's path. In the file a key's "=" is written "%3D" and its "%"
// "%25", so a name holding "=" keeps its links (a "%" not starting either, as lists written
// before keep it, stays itself). Shared by every host process of the user: the list is
// read again whenever the file changed on disk since this process last read or wrote it.
//
// A link is dropped at a load only when its file is gone from a folder that is there; a file
// whose folder cannot be reached (a share offline for a moment) keeps its links. A list file
// that exists but cannot be read stays unloaded, so nothing is ever saved over links that were
// not read. A list with lines that are no links (cut, zeroed, overwritten) is kept aside as
// ".bad", the user told once, and its links used; it is written only on a change of the
// user's. Writes go to a temporary file renamed over the list, never half a list.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qv {

class TFileAssocManager {
public:
    explicit TFileAssocManager(std::filesystem::path listFile);
    TFileAssocManager(const TFileAssocManager&) = delete;
    TFileAssocManager& operator=(const TFileAssocManager&) = delete;

    // The process's manager over the per-user list file.
    static TFileAssocManager& Instance();

    // Reads the list when not loaded or changed on disk; false when it exists but cannot be read.
    bool Load();
    // Writes the list whole; false (the old file kept) when it cannot.
    bool Save();
    // The files linked to key (compared ignoring ASCII case), in the list's order.
    std::vector<std::wstring> Files(const std::wstring& key);
    // Links a file to key; false when it was linked already (file names ignore case) or the
    // list cannot be read. Does not save.
    bool Add(const std::wstring& key, const std::wstring& fileName);
    // Unlinks fileName from key (every file of key when fileName is empty); saves when anything
    // was removed and says so.
    bool RemoveFiles(const std::wstring& key, const std::wstring& fileName);
    const std::filesystem::path& ListFile() const { return FFile; }

private:
    struct TLine {
        std::wstring key, file;
    };
    void BuildIndex();

    std::filesystem::path FFile;
    bool FLoaded = false;
    bool FDamaged = false; // read with lines that are no links: kept aside, not pruned
    std::filesystem::file_time_type FTime{};
    std::uintmax_t FSize = 0;
    enum TEncoding { encAnsi, encUtf8, encUtf16 } FEncoding = encAnsi;
    std::vector<TLine> FLines;
    std::multimap<std::wstring, std::size_t> FIndex; // upper-cased key -> line
};

// The key of a node of a connection: the database kind's ordinal, "|" the connection's display
// name, and "|" the node's path when it is not the connection itself.
std::wstring FileAssocKey(int dbType, const std::wstring& connName, const std::wstring& nodePath);
// A key as the list file stores it, and back.
std::wstring EscapeAssocKey(const std::wstring& key);
std::wstring UnescapeAssocKey(const std::wstring& stored);

} // namespace qv

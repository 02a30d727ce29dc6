// The document index "qvDocMng.xml": one "app" element per host program (its executable's name
// without extension) holding a "document" element per tracked document, shared by every host
// process of the user. Access is bracketed by OpenIndex and CloseIndex, which nest within a process: the
// outermost OpenIndex takes the cross-process lock and loads the file, the outermost CloseIndex writes it
// when its text changed (through the one user-file writer: a temporary file beside it, renamed
// over it) and releases the lock.
//
// Nothing is written without the lock: when it cannot be had in time OpenIndex fails and the caller
// does nothing. A lock left by a process that died while holding it is taken over (the file it
// may have been writing is whole, old or new, by the rename). A file that cannot be read is left
// alone and OpenIndex fails; a file that is read but is not a well-formed index is left as it is,
// a copy kept beside it ("<name>.bad", DamagedFile.h) and the user told once, and a new index is
// begun that replaces the file only when a document's state changes (never when no copy could be
// made), so another host's tabs are never lost.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

namespace qv {

// The cross-process lock of the index.
class IIndexLock {
public:
    virtual ~IIndexLock() = default;
    // True when the lock is owned (also when its last owner died holding it).
    virtual bool Acquire(unsigned timeoutMs) = 0;
    virtual void Release() = 0;
};

class TDocIndex {
public:
    // lock: owned; none means no index access at all.
    TDocIndex(std::wstring fileName, std::wstring appName, std::unique_ptr<IIndexLock> lock);

    bool OpenIndex();
    void CloseIndex();
    bool IsOpen() const { return xmlOpenCnt_ > 0; }
    pugi::xml_node RootNode() const { return rootNode_; } // this host's "app" element while open
    const std::wstring& FileName() const { return fileName_; }
    // True after a Close that wrote the file (for refreshing the lists that show it).
    bool LastCloseWrote() const { return lastWrote_; }

    // The last "document" whose "file" equals docFile ignoring case; empty when none.
    pugi::xml_node FindDocNode(const std::wstring& docFile) const;
    // Deletes every "document" of docFile.
    void RemoveDocNode(const std::wstring& docFile);

private:
    bool Load();

    std::wstring fileName_, appName_;
    std::unique_ptr<IIndexLock> xmlMutex_; // the lock, whatever it is
    pugi::xml_document xmlDocument_;
    pugi::xml_node rootNode_;
    std::string loaded_;  // the bytes read at the outermost OpenIndex (a new index's, over a damaged file)
    std::string damaged_; // the damaged bytes reported last, told again only when they differ
    int xmlOpenCnt_ = 0;
    bool lastWrote_ = false;
};

// Attribute access in wide text (UTF-8 in the file).
std::wstring Attr(pugi::xml_node n, const char* name);
void SetAttr(pugi::xml_node n, const char* name, const std::wstring& value);

// A connection text without its secrets: every pair whose key names a password, secret, token or
// key is left out, so the shared plain-text index never holds one.
std::wstring ConnInfoWithoutSecrets(const std::wstring& connInfo);

} // namespace qv

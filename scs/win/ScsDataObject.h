// What a drag out of the repository browser's trees hands over: the workspace files of the
// dragged objects as a file list (wide names), as text (UTF-16 and ANSI), each file headed by
// its name. Files that are not in the workspace yet are fetched first, from the database or
// the repository, while the windows' thread keeps running; the data are composed only after
// the fetch, and refused when it fails, stops or runs out of time, so a receiver never gets
// a list naming missing files or a text of "-- Failed to open" lines.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "scs/ScsBrowserRules.h"
#include "scs/ScsItems.h"
#include "scs/ScsTree.h"
#include "ui/vcl/win/OleDragDrop.h"

namespace qv {

// Where the drag in progress started (TScsDragFrom): set while a browser data object lives.
extern std::atomic<uint8_t> DragSource;

class TscsDataObject final : public TOleDataObject {
public:
    struct TContent {
        std::vector<std::wstring> files; // the workspace files, in the trees' order
        IDBItemList dbFetch;             // database objects whose files are missing
        ISCSEngineItems repoFetch;       // repository files missing in the workspace
        std::wstring batchDelim;         // written after each file's text when not empty
    };
    // Made with one reference; DragSource says which tree it came from while it lives.
    TscsDataObject(bool isDbTree, TContent content);
    ~TscsDataObject() override;

    // The browser's object when data is one (the drag came from a browser tree), else nullptr.
    static TscsDataObject* Live(IDataObject* data);
    bool IsDbTree() const { return FIsDbTree; }
    const TContent& Content() const { return FContent; }
    // The longest wait for the fetch, in milliseconds.
    static DWORD FetchLimitMs;

private:
    HRESULT Render(CLIPFORMAT format, HGLOBAL& block);
    // Runs the fetch once; true when every file is there afterwards.
    bool Fetch();
    bool FIsDbTree;
    TContent FContent;
    int FFetched = 0; // 0 not yet, 1 every file there, -1 refused
};

} // namespace qv

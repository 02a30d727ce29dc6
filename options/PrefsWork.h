// The options dialog's working copy of the whole options tree and its life cycle, as plain
// operations: read fresh from the options file when the dialog opens; nothing written before
// Apply; Apply checks the whole tree before it writes anything; Cancel writes nothing. A file
// that was read damaged opens read-only with the reason to show: nothing can be written over it.
// The write happens under the options file's save lock and keeps what other processes (the
// resident server, the host programs) saved there since the dialog read it: the last update
// check and the targets' typing statistics.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "foundation/prefs/PrefTypes.h"
#include "options/PrefsPages.h"

namespace qv {

class TPrefsRoot;

class TPrefsWork {
public:
    // Reads the options file (empty: the process's options file).
    explicit TPrefsWork(const std::wstring& fileName);
    // Over a root made by the caller (created, not loaded).
    explicit TPrefsWork(std::unique_ptr<TPrefsRoot> root);
    ~TPrefsWork();

    TPrefsRoot& Prefs() { return *prefs_; }
    // The file could not be read whole: the working copy shows what was read, Apply refuses.
    bool ReadOnly() const { return !damage_.empty(); }
    // What the user is told when the dialog opens read-only; empty otherwise.
    std::wstring Warning() const;

    // The target masks the hook library reads from the registry (rows of the Common page), and
    // where a successful Save writes them when they were edited (the registry; nullptr: kept).
    TPrefsMasks masks;
    std::function<void(const TPrefsMasks&)> saveMasks;

    // What stops Apply: the message, and the page and item index to show (the later one of a
    // duplicate pair). Empty message: nothing does.
    struct TFault {
        std::wstring message;
        int page = 0;
        int index = -1;
    };
    TFault Check() const;
    // The two checks Check makes, in its order: every assistance but MS Access's has a
    // "Context" query holding SQL; no list that items are found in by name holds two names
    // equal ignoring case.
    TFault CheckContextQueries() const;
    TFault CheckDuplicates() const;
    // Checks, then writes the working copy. Empty on success, else the reason (nothing written).
    std::wstring Save();

private:
    void Remember();
    std::unique_ptr<TPrefsRoot> prefs_;
    std::wstring damage_;
    // What the file held for the fields other processes write, when the dialog read it.
    uint32_t readUpdtLast_ = 0;
    std::map<std::wstring, TStatisticPref> readStats_;
};

// Merges the options file mergeFile into the options file optionsFile (empty, or a file that
// does not exist: the process's) and saves the result. 0 when merged and saved; 1 when the file
// to merge cannot be read whole (nothing changes); 2 when the options file cannot be read whole
// or the merged options cannot be saved. The caller keeps the file to merge unless 0.
int PrefsMergeFiles(const std::wstring& optionsFile, const std::wstring& mergeFile);

// The target masks when the registry holds none.
extern const wchar_t* const DefaultIgnoreTargets;
extern const wchar_t* const DefaultAllowTargets;

// The first pair of kids of group whose captions are equal ignoring case: the later one's
// index, -1 when none.
class TPrefGroup;
int DuplicateCaption(const TPrefGroup& group);

} // namespace qv

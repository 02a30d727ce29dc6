// The product's whole settings tree: one owned top node per kind of setting, read and
// written in fixed orders, merging of older or exported options files, the built-in
// targets, and the choice of the options file a process uses.
#pragma once
#include <memory>

#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/CustomMenuPref.h"
#include "foundation/prefs/OptionsPref.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/prefs/ToolPrefs.h"

namespace qv {

class TPrefsRoot : public TPrefRoot {
public:
    std::unique_ptr<TCustomCommands> custCmds; // built on first use
    std::unique_ptr<TPrefGroup> utTempls, rfRules, snips;
    std::vector<TPref*> rules; // every formatting style alive in the tree; owns nothing
    std::unique_ptr<TPrefGroup> formats, copySql, assists;
    std::unique_ptr<TConnectGrPref> conns;
    std::unique_ptr<TPrefGroup> connGrs, queries, targets;
    std::unique_ptr<TOptionsPref> options;
    bool trgOnly = false;
    // The factory settings a damaged file is completed from (empty: none).
    std::wstring factoryFile;
    std::unique_ptr<TDataGenPref> dataGenPref;
    std::unique_ptr<TPrefGroup> custMenus;
    std::unique_ptr<TSCSPrefs> scsPrj;
    std::unique_ptr<TPrefGroup> bulks, schemaCmp;

    explicit TPrefsRoot(const std::wstring& fileName);
    ~TPrefsRoot() override;

    TPrefRoot* NewInstance(const std::wstring& fileName) const override {
        auto* r = new TPrefsRoot(fileName);
        r->factoryFile = factoryFile;
        return r;
    }
    bool _Load() override;
    bool _Save() override;
    void _Repair() override;
    int OptionsVersion() const override { return options->version; }
    TPref* TopNode(const std::wstring& section) const override;
    std::vector<TPref*>* StyleIndex() override { return &rules; }

    // Merges another options file into this tree and saves the tree; false when nothing was merged.
    bool Merge(const std::wstring& oldFile);

    TAssistPref* FindAssist(int dbType) const;
    TFormatPref* FindFormat(int dbType) const;
    TrfRulesPref* FindRefact(int dbType) const;
    TSnipsPref* FindSnips(int dbType) const;
    TutTemplates* FindUnitTest(int dbType) const;
    TFormatRulesPref* FindRules(int dbType) const;
    TSchemaComparePref* FindSchCmp(int dbType, const std::wstring& keyStr) const;

    // The standalone editor's target, only in that editor's process; nullptr elsewhere.
    TTargetPref* CreateDefaultTarget();
    // The same for a process whose executable file name is exeFile.
    TTargetPref* CreateDefaultTarget(const std::wstring& exeFile);
    TTargetPref* CreateSDKTarget();
    TCustomCommands* GetCustomCommands();
};

// Replaces the per-user options file for the whole process when set (the command-line mode).
extern std::wstring PrefsFileOverride;

// The root a process uses: the given file, else the override, else the per-user options
// file (copied from the factory file of the data folder on first use); created, not loaded.
std::unique_ptr<TPrefsRoot> LoadPrefsRoot(const std::wstring& fileName = {});
// The same with the folders given (what GetUserVerDir and GetDataDir answer in the product).
std::unique_ptr<TPrefsRoot> LoadPrefsRootIn(const std::wstring& fileName, const std::wstring& userVerDir,
                                            const std::wstring& dataDir);

} // namespace qv

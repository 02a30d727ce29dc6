// The extension manager: the one object of a process that knows the installed script
// extensions. It loads the list of units from the extensions folder (sources) or from the
// compiled data file; answers which object dialogs apply to a database object (the explorer's
// and the schema-compare tree's menus, the application interface); builds a unit into a form
// with its script, its used units and resources and its events; runs a unit in a caller's
// context, an object dialog inside the wrapper form; and builds the data file.
//
// Every operation runs on the user-interface thread that owns the extension forms.
#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "extensions/ExtData.h"
#include "extensions/ExtIntfFS.h"
#include "extensions/ExtUnits.h"

namespace qv {

using TRegUsedUnitProc = std::function<void(TfsScript* script, const std::wstring& fileName, IRunForm* form)>;

class IExtBuildLog;

// What the Windows layer gives the manager: the object dialog wrapper (it takes the form over
// and returns 0, 1 or 2), the bitmap of a ".bmp" resource, and the build's log window.
struct TExtManagerUi {
    std::function<int(IRunForm* form, const TfsRoutineInfo& sqlFunc, IqvExtenstionInterface* intf, bool allowCreate)>
        runDdlWrapper;
    std::function<TObject*(TStream& data)> loadBitmap;
    // A new build log window, shown without waiting; it lives until the user closes it.
    std::function<IExtBuildLog*()> makeBuildLog;
};
TExtManagerUi& ExtManagerUi();

// The build's log (a window on Windows); kinds: 0 progress, 1 phase, 2 error, 3 notice.
class IExtBuildLog {
public:
    virtual ~IExtBuildLog() = default;
    virtual void LogMsg(const std::wstring& msg, int kind) = 0;
    virtual void SetProgress(int perMille) = 0;
    virtual void ProcessMessages() {}
    // The build has ended: the log may be closed.
    virtual void Done() {}
};

class TExtensionManager {
public:
    TExtensionManager();
    ~TExtensionManager();
    TExtensionManager(const TExtensionManager&) = delete;
    TExtensionManager& operator=(const TExtensionManager&) = delete;

    // The units from the extensions folder, uncompiled (the resource files stay).
    void LoadExtensions();
    // Appends the object-dialog units that apply and sorts the whole list by command name.
    void GetCommands(int dbType, uint32_t serverVersion, const std::wstring& ctxObjType,
                     const std::wstring& subObjTypes, TScriptDlgType dialogType, std::vector<TUnitInfo*>& list);
    // 1: the object dialog saved; 2: cancelled after a Save tried its SQL; 0 otherwise. Errors
    // (ECompileError, a script's run-time error) pass to the caller.
    int RunUnit(IqvExtenstionInterface* context, TUnitInfo* unit, bool onlyModal);
    // A new form with the unit's form, script and events, owned by owner; its main block runs
    // unless the data file is being built. Errors free the form and pass on.
    IRunForm* BuildUnit(IRunForm* owner, TUnitInfo* unit);
    // Compiles every extension from the sources and writes the data file, logging to log
    // (made by the Windows layer when null). Returns false when the file is in use.
    bool BuildAll(IqvExtenstionInterface* context, IExtBuildLog* log = nullptr);
    // Every compiled unit back to its uncompiled state; the resource files go.
    void ClearBuildData();

    // The data file (Part of the data folder); true when units were read or it had none.
    bool LoadBuildData();
    void SaveBuildData(const std::wstring& fileName);
    void FreeBuildData();
    std::wstring DataFileName() const;

    const std::vector<std::unique_ptr<TUnitInfo>>& Units() const { return FUnits; }
    const std::vector<std::unique_ptr<TResourceInfo>>& ResFiles() const { return FResFiles; }
    TUnitInfo* FindUnit(const std::wstring& fileName) const;

    // The fields of a crash report of a script error: "script unit" and "script position".
    // True while a run is under way (or once after it ended in an error).
    bool TakeReportFields(std::wstring& unit, std::wstring& pos);
    const std::wstring& LastUnit() const { return FLastUnit; }
    const std::wstring& LastPos() const { return FLastPos; }
    bool BuildOnly() const { return FBuildOnly; }
    void SetBuildOnly(bool b) { FBuildOnly = b; }

    // The data folder the data file is in (GetDataDir by default; tests set another).
    std::wstring DataDir;

private:
    std::vector<std::unique_ptr<TUnitInfo>> FUnits;
    std::vector<std::unique_ptr<TResourceInfo>> FResFiles;
    struct TRunScript {
        std::wstring fileName;
        TfsScript* script;
        std::weak_ptr<int> alive;
    };
    std::vector<TRunScript> FRunScripts;
    std::wstring FLastUnit, FLastPos;
    TfsScript* FLastScript = nullptr;
    std::weak_ptr<int> FLastAlive;
    // The file of FLastScript's unit, found when a line of another script runs (a failing run's
    // script is gone by the time its report is made).
    std::wstring FLastScriptFile;
    TIntf<IqvExtenstionInterface> FBuildCtx;
    bool FBuildOnly = false;
    TRegUsedUnitProc FRegUsedUnit;
    std::unique_ptr<IFileView> FBuildData;
    enum { hookOff, hookOn, hookOnce } FHook = hookOff;
    std::vector<TUnitInfo*> FBuilding; // the units whose build is under way, outermost first
    std::exception_ptr FNestedError;   // a used unit's build failed inside a compile

    void ScanExtensionFolder(const std::wstring& folder);
    TexScript* CreateUnitScript(IRunForm* owner, IRunForm& form);
    void CompileToIL(TfsScript& script, TStream& out, const std::wstring& unitName);
    void ResolveUnit(TfsScript& sender, const std::wstring& unitName, std::wstring& unitText);
    void AddUsedUnit(IRunForm& usingForm, TUnitInfo* unit);
    void AddResourceObject(TfsScript& script, TResourceInfo& res);
    void RegisterRunScript(TfsScript* script, const std::wstring& fileName, IRunForm* form);
    void ScriptRunLine(TfsScript& sender, const std::wstring& unitName, const std::wstring& sourcePos);
    std::wstring FindRunScriptUnit(const TfsScript* script) const;
};

// Whether another process holds the data file (its view keeps it from being replaced): the
// Windows layer answers; elsewhere nothing is in use.
void SetDataFileInUseProbe(std::function<bool(const std::wstring& path)> probe);

// The process-wide manager, made by the first call.
TExtensionManager& ExtensionManager();
// The manager when the process made one; nullptr otherwise (a crash report asks, never makes).
TExtensionManager* ExistingExtensionManager();
// Frees it (the library's end; tests).
void FreeExtensionManager();
// Ordinal comparison ignoring case of command names.
int CompareCmdName(const std::wstring& a, const std::wstring& b);

} // namespace qv

// The options of one kind of host editor window ("targets"): how it is recognised, the
// option groups it uses (references by caption into other groups of the same root) and
// its editor, colour, hot-key, pane, document-manager and toolbar settings.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/prefs/MyMask.h"
#include "foundation/prefs/PrefTree.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

// The panes a target can keep pinned; a new target opens them in the order they were pinned.
enum TPinId : int { pinSqlRef = 1, pinCodeStructure = 2, pinBirdView = 3, pinTaskList = 4, pinExplorer = 5 };

class TConnectPref;
class TSCSProjectPref;

class TTargetPref : public TPref {
public:
    std::wstring exeName, exeTitle, clsName;
    TAssistPref* assist = nullptr;
    TFormatRulesPref* rules = nullptr;
    TSnipsPref* snips = nullptr;
    TConnectPref* autoConn = nullptr;
    TrfRulesPref* rfPrefs = nullptr;
    int32_t sqlRef = 0;
    TDcType dcType = dcOdbc;
    TTargetIntegr integr = tiContext;
    TTargetScope scope = tsGlobal;
    bool spell_real = false;
    bool hotTrack = true;
    TJumpType jumpBrack = jtTip;
    bool autoSel = true;
    int32_t hiliBrack = 0xFFFF, hiliNames = 0xDDFFDD, hiliInsVal = 0xFFE0E0;
    int32_t selKey = 0, timeout = 0, ctxHint = 5;
    bool synBar = true, smartUndo = true, smartHome = true, varHint = true;
    int32_t tabSize = 4;
    bool tabReplace = false;
    uint8_t integrTop = 0;
    bool isUsed = false;
    TStatisticPref statist;
    TKeysPref keys, keys2;
    std::array<int16_t, 11> panHeight{};
    uint32_t pinOrder = 0;
    int32_t bmFlags = -1;
    std::wstring exportFmt;
    bool handleExc = true;
    uint8_t snipChar = 0, fileOpen = 0;
    TSCSProjectPref* lastSCSPrj = nullptr;
    int32_t commMeth = 0, execKey = 0;
    bool docMngAct = false;
    int32_t storeStates = 0, maxHistTime = 0, pmtRestore = 0;
    std::wstring docFileMask;
    bool keepUnsaved = true, restoreLast = true, indAssist = false;
    int32_t menuIconPos = 0;
    void* lastTrm = nullptr;
    bool docMngSave = false, docMngOpen = false, docSavePos = true, docSaveBM = true, docSaveTools = true,
         autoCloseRes = false;
    TTargetPrefSel initRefs;
    bool dockToMain = false, saveDockState = false, showToolbar = false;
    std::vector<uint32_t> tbCommands; // at most 100; empty = the default toolbar

    using TPref::TPref;
    TTargetPref(const TTargetPref& o);
    TTargetPref& operator=(const TTargetPref&) = default;
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override;

    bool IsTargetExe(const std::wstring& exe) const;
    bool IsTargetExe(const std::wstring& exe, const std::wstring& fullPath) const;
    bool IsTargetTitle(const std::wstring& title) const;
    bool IsTargetCls(const std::wstring& cls) const;
    void SetExeName(const std::wstring& name);
    void SetExeTitle(const std::wstring& title);
    bool IsTargetSSMS() const;
    bool IsTargetVSexpress() const;
    bool HasDocManager() const;
    bool HasToolbar() const;
    // The pinned panes (TPinId), at most four, in the order they were pinned.
    void SetPin(int pinId, bool val);
    bool GetPin(int pinId) const;
    // The commands that open the pinned panes, in pin order.
    std::vector<uint16_t> PinnedPaneCommands() const;
    int DbType() const;
    // False (with the error shown) when the root has no assistance options of that kind.
    bool SetDbType(int value, bool keepAssist, const TTargetPrefSel* pSel);
    void SelDefaultRules(bool correct);

private:
    const TMyMasks& Masks(int which) const;
    // Built from the mask texts on first use; a copy starts empty and an assignment
    // empties it, so the masks always follow the texts they were built from.
    struct TMaskCache {
        mutable std::unique_ptr<TMyMasks> m[3];
        TMaskCache() = default;
        TMaskCache(const TMaskCache&) {}
        TMaskCache& operator=(const TMaskCache&) {
            for (auto& x : m) x.reset();
            return *this;
        }
    };
    TMaskCache masks_;
    void Rebind(const TTargetPref& src);

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TTargetPref>(o); }
};

} // namespace qv

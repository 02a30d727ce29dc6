#include "foundation/prefs/TargetPref.h"

#include "foundation/CommandTable.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefText.h"
#include "foundation/prefs/PrefsLog.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "foundation/prefs/ToolPrefs.h"

#include <cstring>

namespace qv {

namespace {
TPrefGroup* Top(const TPref& p, const wchar_t* name) { return p.root ? p.root->TopGroup(name) : nullptr; }

template <class T>
T* Resolve(const TPref& p, const wchar_t* group, const std::wstring& caption) {
    TPrefGroup* g = Top(p, group);
    return g ? dynamic_cast<T*>(g->FindKid(caption)) : nullptr;
}

TFormatRulesPref* ResolveStyle(const TPref& p, const std::wstring& caption) {
    std::vector<TPref*>* idx = p.root ? p.root->StyleIndex() : nullptr;
    if (!idx) return nullptr;
    for (TPref* s : *idx)
        if (s->Caption() == caption) return static_cast<TFormatRulesPref*>(s);
    return nullptr;
}

std::wstring CaptionIn(const TPref& p, const wchar_t* group, const TPref* ref) {
    TPrefGroup* g = Top(p, group);
    return g ? g->FindCaption(ref) : std::wstring();
}

std::wstring StyleCaption(const TPref& p, const TPref* ref) {
    std::vector<TPref*>* idx = p.root ? p.root->StyleIndex() : nullptr;
    if (!idx || !ref) return {};
    for (TPref* s : *idx)
        if (s == ref) return s->Caption();
    return {};
}

int SqlRefDbType(int32_t id) {
    int i;
    return FindSqlRefIndex(id, i) ? SqlRefList[static_cast<size_t>(i)].dbType : -1;
}
} // namespace

TTargetPref::TTargetPref(const TTargetPref& o)
    : TPref(o),
      exeName(o.exeName),
      exeTitle(o.exeTitle),
      clsName(o.clsName),
      assist(o.assist),
      rules(o.rules),
      snips(o.snips),
      autoConn(o.autoConn),
      rfPrefs(o.rfPrefs),
      sqlRef(o.sqlRef),
      dcType(o.dcType),
      integr(o.integr),
      scope(o.scope),
      spell_real(o.spell_real),
      hotTrack(o.hotTrack),
      jumpBrack(o.jumpBrack),
      autoSel(o.autoSel),
      hiliBrack(o.hiliBrack),
      hiliNames(o.hiliNames),
      hiliInsVal(o.hiliInsVal),
      selKey(o.selKey),
      timeout(o.timeout),
      ctxHint(o.ctxHint),
      synBar(o.synBar),
      smartUndo(o.smartUndo),
      smartHome(o.smartHome),
      varHint(o.varHint),
      tabSize(o.tabSize),
      tabReplace(o.tabReplace),
      integrTop(o.integrTop),
      isUsed(o.isUsed),
      statist(o.statist),
      keys(o.keys),
      keys2(o.keys2),
      panHeight(o.panHeight),
      pinOrder(o.pinOrder),
      bmFlags(o.bmFlags),
      exportFmt(o.exportFmt),
      handleExc(o.handleExc),
      snipChar(o.snipChar),
      fileOpen(o.fileOpen),
      lastSCSPrj(o.lastSCSPrj),
      commMeth(o.commMeth),
      execKey(o.execKey),
      docMngAct(o.docMngAct),
      storeStates(o.storeStates),
      maxHistTime(o.maxHistTime),
      pmtRestore(o.pmtRestore),
      docFileMask(o.docFileMask),
      keepUnsaved(o.keepUnsaved),
      restoreLast(o.restoreLast),
      indAssist(o.indAssist),
      menuIconPos(o.menuIconPos),
      lastTrm(o.lastTrm),
      docMngSave(o.docMngSave),
      docMngOpen(o.docMngOpen),
      docSavePos(o.docSavePos),
      docSaveBM(o.docSaveBM),
      docSaveTools(o.docSaveTools),
      autoCloseRes(o.autoCloseRes),
      initRefs(o.initRefs),
      dockToMain(o.dockToMain),
      saveDockState(o.saveDockState),
      showToolbar(o.showToolbar),
      tbCommands(o.tbCommands) {}

TMyPrefList* TTargetPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPref::Load(name);
    if (!l) return l;
    exeName = l->GetHexStr("exeName", L"");
    exeTitle = l->GetHexStr("exeTitle", L"");
    clsName = l->GetHexStr("clsName", L"");
    for (auto& m : masks_.m) m.reset();
    dcType = ReadEnumT(*l, "dcType", kDcTypeCount, dcOdbc);
    integr = ReadEnumT(*l, "integr", 4, tiContext);
    integrTop = static_cast<uint8_t>(l->GetInt("integrTop", 0));
    hotTrack = l->GetBool("hotTrack", true);
    jumpBrack = ReadEnumT(*l, "jumpBrack", 3, jtTip);
    hiliBrack = l->GetHexInt("hiliBrack", 0xFFFF);
    hiliNames = l->GetHexInt("hiliNames", 0xDDFFDD);
    hiliInsVal = l->GetHexInt("hiliInsVal", 0xFFE0E0);
    selKey = l->GetInt("selKey", 0);
    timeout = l->GetInt("timeout", 60);
    ctxHint = l->GetInt("ctxHint", 5);
    synBar = l->GetBool("synBar", true);
    autoSel = l->GetBool("autoSel", true);
    smartUndo = l->GetBool("smartUndo", true);
    smartHome = l->GetBool("smartHome", true);
    varHint = l->GetBool("varHint", true);
    tabReplace = l->GetBool("tabReplace", false);
    tabSize = l->GetInt("tabSize", 4);
    handleExc = l->GetBool("handleExc", true);
    sqlRef = l->GetInt("sqlRef", 0);
    assist = Resolve<TAssistPref>(*this, L"assists", l->GetHexStr("assist", L""));
    rules = ResolveStyle(*this, l->GetHexStr("rules", L""));
    snips = Resolve<TSnipsPref>(*this, L"snips", l->GetHexStr("snips", L""));
    rfPrefs = Resolve<TrfRulesPref>(*this, L"rfRules", l->GetHexStr("rfRules", L""));
    std::wstring conn = l->GetHexStr("autoConn", L"");
    if (!conn.empty()) autoConn = Resolve<TConnectPref>(*this, L"conns", conn);
    lastSCSPrj = Resolve<TSCSProjectPref>(*this, L"scsPrj", l->GetHexStr("scsPrj", L""));
    initRefs.GetRefs(*this);
    keys.Load(*l);
    statist.active = l->GetBool("statist.active", true);
    statist.totalUser = l->GetInt("statist.user", 0);
    statist.totalQV = l->GetInt("statist.qv", 0);
    statist.totalMin = l->GetInt("statist.min", 0);
    {
        unsigned char buf[22];
        int n = l->GetHexRaw("panHeight", buf, 22);
        for (int i = 0; i + 1 < n; i += 2)
            panHeight[static_cast<size_t>(i / 2)] = static_cast<int16_t>(buf[i] | (buf[i + 1] << 8));
    }
    pinOrder = static_cast<uint32_t>(l->GetHexInt("pinOrder", 0));
    bmFlags = l->GetHexInt("bmFlags", -1);
    exportFmt = l->GetHexStr("exportFmt", L"");
    snipChar = static_cast<uint8_t>(l->GetInt("snipChar", 0));
    if (snips) snips->_trgKey = snipChar;
    fileOpen = static_cast<uint8_t>(l->GetInt("fileOpen", PrefEqualText(exeName, L"notepad.exe") ? 2 : 1));
    commMeth = l->GetInt("commMeth", 0);
    execKey = l->GetInt("execKey", 0);
    storeStates = l->GetInt("storeStates", 15);
    maxHistTime = l->GetInt("maxHistTime", 180);
    docMngAct = l->GetBool("docMngAct", true);
    pmtRestore = l->GetInt("pmtRestore", 2);
    docFileMask = l->GetHexStr("docFileMask", L"");
    keepUnsaved = l->GetBool("keepUnsaved", true);
    restoreLast = l->GetBool("restoreLast", true);
    docMngSave = l->GetBool("docMngSave", true);
    docMngOpen = l->GetBool("docMngOpen", true);
    docSavePos = l->GetBool("docSavePos", true);
    docSaveBM = l->GetBool("docSaveBM", true);
    docSaveTools = l->GetBool("docSaveTools", true);
    indAssist = l->GetBool("indAssist", false);
    menuIconPos = l->GetInt("menuIconPos", 0);
    autoCloseRes = l->GetBool("autoCloseRes", false);
    dockToMain = l->GetBool("dockToMain", false);
    saveDockState = l->GetBool("saveDockState", true);
    showToolbar = l->GetBool("showToolbar", false);
    tbCommands.clear();
    {
        unsigned char buf[400];
        int n = l->GetHexRaw("tbCommands", buf, 400);
        for (int i = 0; i + 3 < n; i += 4)
            tbCommands.push_back(static_cast<uint32_t>(buf[i]) | (static_cast<uint32_t>(buf[i + 1]) << 8) |
                                 (static_cast<uint32_t>(buf[i + 2]) << 16) | (static_cast<uint32_t>(buf[i + 3]) << 24));
    }
    return l;
}

TMyPrefList* TTargetPref::Save(const std::wstring& name) {
    TMyPrefList* l = TPref::Save(name);
    if (!l) return l;
    l->SetHexStr("exeName", exeName, true);
    l->SetHexStr("exeTitle", exeTitle, true);
    l->SetHexStr("clsName", clsName, true);
    l->SetInt("dcType", dcType);
    l->SetInt("integr", integr);
    l->SetInt("integrTop", integrTop);
    l->SetBool("hotTrack", hotTrack);
    l->SetInt("jumpBrack", jumpBrack);
    l->SetHexInt("hiliBrack", hiliBrack, 2);
    l->SetHexInt("hiliNames", hiliNames);
    l->SetHexInt("hiliInsVal", hiliInsVal);
    l->SetInt("selKey", selKey);
    l->SetInt("timeout", timeout);
    l->SetInt("ctxHint", ctxHint);
    l->SetBool("synBar", synBar);
    l->SetBool("autoSel", autoSel);
    l->SetBool("smartUndo", smartUndo);
    l->SetBool("smartHome", smartHome);
    l->SetBool("varHint", varHint);
    l->SetBool("tabReplace", tabReplace);
    l->SetInt("tabSize", tabSize);
    l->SetBool("handleExc", handleExc);
    l->SetInt("sqlRef", sqlRef);
    l->SetHexStr("assist", CaptionIn(*this, L"assists", assist), true);
    l->SetHexStr("rules", StyleCaption(*this, static_cast<const TPref*>(rules)), true);
    l->SetHexStr("snips", CaptionIn(*this, L"snips", static_cast<const TPref*>(snips)), true);
    l->SetHexStr("rfRules", CaptionIn(*this, L"rfRules", static_cast<const TPref*>(rfPrefs)), true);
    l->SetHexStr("autoConn", CaptionIn(*this, L"conns", static_cast<const TPref*>(autoConn)), true);
    l->SetHexStr("scsPrj", CaptionIn(*this, L"scsPrj", static_cast<const TPref*>(lastSCSPrj)), true);
    keys.Save(*l);
    l->SetBool("statist.active", statist.active);
    l->SetInt("statist.user", statist.totalUser);
    l->SetInt("statist.qv", statist.totalQV);
    l->SetInt("statist.min", statist.totalMin);
    {
        unsigned char buf[22];
        for (size_t i = 0; i < 11; ++i) {
            buf[i * 2] = static_cast<unsigned char>(panHeight[i] & 0xFF);
            buf[i * 2 + 1] = static_cast<unsigned char>((static_cast<uint16_t>(panHeight[i]) >> 8) & 0xFF);
        }
        l->SetHexRaw("panHeight", buf, 22);
    }
    l->SetHexInt("pinOrder", static_cast<int32_t>(pinOrder));
    l->SetHexInt("bmFlags", bmFlags);
    l->SetHexStr("exportFmt", exportFmt, true);
    l->SetInt("snipChar", snipChar);
    l->SetInt("fileOpen", fileOpen);
    l->SetInt("commMeth", commMeth);
    l->SetInt("execKey", execKey);
    l->SetInt("storeStates", storeStates);
    l->SetInt("maxHistTime", maxHistTime);
    l->SetBool("docMngAct", docMngAct);
    l->SetInt("pmtRestore", pmtRestore);
    l->SetHexStr("docFileMask", docFileMask, true);
    l->SetBool("keepUnsaved", keepUnsaved);
    l->SetBool("restoreLast", restoreLast);
    l->SetBool("docMngSave", docMngSave);
    l->SetBool("docMngOpen", docMngOpen);
    l->SetBool("docSavePos", docSavePos);
    l->SetBool("docSaveBM", docSaveBM);
    l->SetBool("docSaveTools", docSaveTools);
    l->SetBool("indAssist", indAssist);
    l->SetInt("menuIconPos", menuIconPos);
    l->SetBool("autoCloseRes", autoCloseRes);
    l->SetBool("dockToMain", dockToMain);
    l->SetBool("saveDockState", saveDockState);
    l->SetBool("showToolbar", showToolbar);
    if (!tbCommands.empty()) {
        size_t n = std::min<size_t>(tbCommands.size(), 100);
        std::vector<unsigned char> buf(n * 4);
        for (size_t i = 0; i < n; ++i)
            for (int b = 0; b < 4; ++b)
                buf[i * 4 + static_cast<size_t>(b)] = static_cast<unsigned char>(tbCommands[i] >> (8 * b));
        l->SetHexRaw("tbCommands", buf.data(), static_cast<int>(buf.size()));
    }
    return l;
}

void TTargetPref::Merge(TPref* old) {
    TPref::Merge(old);
    auto* o = dynamic_cast<TTargetPref*>(old);
    if (!o) return;
    const int v = MergeVersion(old);
    if (o->exportCode == 2) {
        exeName = o->exeName;
        exeTitle = o->exeTitle;
        clsName = o->clsName;
        for (auto& m : masks_.m) m.reset();
    }
    assist = Resolve<TAssistPref>(*this, L"assists", CaptionIn(*o, L"assists", static_cast<const TPref*>(o->assist)));
    sqlRef = o->sqlRef;
    if (v >= 20) {
        keys.Merge(o->keys, v);
        integr = o->integr;
    }
    if (v >= 30) {
        rules = ResolveStyle(*this, StyleCaption(*o, static_cast<const TPref*>(o->rules)));
        snips = Resolve<TSnipsPref>(*this, L"snips", CaptionIn(*o, L"snips", static_cast<const TPref*>(o->snips)));
        hotTrack = o->hotTrack;
        jumpBrack = o->jumpBrack;
        hiliBrack = o->hiliBrack;
        selKey = o->selKey;
    }
    if (v > 30500) {
        timeout = o->timeout;
        ctxHint = o->ctxHint;
        statist.active = o->statist.active;
        statist.totalUser = o->statist.totalUser;
        statist.totalQV = o->statist.totalQV;
        statist.totalMin = o->statist.totalMin;
    }
    if (v > 40000) {
        synBar = o->synBar;
        autoSel = o->autoSel;
    }
    if (v > 40100) {
        smartUndo = o->smartUndo;
        varHint = o->varHint;
        tabReplace = o->tabReplace;
        tabSize = o->tabSize;
        hiliNames = o->hiliNames;
    }
    if (v > 40108) {
        integrTop = o->integrTop;
        autoConn =
            Resolve<TConnectPref>(*this, L"conns", CaptionIn(*o, L"conns", static_cast<const TPref*>(o->autoConn)));
    }
    if (v > 40505) panHeight = o->panHeight;
    if (v > 40602) {
        pinOrder = o->pinOrder;
        smartHome = o->smartHome;
        bmFlags = o->bmFlags;
    }
    if (v > 40702) exportFmt = o->exportFmt;
    if (v > 49999) {
        handleExc = o->handleExc;
        rfPrefs =
            Resolve<TrfRulesPref>(*this, L"rfRules", CaptionIn(*o, L"rfRules", static_cast<const TPref*>(o->rfPrefs)));
    }
    if (v > 50099) snipChar = o->snipChar;
    if (v > 59999) fileOpen = o->fileOpen;
    if (v > 60099) {
        hiliInsVal = o->hiliInsVal;
        commMeth = o->commMeth;
        execKey = o->execKey;
    }
    if (v > 60499) {
        storeStates = o->storeStates;
        maxHistTime = o->maxHistTime;
    }
    if (v > 60599) {
        docMngAct = o->docMngAct;
        pmtRestore = o->pmtRestore;
        docFileMask = o->docFileMask;
        keepUnsaved = o->keepUnsaved;
        restoreLast = o->restoreLast;
    }
    if (v > 69999) {
        indAssist = o->indAssist;
        menuIconPos = o->menuIconPos;
        docMngSave = o->docMngSave;
        docMngOpen = o->docMngOpen;
        docSavePos = o->docSavePos;
        docSaveBM = o->docSaveBM;
        docSaveTools = o->docSaveTools;
        autoCloseRes = o->autoCloseRes;
    }
    if (v > 90099) {
        dockToMain = o->dockToMain;
        saveDockState = o->saveDockState;
    }
    if (v > 90499) {
        showToolbar = o->showToolbar;
        tbCommands = o->tbCommands;
    }
}

void TTargetPref::Rebind(const TTargetPref& src) {
    assist = Resolve<TAssistPref>(*this, L"assists", CaptionIn(src, L"assists", static_cast<const TPref*>(src.assist)));
    rules = ResolveStyle(*this, StyleCaption(src, static_cast<const TPref*>(src.rules)));
    snips = Resolve<TSnipsPref>(*this, L"snips", CaptionIn(src, L"snips", static_cast<const TPref*>(src.snips)));
    rfPrefs =
        Resolve<TrfRulesPref>(*this, L"rfRules", CaptionIn(src, L"rfRules", static_cast<const TPref*>(src.rfPrefs)));
    autoConn =
        Resolve<TConnectPref>(*this, L"conns", CaptionIn(src, L"conns", static_cast<const TPref*>(src.autoConn)));
}

TPref* TTargetPref::Clone(TPref* p) const {
    auto* c = CloneOf<TTargetPref>(p);
    c->Rebind(*this);
    if (c->root != root) {
        c->lastSCSPrj =
            Resolve<TSCSProjectPref>(*c, L"scsPrj", CaptionIn(*this, L"scsPrj", static_cast<const TPref*>(lastSCSPrj)));
        c->initRefs.GetRefs(*c);
    }
    return c;
}

const TMyMasks& TTargetPref::Masks(int which) const {
    auto& m = masks_.m[which];
    if (!m) m = std::make_unique<TMyMasks>(which == 0 ? exeName : which == 1 ? exeTitle : clsName);
    return *m;
}

bool TTargetPref::IsTargetExe(const std::wstring& exe) const {
    return PrefEqualText(exeName, exe) || Masks(0).Matches(exe);
}

bool TTargetPref::IsTargetExe(const std::wstring& exe, const std::wstring& fullPath) const {
    return IsTargetExe(exe) || IsTargetExe(fullPath);
}

bool TTargetPref::IsTargetTitle(const std::wstring& title) const {
    return exeTitle.empty() || PrefEqualText(exeTitle, title) || Masks(1).Matches(title);
}

bool TTargetPref::IsTargetCls(const std::wstring& cls) const {
    return PrefEqualText(clsName, cls) || Masks(2).Matches(cls);
}

void TTargetPref::SetExeName(const std::wstring& name) {
    if (name == exeName) return;
    exeName = name;
    masks_.m[0].reset();
}

void TTargetPref::SetExeTitle(const std::wstring& title) {
    if (title == exeTitle) return;
    exeTitle = title;
    masks_.m[1].reset();
}

bool TTargetPref::IsTargetSSMS() const {
    return IsTargetExe(L"ssms.exe") || IsTargetExe(L"ssmsee.exe") || IsTargetExe(L"sqlwb.exe");
}

bool TTargetPref::IsTargetVSexpress() const { return IsTargetExe(L"v?express.exe") || IsTargetExe(L"v??express.exe"); }

bool TTargetPref::HasDocManager() const {
    return IsTargetSSMS() || IsTargetVSexpress() || IsTargetExe(L"devenv.exe") || IsTargetExe(L"Scrivlet64.exe") ||
           PrefEqualText(Caption(), L"Eclipse") || IsTargetExe(L"notepad++.exe") || IsTargetExe(L"toad.exe") ||
           IsTargetExe(L"pgAdmin3.exe");
}

bool TTargetPref::HasToolbar() const {
    return IsTargetSSMS() || IsTargetVSexpress() || IsTargetExe(L"devenv.exe") || IsTargetExe(L"notepad++.exe");
}

void TTargetPref::SetPin(int pinId, bool val) {
    uint32_t out = 0;
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        uint32_t b = (pinOrder >> (8 * i)) & 0xFF;
        if (b != 0 && static_cast<int>(b) != pinId && b <= 5) out |= b << (8 * n++);
    }
    if (val && n < 4) out |= (static_cast<uint32_t>(pinId) & 0xFF) << (8 * n++);
    pinOrder = out;
}

bool TTargetPref::GetPin(int pinId) const {
    for (int i = 0; i < 4; ++i)
        if (static_cast<int>((pinOrder >> (8 * i)) & 0xFF) == pinId) return true;
    return false;
}

std::vector<uint16_t> TTargetPref::PinnedPaneCommands() const {
    static constexpr uint16_t kOpen[] = {
        0, cmdShowSqlReference, cmdShowCodeStructure, cmdShowBirdView, cmdTaskListShow, cmdDatabaseExplorer};
    std::vector<uint16_t> cmds;
    for (uint32_t rest = pinOrder; rest; rest >>= 8)
        if (const uint32_t b = rest & 0xFF; b >= pinSqlRef && b <= pinExplorer) cmds.push_back(kOpen[b]);
    return cmds;
}

int TTargetPref::DbType() const {
    if (assist) return assist->dbType;
    if (rules && rules->DbType() >= 0) return rules->DbType();
    if (int d = SqlRefDbType(sqlRef); d >= 0) return d;
    if (rfPrefs) return rfPrefs->dbType;
    return -1;
}

bool TTargetPref::SetDbType(int value, bool keepAssist, const TTargetPrefSel* pSel) {
    if (!keepAssist) {
        TAssistPref* found = nullptr;
        if (TPrefGroup* a = Top(*this, L"assists"))
            for (int i = 0; i < a->Count() && !found; ++i)
                if (auto* x = dynamic_cast<TAssistPref*>(a->Kid(i)); x && x->dbType == value) found = x;
        if (!found) {
            PrefsReport(pmShowError, L"There is no assistance options for " + DbTypeName(value));
            return false;
        }
        assist = found;
    }
    if (value == dbOracle)
        dcType = dcOci;
    else if (value == dbMySql)
        dcType = dcMySql;
    else if (dcType == dcOci || dcType == dcMySql)
        dcType = dcOdbc;
    rules = (pSel && pSel->rules && pSel->rules->DbType() == value) ? pSel->rules : nullptr;
    snips = (pSel && pSel->snips && pSel->snips->dbType == value) ? pSel->snips : nullptr;
    rfPrefs = (pSel && pSel->rfPrefs && pSel->rfPrefs->dbType == value) ? pSel->rfPrefs : nullptr;
    sqlRef = (pSel && SqlRefDbType(pSel->sqlRef) == value) ? pSel->sqlRef : kNoSqlRef;
    SelDefaultRules(false);
    return true;
}

void TTargetPref::SelDefaultRules(bool correct) {
    if (!assist) return;
    const int db = assist->dbType;
    if ((!rules && !correct) || (rules && rules->DbType() != db))
        if (std::vector<TPref*>* idx = root ? root->StyleIndex() : nullptr)
            for (TPref* s : *idx)
                if (static_cast<TFormatRulesPref*>(s)->DbType() == db) {
                    rules = static_cast<TFormatRulesPref*>(s);
                    break;
                }
    if ((!snips && !correct) || (snips && snips->dbType != db))
        if (TPrefGroup* g = Top(*this, L"snips"))
            for (int i = 0; i < g->Count(); ++i)
                if (auto* s = dynamic_cast<TSnipsPref*>(g->Kid(i)); s && s->dbType == db) {
                    snips = s;
                    break;
                }
    if ((!rfPrefs && !correct) || (rfPrefs && rfPrefs->dbType != db))
        if (TPrefGroup* g = Top(*this, L"rfRules"))
            for (int i = 0; i < g->Count(); ++i)
                if (auto* s = dynamic_cast<TrfRulesPref*>(g->Kid(i)); s && s->dbType == db) {
                    rfPrefs = s;
                    break;
                }
    if (sqlRef == 0) sqlRef = kNoSqlRef;
}

// ---- TTargetPrefSel ----

void TTargetPrefSel::GetRefs(const TTargetPref& pref) {
    assist = pref.assist;
    rules = pref.rules;
    snips = pref.snips;
    rfPrefs = pref.rfPrefs;
    sqlRef = pref.sqlRef;
}

void TTargetPrefSel::SetRefs(TTargetPref& pref) const {
    pref.assist = assist;
    const int db = assist ? assist->dbType : -1;
    pref.rules = (assist && rules && rules->DbType() == db) ? rules : nullptr;
    pref.snips = (assist && snips && snips->dbType == db) ? snips : nullptr;
    pref.rfPrefs = (assist && rfPrefs && rfPrefs->dbType == db) ? rfPrefs : nullptr;
    pref.sqlRef = (assist && SqlRefDbType(sqlRef) == db) ? sqlRef : kNoSqlRef;
    pref.SelDefaultRules(false);
}

} // namespace qv

#include "extensions/ExtManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>

#include "extensions/ExtBridges.h"
#include "extensions/FormStreams.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "script/ScriptObjects.h"
#include "script/ScriptVM.h"
#include "script/ScriptXml.h"

namespace qv {

using fs::EScriptError;
using fs::TValue;

namespace fsys = std::filesystem;

TExtManagerUi& ExtManagerUi() {
    static TExtManagerUi ui;
    return ui;
}

namespace {

std::unique_ptr<TExtensionManager>& Instance() {
    static std::unique_ptr<TExtensionManager> m;
    return m;
}

#ifdef _WIN32
constexpr wchar_t kSep = L'\\';
#else
constexpr wchar_t kSep = L'/';
#endif

bool FileExists(const std::wstring& p) {
    std::error_code ec;
    return fsys::is_regular_file(fsys::path(p), ec);
}

std::wstring ChangeExt(const std::wstring& f, const wchar_t* ext) {
    std::size_t slash = f.find_last_of(L"\\/"), dot = f.find_last_of(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return f + ext;
    return f.substr(0, dot) + ext;
}

bool ExtIs(const std::wstring& f, const wchar_t* ext) {
    std::size_t slash = f.find_last_of(L"\\/"), dot = f.find_last_of(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return false;
    return EqualText(f.substr(dot + 1), ext);
}

// A trace only when the log level asks for it: a line per statement would flood the log.
void TraceAt(int level, const std::wstring& text) {
    if (TraceLogLevel >= level) Trace(text, level);
}

class TTraceLog : public IExtBuildLog {
public:
    void LogMsg(const std::wstring& msg, int) override { Trace(L"Build: " + msg, 5); }
    void SetProgress(int) override {}
};

struct TUniqueNames {
    IRunForm& f;
    explicit TUniqueNames(IRunForm& form) : f(form) { f.SuspendUniqueNames(true); }
    ~TUniqueNames() { f.SuspendUniqueNames(false); }
};

} // namespace

int CompareCmdName(const std::wstring& a, const std::wstring& b) {
    std::wstring x = fs::FromU(fs::AsciiUpper(fs::ToU(a))), y = fs::FromU(fs::AsciiUpper(fs::ToU(b)));
    return x.compare(y);
}

TExtensionManager& ExtensionManager() {
    if (!Instance()) Instance() = std::make_unique<TExtensionManager>();
    return *Instance();
}

TExtensionManager* ExistingExtensionManager() { return Instance().get(); }

void FreeExtensionManager() { Instance().reset(); }

TExtensionManager::TExtensionManager() {
    InitScriptApi();
    RegisterPortableBridges();
    if (ExtensionsDir().empty()) ExtensionsDir() = GetAppDir() + L"extensions";
    DataDir = GetDataDir();
    if (IsExtIdeExe())
        LoadExtensions();
    else
        LoadBuildData();
}

TExtensionManager::~TExtensionManager() {
    FUnits.clear();
    FResFiles.clear();
    FRunScripts.clear();
    FreeBuildData();
}

std::wstring TExtensionManager::DataFileName() const {
    std::wstring d = DataDir;
    if (!d.empty() && d.back() != L'\\' && d.back() != L'/') d += kSep;
    return d + ExtDataFileName;
}

TUnitInfo* TExtensionManager::FindUnit(const std::wstring& fileName) const {
    for (auto& u : FUnits)
        if (EqualText(u->FileName, fileName)) return u.get();
    return nullptr;
}

// ---- the folder

void TExtensionManager::LoadExtensions() {
    FUnits.clear();
    ScanExtensionFolder(ExtensionsDir());
}

void TExtensionManager::ScanExtensionFolder(const std::wstring& folder) {
    std::error_code ec;
    // in the order of names ignoring case, as the Windows file systems list them, on every
    // system: which of two equal dialogs is "first" must not depend on the disk
    std::vector<std::pair<std::wstring, bool>> entries;
    for (fsys::directory_iterator it(fsys::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code dec;
        entries.push_back({it->path().filename().wstring(), it->is_directory(dec)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return CompareCmdName(a.first, b.first) < 0; });
    for (const auto& [name, isDir] : entries) {
        if (name == L"." || name == L"..") continue;
        std::wstring full = folder + kSep + name;
        if (isDir) {
            ScanExtensionFolder(full);
            continue;
        }
        if (!ExtIs(name, L"pas")) continue;
        auto u = std::make_unique<TUnitInfo>();
        u->FileName = full;
        std::wstring form = ChangeExt(full, L".dfm"), manifest = ChangeExt(full, L".xml");
        if (FileExists(form)) u->FormFile = form;
        TUnitInfo& unit = *u;
        FUnits.push_back(std::move(u));
        if (FileExists(manifest)) {
            try {
                unit.Load(manifest);
                unit.DbVerNum = StrToVer(unit.DbVer.c_str());
            } catch (const std::exception& e) {
                std::wstring msg = dynamic_cast<const EScriptError*>(&e) ? static_cast<const EScriptError&>(e).Message()
                                                                         : fs::FromU(fs::Utf8ToU(e.what()));
                Trace(L"Failed to load " + manifest + L"\r\n" + msg, -1);
            }
        } else {
            unit.UnitType = unit.FormFile.empty() ? suSecondaryUnit : suSecondaryForm;
        }
    }
}

// ---- selecting object dialogs

void TExtensionManager::GetCommands(int dbType, uint32_t serverVersion, const std::wstring& ctxObjType,
                                    const std::wstring& subObjTypes, TScriptDlgType dialogType,
                                    std::vector<TUnitInfo*>& list) {
    for (auto& up : FUnits) {
        TUnitInfo* u = up.get();
        if (u->UnitType != suObjDialog) continue;
        if (!(u->DlgType == dialogType || (u->DlgType == dtCreateOrAlter && dialogType != dtCustom))) continue;
        if (dialogType == dtCustom && (u->CmdName.empty() || !subObjTypes.empty())) continue;
        bool applies = false;
        if (dialogType == dtCustom && u->ObjType == L"*") {
            applies = true;
        } else if (u->DbType == dbType && u->DbVerNum <= serverVersion) {
            applies = (dialogType != dtAlter && u->ObjType.empty()) ||
                      (InCommaList(ctxObjType, u->ObjType) && (subObjTypes.empty() || subObjTypes == L"-")) ||
                      (dialogType == dtCreate && InCommaList(ctxObjType, u->PrnObjType) &&
                       (subObjTypes.empty() || InCommaList(u->ObjType, subObjTypes)));
        }
        if (!applies) continue;
        if (dialogType == dtAlter) {
            if (list.empty())
                list.push_back(u);
            else if (list.back()->DbVerNum < u->DbVerNum)
                list.back() = u;
            continue;
        }
        auto same = std::find_if(list.rbegin(), list.rend(), [&](TUnitInfo* e) {
            return EqualText(e->CmdName, u->CmdName) && EqualText(e->ObjType, u->ObjType);
        });
        if (same == list.rend())
            list.push_back(u);
        else if ((*same)->DbVerNum < u->DbVerNum)
            *same = u;
    }
    std::sort(list.begin(), list.end(),
              [](TUnitInfo* a, TUnitInfo* b) { return CompareCmdName(a->CmdName, b->CmdName) < 0; });
}

// ---- building a unit

TexScript* TExtensionManager::CreateUnitScript(IRunForm* owner, IRunForm& form) {
    TfsScript* parent = owner && owner->Script() ? static_cast<TfsScript*>(owner->Script()) : &fsGlobalUnit();
    auto s = std::make_unique<TexScript>(parent);
    s->Form = &form;
    TexScript* raw = s.get();
    form.SetScript(std::move(s));
    return raw;
}

void TExtensionManager::CompileToIL(TfsScript& script, TStream& out, const std::wstring& unitName) {
    if (!script.Compile()) {
        // a used unit that failed to build (its compile or its main block) is the error, not the
        // uses clause that reached it
        if (FNestedError) {
            std::exception_ptr e = FNestedError;
            FNestedError = nullptr;
            std::rethrow_exception(e);
        }
        FLastPos = script.ErrorPos;
        // an error inside a unit taken in as text names that unit
        std::wstring where = unitName;
        if (!script.ErrorUnit.empty()) where = GetUnitNameOfFile(GetUnitFileName(script.ErrorUnit));
        throw ECompileError(script.ErrorMsg, script.ErrorPos,
                            unitName.empty() && script.ErrorUnit.empty() ? L"" : where);
    }
    std::vector<uint8_t> il = script.SaveIL();
    out.SetSize(0);
    out.SetPosition(0);
    out.Write(il.data(), int64_t(il.size()));
    out.SetPosition(0);
}

namespace {

std::vector<uint8_t> StreamBytes(TStream& s) { return s.Bytes(); }

bool LoadCodeInto(TfsScript& script, TStream& code) {
    std::vector<uint8_t> b = StreamBytes(code);
    return script.LoadIL(b.data(), b.size());
}

} // namespace

IRunForm* TExtensionManager::BuildUnit(IRunForm* owner, TUnitInfo* unit) {
    if (std::find(FBuilding.begin(), FBuilding.end(), unit) != FBuilding.end()) {
        std::wstring chain;
        for (TUnitInfo* b : FBuilding) chain += GetUnitNameOfFile(b->FileName) + L" -> ";
        throw EScriptError(L"Circular use of units: " + chain + GetUnitNameOfFile(unit->FileName));
    }
    FBuilding.push_back(unit);
    struct TPop {
        std::vector<TUnitInfo*>& v;
        ~TPop() { v.pop_back(); }
    } pop{FBuilding};

    IRunForm* form = CreateRunForm(owner ? &owner->Component() : nullptr);
    std::unique_ptr<TComponent> guard(&form->Component());
    TUniqueNames names(*form);
    std::vector<std::wstring> events;
    TexScript* script = nullptr;
    if (unit->Compiled()) {
        if (unit->FormBin) {
            unit->FormBin->SetPosition(0);
            ReadFormStream(*unit->FormBin, form->Component(), &events);
        }
        script = CreateUnitScript(owner, *form);
        AddScriptGlobals(*script, &form->Component(), FBuildCtx.get());
        if (unit->Used)
            for (TUnitInfo* used : *unit->Used) AddUsedUnit(*form, used);
        if (unit->Resources)
            for (TResourceInfo* r : *unit->Resources) AddResourceObject(*script, *r);
        unit->CodeIL->SetPosition(0);
        if (!LoadCodeInto(*script, *unit->CodeIL))
            throw ECompileError(script->ErrorMsg, L"", GetUnitNameOfFile(unit->FileName));
        if (unit->EventsIL && !FBuildOnly) {
            auto ev = std::make_unique<TfsScript>(script);
            unit->EventsIL->SetPosition(0);
            if (!LoadCodeInto(*ev, *unit->EventsIL)) throw ECompileError(ev->ErrorMsg, L"", L"");
            ev->Execute();
            script->AdoptObject(ev.release());
        }
    } else {
        unit->ClearBin();
        unit->CodeIL = std::make_unique<TMemoryStream>();
        unit->Used = std::make_unique<std::vector<TUnitInfo*>>();
        unit->Resources = std::make_unique<std::vector<TResourceInfo*>>();
        if (!unit->FormFile.empty()) {
            ReadFormFile(unit->FormFile, form->Component(), &events);
            unit->FormBin = std::make_unique<TMemoryStream>();
            WriteFormStream(*unit->FormBin, form->Component(), false, &events);
        }
        script = CreateUnitScript(owner, *form);
        std::wstring text;
        if (!LoadFileText(unit->FileName, text))
            throw EScriptError(L"Cannot open file \"" + unit->FileName + L"\"", L"EFOpenError");
        script->Lines = text;
        AddScriptGlobals(*script, &form->Component(), FBuildCtx.get());
        script->Tag = unit;
        script->OnGetUnit = [this](TfsScript& sender, const std::wstring& name, std::wstring& out) {
            ResolveUnit(sender, name, out);
        };
        try {
            CompileToIL(*script, *unit->CodeIL, GetUnitNameOfFile(unit->FileName));
        } catch (...) {
            // a unit whose compile failed stays uncompiled, with an empty code stream
            unit->CodeIL->SetSize(0);
            throw;
        }
        std::vector<std::wstring> lines{L"begin"};
        for (const std::wstring& e : events) {
            std::size_t eq = e.find(L'=');
            if (eq == std::wstring::npos) continue;
            std::wstring handler = e.substr(eq + 1);
            if (!script->FindLocal(handler)) continue; // no routine of that name: dropped silently
            lines.push_back(e.substr(0, eq) + L":=@" + handler + L";");
        }
        lines.push_back(L"end.");
        if (lines.size() > 2) {
            auto ev = std::make_unique<TfsScript>(script);
            for (const std::wstring& l : lines) ev->Lines += l + L"\r\n";
            unit->EventsIL = std::make_unique<TMemoryStream>();
            CompileToIL(*ev, *unit->EventsIL, L"");
            if (!FBuildOnly) ev->Execute();
            script->AdoptObject(ev.release());
        }
    }
    if (!FBuildOnly) {
        if (FRegUsedUnit) FRegUsedUnit(script, unit->FileName, form);
        script->Execute();
    }
    guard.release();
    return form;
}

void TExtensionManager::ResolveUnit(TfsScript& sender, const std::wstring& unitName, std::wstring& unitText) {
    unitText.clear();
    auto* user = static_cast<TUnitInfo*>(sender.Tag);
    if (ExtIs(unitName, L"xml") || ExtIs(unitName, L"txt") || ExtIs(unitName, L"bmp")) {
        std::wstring path = GetExtFileName(unitName);
        if (!FileExists(path)) throw EScriptError(L"Resource file " + path + L" does not exist.");
        TResourceInfo* res = nullptr;
        for (auto& r : FResFiles)
            if (EqualText(r->FileName, path)) res = r.get();
        if (!res) {
            auto r = std::make_unique<TResourceInfo>();
            r->FileName = path;
            auto data = std::make_unique<TMemoryStream>();
            if (!data->LoadFromFile(path)) throw EScriptError(L"Cannot open file \"" + path + L"\"", L"EFOpenError");
            r->Data = std::move(data);
            res = r.get();
            FResFiles.push_back(std::move(r));
        }
        if (user) {
            if (!user->Resources) user->Resources = std::make_unique<std::vector<TResourceInfo*>>();
            user->Resources->push_back(res);
        }
        AddResourceObject(sender, *res);
        return;
    }
    std::wstring path = GetUnitFileName(unitName);
    TUnitInfo* unit = FindUnit(path);
    if (!unit) throw EScriptError(L"Unit " + path + L" is not found.");
    if (unit->UnitType == suSecondaryUnit) {
        if (!LoadFileText(path, unitText)) throw EScriptError(L"Cannot open file \"" + path + L"\"", L"EFOpenError");
        if (FRegUsedUnit) FRegUsedUnit(nullptr, path, nullptr);
        return;
    }
    if (user) {
        if (!user->Used) user->Used = std::make_unique<std::vector<TUnitInfo*>>();
        if (std::find(user->Used->begin(), user->Used->end(), unit) != user->Used->end())
            throw EScriptError(L"Duplicate uses of unit '" + unitName + L"' from unit '" +
                               GetUnitNameOfFile(user->FileName) + L"'");
        if (unit->Used && std::find(unit->Used->begin(), unit->Used->end(), user) != unit->Used->end())
            throw EScriptError(L"Cross-reference to unit '" + unitName + L"' from unit '" +
                               GetUnitNameOfFile(user->FileName) + L"'");
        user->Used->push_back(unit);
    }
    auto* s = dynamic_cast<TexScript*>(&sender);
    if (!s || !s->Form) throw EScriptError(L"Unit " + path + L" is used by a script without a form");
    try {
        AddUsedUnit(*s->Form, unit);
    } catch (...) {
        FNestedError = std::current_exception();
        throw;
    }
    ++unit->UsingCount;
}

void TExtensionManager::AddUsedUnit(IRunForm& usingForm, TUnitInfo* unit) {
    IRunForm* used = BuildUnit(&usingForm, unit);
    TComponent& uf = used->Component();
    TexScript* s = usingForm.Script();
    std::wstring cls = L"T" + uf.Name();
    // a TForm where the palettes made one (Windows); the form's own class elsewhere
    TfsClassVariable* native = s->ClassOf(uf.ClassInfo());
    std::wstring ancestor = s->FindClass(L"TForm") ? L"TForm" : native ? native->Name() : L"TComponent";
    auto ref = std::make_unique<TUnitRefClass>(s, cls, ancestor, &uf.ClassInfo(), used->Script());
    for (int i = 0; i < uf.ComponentCount(); ++i) {
        TComponent* c = uf.Components(i);
        if (c->Name().empty()) continue;
        TfsClassVariable* cc = fsGlobalUnit().ClassOf(c->ClassInfo());
        ref->AddComponent(c->Name(), cc ? cc->Name() : L"TComponent");
    }
    s->AddClassVariable(std::move(ref));
    s->AddVariable(uf.Name(), cls, fsObjectValue(&uf));
}

void TExtensionManager::AddResourceObject(TfsScript& script, TResourceInfo& res) {
    if (!res.Data) return;
    res.Data->SetPosition(0);
    TObject* obj = nullptr;
    switch (res.ResType()) {
        case rtXml: {
            auto doc = std::make_unique<TfsXMLDocument>();
            std::vector<uint8_t> b = res.Data->Bytes();
            doc->LoadFromBytes(std::string(b.begin(), b.end()));
            obj = doc.release();
            break;
        }
        case rtTxt: {
            auto list = std::make_unique<TStringList>();
            std::vector<uint8_t> b = res.Data->Bytes();
            std::wstring text;
            // decoded by its byte-order mark, as text files are read
            if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
                for (std::size_t i = 2; i + 1 < b.size(); i += 2) text += wchar_t(b[i] | (b[i + 1] << 8));
            } else {
                std::size_t p = b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
                text =
                    fs::FromU(fs::Utf8ToU(std::string_view(reinterpret_cast<const char*>(b.data()) + p, b.size() - p)));
            }
            list->SetText(text);
            obj = list.release();
            break;
        }
        case rtBmp:
            if (ExtManagerUi().loadBitmap) obj = ExtManagerUi().loadBitmap(*res.Data);
            break;
        case rtUnknown:
            return;
    }
    if (!obj) return;
    if (auto* ex = dynamic_cast<TexScript*>(&script))
        ex->AddResObj(res.Name(), obj);
    else {
        script.AdoptObject(obj);
        script.AddObject(res.Name(), obj);
    }
}

// ---- running

void TExtensionManager::RegisterRunScript(TfsScript* script, const std::wstring& fileName, IRunForm*) {
    if (!script) return;
    // entries of scripts that are gone leave: a live script is never mapped to another unit
    FRunScripts.erase(
        std::remove_if(FRunScripts.begin(), FRunScripts.end(), [](const TRunScript& r) { return r.alive.expired(); }),
        FRunScripts.end());
    script->OnRunLine = [this](TfsScript& s, const std::wstring& unit, const std::wstring& pos) {
        ScriptRunLine(s, unit, pos);
    };
    FRunScripts.push_back({fileName, script, script->AliveToken()});
}

void TExtensionManager::ScriptRunLine(TfsScript& sender, const std::wstring& unitName, const std::wstring& sourcePos) {
    // while an exception passes through finally blocks, the failing statement stays the last one
    if (fs::ScriptUnwinding()) return;
    FLastUnit = unitName;
    FLastPos = sourcePos;
    if (&sender != FLastScript || FLastAlive.expired() || FLastScriptFile.empty()) {
        FLastScript = &sender;
        FLastAlive = sender.AliveToken();
        FLastScriptFile = FindRunScriptUnit(&sender);
    }
    if (TraceLogLevel >= 5)
        TraceAt(5, L"Script exec: " + (unitName.empty() ? GetUnitNameOfFile(FLastScriptFile) : unitName) + L" (" +
                       sourcePos + L")");
}

std::wstring TExtensionManager::FindRunScriptUnit(const TfsScript* script) const {
    for (const TfsScript* s = script; s; s = s->Parent())
        for (const TRunScript& r : FRunScripts)
            if (r.script == s && !r.alive.expired()) return r.fileName;
    return L"";
}

bool TExtensionManager::TakeReportFields(std::wstring& unit, std::wstring& pos) {
    if (FHook == hookOff) return false;
    unit = FLastUnit.empty() ? FLastScriptFile : FLastUnit;
    pos = FLastPos;
    if (FHook == hookOnce) FHook = hookOff;
    return true;
}

int TExtensionManager::RunUnit(IqvExtenstionInterface* context, TUnitInfo* unit, bool onlyModal) {
    (void)onlyModal;
    FHook = hookOn;
    FRegUsedUnit = [this](TfsScript* s, const std::wstring& f, IRunForm* form) { RegisterRunScript(s, f, form); };
    FBuildOnly = false;
    FBuildCtx = TIntf<IqvExtenstionInterface>(context);
    int result = 0;
    try {
        IRunForm* form;
        try {
            form = BuildUnit(nullptr, unit);
        } catch (const ECompileError& e) {
            FLastUnit = e.UnitName.empty() ? unit->FileName : GetUnitFileName(e.UnitName);
            FLastPos = e.ErrorPos;
            throw;
        }
        if (form->Shown()) {
            result = 0; // shown modelessly: it lives on its own
        } else {
            TfsRoutineInfo compose = form->Script() ? form->Script()->FindRoutine(L"ComposeSQL") : TfsRoutineInfo();
            if (compose && ExtManagerUi().runDdlWrapper) {
                result = ExtManagerUi().runDdlWrapper(form, compose, context, unit->DlgType == dtCreateOrAlter);
            } else {
                delete &form->Component();
                result = 0;
            }
        }
    } catch (...) {
        FBuildCtx = TIntf<IqvExtenstionInterface>();
        FHook = hookOnce; // the report built for this error still gets the script's fields
        throw;
    }
    FBuildCtx = TIntf<IqvExtenstionInterface>();
    FHook = hookOff;
    return result;
}

void TExtensionManager::ClearBuildData() {
    for (auto& u : FUnits)
        if (u->Compiled()) u->ClearBin();
    FResFiles.clear();
}

// ---- the data file

bool TExtensionManager::LoadBuildData() {
    FUnits.clear();
    FResFiles.clear();
    FreeBuildData();
    std::wstring path = DataFileName();
    if (!FileExists(path) || IsExtIdeExe()) return false;
    try {
        FBuildData = ReadExtData(path, FUnits, FResFiles);
    } catch (const std::exception& e) {
        std::wstring msg = dynamic_cast<const EScriptError*>(&e) ? static_cast<const EScriptError&>(e).Message()
                                                                 : fs::FromU(fs::Utf8ToU(e.what()));
        Trace(L"Extension manager exception: " + msg, 1);
        return false;
    }
    return true;
}

void TExtensionManager::SaveBuildData(const std::wstring& fileName) {
    std::vector<uint8_t> bytes = WriteExtData(FUnits, FResFiles);
    if (!SaveFileBytes(fileName, std::string(bytes.begin(), bytes.end())))
        throw EScriptError(L"Cannot write the extensions data file " + fileName, L"EFCreateError");
}

void TExtensionManager::FreeBuildData() { FBuildData.reset(); }

// ---- the build

namespace {

std::function<bool(const std::wstring&)>& InUseProbe() {
    static std::function<bool(const std::wstring&)> p;
    return p;
}

} // namespace

void SetDataFileInUseProbe(std::function<bool(const std::wstring&)> probe) { InUseProbe() = std::move(probe); }

bool TExtensionManager::BuildAll(IqvExtenstionInterface* context, IExtBuildLog* log) {
    std::wstring path = DataFileName();
    // the file is replaced only once the new one is whole: it stays until then, and a file
    // that another process maps cannot be replaced, which the probe tells first
    if (FileExists(path) && InUseProbe() && InUseProbe()(path)) {
        ShowError(L"Quorvane extensions data file is in use. Cloase all targets and repeat operation.");
        return false;
    }
    TTraceLog traceLog;
    if (!log && ExtManagerUi().makeBuildLog) log = ExtManagerUi().makeBuildLog();
    IExtBuildLog& lg = log ? *log : traceLog;
    struct TDone {
        IExtBuildLog& l;
        ~TDone() { l.Done(); }
    } done{lg};
    lg.LogMsg(L"Start building extensions", 1);
    lg.LogMsg(L"Loading unit information...", 1);
    lg.ProcessMessages();
    LoadExtensions();
    int n = int(FUnits.size());
    lg.LogMsg(L"Found " + CountNoun(n, L"unit") + L".", 1);
    lg.SetProgress(1000 / (n + 1));
    FBuildCtx = TIntf<IqvExtenstionInterface>(context);
    FBuildOnly = true;
    FRegUsedUnit = nullptr;
    for (int index = n - 1; index >= 0; --index) {
        if (std::size_t(index) < FUnits.size() && FUnits[std::size_t(index)]->UnitType == suObjDialog) {
            TUnitInfo* u = FUnits[std::size_t(index)].get();
            lg.LogMsg(L"Compile unit " + u->FileName, 0);
            try {
                IRunForm* form = BuildUnit(nullptr, u);
                delete &form->Component();
            } catch (const ECompileError& e) {
                lg.LogMsg(L"Error in unit " + e.UnitName + L" at " + e.ErrorPos + L": " + e.Message(), 2);
                FUnits.erase(FUnits.begin() + index);
            } catch (const EScriptError& e) {
                lg.LogMsg(L"Exception: " + e.Message(), 2);
                FUnits.erase(FUnits.begin() + index);
            } catch (const std::exception& e) {
                lg.LogMsg(L"Exception: " + fs::FromU(fs::Utf8ToU(e.what())), 2);
                FUnits.erase(FUnits.begin() + index);
            }
        }
        lg.SetProgress(int(std::lround(double(n + 1 - index) * 1000.0 / double(n + 1))));
        lg.ProcessMessages();
    }
    for (std::size_t i = FUnits.size(); i-- > 0;) {
        TUnitInfo* u = FUnits[i].get();
        bool drop = false;
        if (u->UnitType == suSecondaryUnit) {
            drop = true; // its text is compiled into the units that use it
        } else if (u->UnitType == suObjDialog && !u->Compiled()) {
            lg.LogMsg(L"Unit " + u->FileName + L" was not compiled; it is unloaded.", 3);
            drop = true;
        } else if (u->UnitType == suSecondaryForm && (u->UsingCount == 0 || !u->Compiled())) {
            lg.LogMsg(L"Secondary unit " + u->FileName + L" is not used anywhere; it is unloaded.", 3);
            drop = true;
        }
        if (!drop) continue;
        // units that used a dropped one lose it from their lists: the file names no missing unit
        for (auto& other : FUnits)
            if (other->Used)
                other->Used->erase(std::remove(other->Used->begin(), other->Used->end(), u), other->Used->end());
        FUnits.erase(FUnits.begin() + std::ptrdiff_t(i));
    }
    lg.LogMsg(L"Saving " + CountNoun(int(FUnits.size()), L"unit"), 1);
    // written beside the file, then put in its place in one step
    std::wstring tmp =
        path + L"." + std::to_wstring(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000) + L".tmp";
    try {
        SaveBuildData(tmp);
        if (!PrefsReplaceFile(tmp, path))
            throw EScriptError(L"Cannot replace the extensions data file " + path, L"EFCreateError");
    } catch (...) {
        std::error_code ec;
        fsys::remove(fsys::path(tmp), ec);
        FBuildCtx = TIntf<IqvExtenstionInterface>();
        throw;
    }
    FBuildCtx = TIntf<IqvExtenstionInterface>();
    lg.LogMsg(L"End building extensions", 1);
    return true;
}

} // namespace qv

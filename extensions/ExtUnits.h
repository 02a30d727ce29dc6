// What an extension is, on disk and in memory. A unit is a ".pas" file of the extensions
// folder (any depth), with an optional manifest (".xml" of the same name, written by hand by
// extension authors) and an optional form (".dfm"). TUnitInfo is one unit with its manifest
// and its compiled state (code, event code and compact form, kept as streams); TResourceInfo
// is one resource file (".xml", ".txt", ".bmp") that units name in their "uses".
//
// Manifest: <qvext type="2" cmdname="Edit Table" dbtype="7" dbminver="9.2">
//             <objdialog objtype="table" prnobjtype="" dlgtype="1"/></qvext>
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/ScriptStreams.h"

namespace qv {

enum TScriptUnitType : uint8_t { suSecondaryForm = 0, suSecondaryUnit = 1, suObjDialog = 2 };
enum TScriptDlgType : uint8_t { dtCustom = 0, dtAlter = 1, dtCreate = 2, dtCreateOrAlter = 3 };
enum TResourceType : uint8_t { rtUnknown = 0, rtXml = 1, rtTxt = 2, rtBmp = 3 };

class TScriptMetaData {
public:
    TScriptUnitType UnitType = suSecondaryForm;
    uint8_t DbType = 0; // TDbType ordinal
    std::wstring DbVer; // "major[.minor]"
    std::wstring CmdName;
    std::wstring ObjType;    // comma list, "*" or empty
    std::wstring PrnObjType; // comma list
    TScriptDlgType DlgType = dtCustom;

    virtual ~TScriptMetaData() = default;
    // Reads a manifest. Throws fs::EScriptError: the parser's message for malformed XML,
    // "Invalid Quorvane Extension manifest " + FileName for another root, a conversion error
    // for a missing or non-numeric required attribute (fields read before it keep their values).
    void Load(const std::wstring& fileName);
    // Writes the manifest (the object-dialog element only for an object dialog), replacing the
    // file through a temporary file beside it; throws fs::EScriptError when it cannot.
    void Save(const std::wstring& fileName) const;
};

class TResourceInfo;

class TUnitInfo : public TScriptMetaData {
public:
    std::wstring FileName;
    std::wstring FormFile; // empty when none (always for units read from the data file)
    uint32_t DbVerNum = 0; // major shl 16 + minor
    std::unique_ptr<TStream> CodeIL, EventsIL, FormBin;
    std::unique_ptr<std::vector<TUnitInfo*>> Used; // form units it uses, not owned
    int UsingCount = 0;
    std::unique_ptr<std::vector<TResourceInfo*>> Resources; // not owned

    // CodeIL exists and holds at least one byte.
    bool Compiled() const { return CodeIL && CodeIL->Size() > 0; }
    // Drops the compiled state; the manifest fields and file names stay.
    void ClearBin();
    ~TUnitInfo() override { ClearBin(); }
};

class TResourceInfo {
public:
    std::wstring FileName;
    std::unique_ptr<TStream> Data;
    // The file name without folder and extension: the script variable's name.
    std::wstring Name() const;
    TResourceType ResType() const;
};

} // namespace qv

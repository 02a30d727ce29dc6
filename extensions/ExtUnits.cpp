#include "extensions/ExtUnits.h"

#include <pugixml.hpp>
#include <sstream>

#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "script/ScriptValue.h"

namespace qv {

using fs::EScriptError;

namespace {

std::string U8(const std::wstring& w) { return fs::ToUtf8(fs::ToU(w)); }
std::wstring W8(const char* s) { return fs::FromU(fs::Utf8ToU(s ? s : "")); }

[[noreturn]] void NullConvert(const wchar_t* to) {
    throw EScriptError(std::wstring(L"Could not convert variant of type (Null) into type (") + to + L")",
                       L"EVariantTypeCastError");
}

int RequiredInt(const pugi::xml_node& n, const char* name) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) NullConvert(L"Integer");
    int64_t v;
    fs::TUStr text = fs::Utf8ToU(a.value());
    if (!fs::TryUStrToInt(text, v) || v < INT32_MIN || v > INT32_MAX)
        fs::ThrowConvert(L"'" + fs::FromU(text) + L"' is not a valid integer value");
    return int(v);
}

std::wstring RequiredText(const pugi::xml_node& n, const char* name) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) NullConvert(L"String");
    return W8(a.value());
}

} // namespace

void TScriptMetaData::Load(const std::wstring& fileName) {
    std::string bytes;
    if (!LoadFileBytes(fileName, bytes)) throw EScriptError(L"Cannot open file \"" + fileName + L"\"", L"EFOpenError");
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (!res)
        throw EScriptError(L"XML error at offset " + std::to_wstring(res.offset) + L": " + W8(res.description()),
                           L"EXMLError");
    pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "qvext") throw EScriptError(L"Invalid Quorvane Extension manifest " + fileName);
    // in this order: a failure leaves what came before it set
    int type = RequiredInt(root, "type");
    UnitType = TScriptUnitType(uint8_t(type));
    CmdName = RequiredText(root, "cmdname");
    DbType = uint8_t(RequiredInt(root, "dbtype"));
    DbVer = RequiredText(root, "dbminver");
    pugi::xml_node od = root.child("objdialog");
    if (!od) return;
    ObjType = W8(od.attribute("objtype").value());
    PrnObjType = W8(od.attribute("prnobjtype").value());
    int64_t dt = 0;
    if (!fs::TryUStrToInt(fs::Utf8ToU(od.attribute("dlgtype").value()), dt) || dt < 0 || dt > 255) dt = 0;
    DlgType = TScriptDlgType(uint8_t(dt));
}

void TScriptMetaData::Save(const std::wstring& fileName) const {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("qvext");
    root.append_attribute("type") = int(UnitType);
    root.append_attribute("cmdname") = U8(CmdName).c_str();
    root.append_attribute("dbtype") = int(DbType);
    root.append_attribute("dbminver") = U8(DbVer).c_str();
    if (UnitType == suObjDialog) {
        pugi::xml_node od = root.append_child("objdialog");
        od.append_attribute("objtype") = U8(ObjType).c_str();
        od.append_attribute("prnobjtype") = U8(PrnObjType).c_str();
        od.append_attribute("dlgtype") = int(DlgType);
    }
    std::ostringstream os;
    doc.save(os, "  ", pugi::format_default, pugi::encoding_utf8);
    std::string err = SaveFileWhole(fileName, os.str());
    if (!err.empty()) throw EScriptError(L"Cannot write " + fileName + L": " + W8(err.c_str()), L"EFCreateError");
}

void TUnitInfo::ClearBin() {
    FormBin.reset();
    CodeIL.reset();
    EventsIL.reset();
    Used.reset();
    Resources.reset();
    UsingCount = 0;
}

std::wstring TResourceInfo::Name() const {
    std::size_t slash = FileName.find_last_of(L"\\/");
    std::wstring n = slash == std::wstring::npos ? FileName : FileName.substr(slash + 1);
    std::size_t dot = n.find_last_of(L'.');
    return dot == std::wstring::npos ? n : n.substr(0, dot);
}

TResourceType TResourceInfo::ResType() const {
    std::size_t slash = FileName.find_last_of(L"\\/");
    std::size_t dot = FileName.find_last_of(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return rtUnknown;
    std::wstring ext = FileName.substr(dot + 1);
    if (EqualText(ext, L"xml")) return rtXml;
    if (EqualText(ext, L"txt")) return rtTxt;
    if (EqualText(ext, L"bmp")) return rtBmp;
    return rtUnknown;
}

} // namespace qv

// The kinds and states of source control, their names, and the naming of database objects as
// workspace files: what every unit of the subsystem and its callers (the explorer's states,
// refactoring, the windows) agree on.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/Kinds.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

// Repository state of a workspace item.
enum TSCSObjectStatus : uint8_t {
    os_none,
    os_add,
    os_conf,
    os_del,
    os_ign,
    os_mod,
    os_repl,
    os_nonvers,
    os_miss,
    os_new,
    os_old,
    os_changed,
    os_delWS
};
// Object kinds of the trees; ot_table .. ot_trigger are the object kinds of type folders.
enum TSCSObjectType : uint8_t {
    ot_db,
    ot_sh,
    ot_table,
    ot_view,
    ot_procedure,
    ot_function,
    ot_type,
    ot_package,
    ot_trigger,
    ot_none
};
// Database item: workspace file against database object; repository item: local copy against
// repository.
enum TSCSObjectLCStatus : uint8_t {
    olc_miss,
    olc_exists,
    olc_modified,
    olc_new,
    olc_modifiedDB,
    olc_delDB,
    olc_delWS,
    olc_conflict
};
enum TSCSUpdateStatus : uint8_t { uscNoUpdate, uscConflict, uscUpdate, uscDelete };
enum TSCSDBNodeType : uint8_t { nt_Database, nt_Type, nt_Object };

constexpr bool IsObjectKind(TSCSObjectType t) noexcept { return t >= ot_table && t <= ot_trigger; }

// "Tables" ... ("Table" ... with singular); "None" beyond the table.
std::wstring SCSObjectTypeName(TSCSObjectType t, bool singular = false);
// The object kind whose plural name equals name ignoring case; ot_none otherwise.
TSCSObjectType SCSObjectTypeByName(const std::wstring& name);
TSCSObjectType ObjTypeToSCSObjectType(TObjType t);
// Caption ("Modified") or hint of a repository state; empty for os_none.
std::wstring SCSStatusText(TSCSObjectStatus status, bool asHint);
std::wstring SCSEngineName(TSCSEngineType e); // "Subversion", "Team Foundation", "Git", "Perforce"

// File names of database objects. The double quote, % * . / : ; < > ? \ | and control
// characters become "%" and two upper-case hexadecimal digits, so the only unencoded points of
// an object file name separate schema, object and extension, and ";" never splits the
// ";"-separated path lists of jobs and commands.
std::wstring EncodeFileName(const std::wstring& name);
// Every "%" followed by two hexadecimal digits becomes that character; any other "%" stays.
std::wstring DecodeFileName(const std::wstring& name);
// DecodeFileName of the text before the first "." (empty without one).
std::wstring ExtractSchemaName(const std::wstring& name);

// MD5 of the text's UTF-8 bytes as 32 upper-case hexadecimal digits.
std::string MD5HexA(const std::wstring& text);
std::wstring MD5Hex(const std::wstring& text);
// A file's text (by its byte-order mark, else the ANSI code page); empty when unreadable.
std::wstring ReadFileRaw(const std::wstring& file);
// MD5Hex of ReadFileRaw: equal to MD5Hex of the text written by WriteWorkspaceText.
std::wstring FileMD5(const std::wstring& file);

// Message codes of log lines (OnProgress with minimum and maximum 0).
constexpr int msgHeading = -1, msgOutput = 1, msgWarning = 101, msgError = 102, msgSuccess = 103, msgInfo = 104;

} // namespace qv

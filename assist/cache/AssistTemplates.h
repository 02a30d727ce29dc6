// Refactoring templates: their macro references bound as statement parameters, the macro
// provider of one run, and the command line of the standalone editor.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "assist/cache/CacheRows.h"

namespace qv {

class TAssistManager;

// The bindable macros, ids 41 to 48 (the macro table's index + 2).
constexpr int kFirstBindableMacro = 41;
extern const wchar_t* const BindableMacros[8];

// A macro's value by id: 0 hands over the expanded body, -1 asks for the user variables.
using TGetCustomMacro = std::function<void(int macroId, std::wstring& text)>;

struct TTemplateBind {
    int macroId = 0;
    size_t pos = 0, len = 0; // the reference as written, colon included
};
// Finds ":NAME" references of the bindable macros outside comments, literals and "::" casts
// and rewrites them in place for the client, padded with blanks to the written length: OCI
// unchanged, the PostgreSQL client "$n", ADO.NET "@b<n-1>" (":b<n-1>" on Oracle), others "?".
std::vector<TTemplateBind> RewriteTemplateBinds(std::wstring& stmt, TDcType dcType, TDbType dbType);

// Runs the script statement by statement with the references bound (each macro asked once per
// statement); stops at the first failure. With pRes the results are appended to it as text:
// cells tab-separated, rows ended by a blank, or with rowLines by CR LF.
bool ExecuteTemplate(TAssistManager& am, const std::wstring& sql, std::wstring* pRes, const TGetCustomMacro& getMacro,
                     bool rowLines = false);

// The macro provider of one template run over a request.
class TTemplateHelper {
public:
    std::wstring sql; // the expanded template (macro id 0)
    TAssistData* ad = nullptr;
    std::wstring pgFunctionArgs; // the routine's argument list, for $REFACTORING_PROTO$
    uint32_t serverVsn = 0;
    void GetMacro(int macroId, std::wstring& text);
};

// The object kind keyword a template writes: PROCEDURE for real procedures of PostgreSQL 11
// and later, else the kind's name for the database.
std::wstring ObjectTypeKeyword(TCacheObject& obj, TDbType dbType, uint32_t serverVsn);

// The parameters of the standalone editor for an object's code: the manager's stored connection
// by its caption (the editor looks it up in the options; never its password or connection text)
// and the file. A connection that is not stored is left to the editor's connection dialog.
std::wstring StandaloneEditorParams(const TAssistManager& am, const std::wstring& filePath);

} // namespace qv

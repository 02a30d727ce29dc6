/*
 * Composes the text of a single object from the schema compare rules by running a comparison that
 * has a source side but no target, and registers that function as the loader for such templates.
 */
#include "compare/schema/SchCmpTemplateLoader.h"

#include "assist/cache/AssistUnit.h"
#include "compare/schema/SchemaCompare.h"
#include "foundation/MySysUtils.h"

namespace qv {

std::wstring ComposeObjectTemplate(TAssistManager& am, TAssistData& ad, const std::wstring& tmplKind,
                                   const std::wstring& newName, std::wstring& error) {
    error.clear();
    // An absent rule set gives an empty text with no error, unlike a missing connection.
    TSchemaComparePref* rules = am.GetSchemaRules();
    if (!rules) return {};
    if (!am.dbm || !am.dbm->connected) {
        error = L"There is no connection to load the object's rules from.";
        return {};
    }
    TSchemaCompare cmp;
    cmp.hasTarget = false;
    TSchCmpSide& s = cmp.objInfo[0];
    s.am = &am;
    s.ad = ad;
    s.pref = rules;
    s.srvVer = am.dbm ? am.dbm->GetServerVsn() : 0;
    // The object itself is the root, not its children.
    s.ad.qType = ad.qType == qtArgs ? qtObjects : static_cast<TQueryType>(ad.qType - 1);
    if (s.ad.qType == qtColumns) s.ad.qType = qtObjects;
    cmp.InitCompare();
    TSchCmpItem* root = cmp.CmpRoot();
    if (!root || root->objType.empty()) return {};
    cmp.Compare();
    // The new name is given once the object is loaded: its rules' queries look it up by the
    // name it has.
    root = cmp.CmpRoot();
    // The new name goes into value[0] and the loaded one into value[1], both before the template
    // is expanded.
    if (!newName.empty()) {
        root->value[0] = newName;
        root->value[1] = root->objName;
        root->linkByVal = 1;
    }
    std::wstring text = cmp.ComposeFromTemplate(cmp.CmpRoot(), tmplKind, 0);
    if (!cmp.ruleErrors.empty())
        error = L"Schema compare rule " + cmp.ruleErrors;
    else if (!cmp.loadErrors.empty())
        error = L"Schema compare query " + cmp.loadErrors + L" failed: " + cmp.lastLoadError;
    else if (!cmp.genErrors.empty())
        error = L"Schema compare template macros without a value: " + cmp.genErrors;
    // A partial text is never returned with an error. Only the first kind of error found is
    // reported: rules, then queries, then macros.
    if (!error.empty()) text.clear();
    return text;
}

void InstallSchCmpTemplateLoader() { SetSchCmpTemplateLoader(ComposeObjectTemplate); }

} // namespace qv

// The completion engine's template request: the text of one template kind composed for the
// object of a catalogue request from its connection's compare rules (the DDL of an extended
// object, its DROP or RENAME). Installed into the completion engine, which sits below this
// subsystem, by InstallSchCmpTemplateLoader.
#pragma once
#include <string>

namespace qv {

class TAssistManager;
struct TAssistData;

// Loads the object alone on one side (its query kind lowered so that the object itself is the
// root), then composes. With newName the object, loaded under its own name, is composed under
// that one. Empty with error
// set when a rule query failed, a template could not be read or a macro had no value; empty
// with no error when the rules have no such template.
std::wstring ComposeObjectTemplate(TAssistManager& am, TAssistData& ad, const std::wstring& tmplKind,
                                   const std::wstring& newName, std::wstring& error);
// Makes TAssistManager::LoadSchCmpTemplate answer through ComposeObjectTemplate.
void InstallSchCmpTemplateLoader();

} // namespace qv

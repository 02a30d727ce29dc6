// A small options tree for the target options dialog: two assistance kinds with their styles,
// snippets, refactoring rules and SQL references, and a target preference in its group.
#pragma once
#include <string>

namespace qv {

class TTargetPref;

// A fresh tree (the previous one is freed); its target preference has no caption of its own,
// exe "ssms.exe", class "VsTextEditPane", the Oracle options and scope "Current Process".
TTargetPref* NewTargetFormFixture();
// "caption|scope|assist|snips|sqlRef|dcType" of a preference of the tree.
std::wstring DescribeTargetPref(const TTargetPref* p);
int FixtureTargetCount();

} // namespace qv

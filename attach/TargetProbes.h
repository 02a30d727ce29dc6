// Which host windows of the editor kinds that need a second look become targets: the Visual
// Studio text panes of Visual Studio itself (only SQL documents) and of other hosts (not the
// results and messages panes), and the PowerBuilder script editors. Values only; the window
// side gathers the titles and classes.
#pragma once
#include <string>
#include <vector>

namespace qv {

// One ancestor of a window: its class and title.
struct TProbeWindow {
    std::wstring cls, title;
};

enum class TProbeAnswer { Accept, Refuse, RefuseHideBars };

// A Visual Studio document caption that names a SQL document: at least 5 characters without a
// trailing "*", ending in ")" before it, or holding ".sql" or ".ddl" (any case).
bool DevenvSqlCaption(const std::wstring& title);
// The text pane rule. ancestors: the parent first, then its parent, up to the top-level window.
// isSsms: the target is Management Studio.
TProbeAnswer VsEditProbe(const std::wstring& hostExe, bool isSsms, const std::vector<TProbeWindow>& ancestors);
// A PowerBuilder executable ("pb" and three characters, ".exe").
bool IsPowerBuilderExe(const std::wstring& hostExe);
// The wedit rule: in PowerBuilder only the script editors' views.
bool WeditProbe(const std::wstring& hostExe, const std::wstring& parentCls);

} // namespace qv

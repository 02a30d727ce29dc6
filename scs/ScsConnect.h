// What the repository connection dialog decides, apart from its window: which project setting
// "Connect" uses or adds and whether it changed, when "Connect" is enabled, the labels of an
// engine, the URLs and workspaces earlier projects suggest, the check of a workspace folder, and
// the partial save of the source-control settings.
//
// A setting counts as changed unless every field equals it exactly; only the workspace folder,
// a Windows path, is compared ignoring case. So a corrected password or a case-sensitive URL or
// project path is written to the options file.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "foundation/prefs/ToolPrefs.h"

namespace qv {

class TPrefsRoot;
class TTargetPref;

struct TScsConnectFields {
    std::wstring project, url, prjRoot, login, password, workspace;
    TSCSEngineType engine = scsSVN;
    bool prjOnly = false;
};

// The fields of a setting.
TScsConnectFields ScsFieldsOf(const TSCSProjectPref& p);
// "Connect" is enabled: a URL that is not blank, or an engine that needs none (Git, Perforce).
bool ScsConnectEnabled(const TScsConnectFields& f);
// "Repository URL:" ("Depot URL:" for Perforce); "Password:" ("E-Mail:" for Git, shown in clear).
const wchar_t* ScsUrlLabel(TSCSEngineType e);
const wchar_t* ScsPasswordLabel(TSCSEngineType e);
inline bool ScsPasswordMasked(TSCSEngineType e) { return e != scsGIT; }
// The URLs and the workspace folders of the settings of engine e, in their order, each once,
// none empty.
void ScsSuggestions(const TSCSPrefs& prefs, TSCSEngineType e, std::vector<std::wstring>& urls,
                    std::vector<std::wstring>& workspaces);

// "Connect": the setting named by the project name (the URL, and "/" and the project path
// when there is one, for an empty name), found ignoring case or added, given the fields; changed
// tells whether it differs from what it was (a new one always does). With trm, the target's last
// project becomes it (another last project counts as a change).
TSCSProjectPref* ScsApplyConnect(TSCSPrefs& prefs, const TScsConnectFields& fields, TTargetPref* trm, bool& changed);
// The workspace folder exists or can be made (one level); made when missing.
bool ScsWorkspaceUsable(const std::wstring& dir);
constexpr const wchar_t* kScsBadWorkspace =
    L"A valid Workspace Path parameter is required. Please enter valid path and then try again.";

// Writes root's source-control settings (and trm's last project) to the options file and
// nothing else: a fresh copy of the file takes them and is saved.
bool SaveSCSProjects(TPrefsRoot& root, TTargetPref* trm);

// The root of the first Perforce client the server at port lists for login ("" when none or the
// server cannot be asked). The password never stands on the command line: when the server wants a
// login, the client logs in with the password on its standard input and asks again.
std::wstring ScsP4ClientRoot(const std::wstring& tool, const std::wstring& port, const std::wstring& login,
                             const std::wstring& password, int timeoutMs = 3000);

// ---- The search of the drives for working copies ----
// A folder that holds ".svn" (kind 1, Subversion) or ".git" (kind 2, Git), ignoring case.
struct TFoundWorkingCopy {
    std::wstring folder; // without a trailing separator
    int kind = 0;
};
// How far one search goes: folders at most maxDepth levels below the root, at most maxFolders
// folders in all, links (junctions, symbolic links: isLink) never entered, so the walk always
// ends; stop, asked before each folder, ends it at once. A folder that cannot be listed is
// passed over.
struct TWorkingCopyScan {
    int maxDepth = 6;
    std::size_t maxFolders = 200000;
    std::function<bool()> stop;
    std::function<bool(const std::wstring& path)> isLink; // empty: the file system's symbolic links
};
// The working copies under root, in the order the walk meets them; visited counts the folders
// listed.
std::vector<TFoundWorkingCopy> ScanForWorkingCopies(const std::wstring& root, const TWorkingCopyScan& how,
                                                    std::size_t* visited = nullptr);
// "Searching for workspaces..." once done: "3 local workspaces found." ("1 local workspace").
std::wstring FoundWorkspacesText(std::size_t n);

} // namespace qv

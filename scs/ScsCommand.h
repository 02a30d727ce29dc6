// The source-control commands of the editor's context menu and of the explorer's "Source
// Control" submenu (61016 to 61029), on the database object at hand: the object of the explorer
// node or of the editor's completion context, or the name selected or pointed at in the editor.
// One TSCSCommandExecutor per command works out which database, type folder or object is meant,
// builds its repository path and workspace file, and starts the matching operation of the
// project. For "Edit Workspace Version" it is the sink of the download it starts: when the
// repository does not hold the object, the file is made from the database's DDL instead; any
// other error of the download (network, login) is shown and nothing is written.
//
// Portable: the caller (the source-control module) turns its catalogue request into a
// TScsCmdContext. Names in the context are decoded; the executor encodes them for paths.
#pragma once
#include <cstdint>
#include <span>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Kinds.h"
#include "module/CmdRegistry.h"
#include "scs/ScsEngine.h"

namespace qv {

class TAssistManager;
class TEditCtrl;
class TPrefsRoot;
class TTargetPref;
class TSCSProject;
class TSCSRepTreeItem;

struct TScsCmdContext {
    // The caller gave a catalogue request (the explorer's node, the editor's context).
    bool request = false;
    std::wstring db;           // the request's database; "" none, "noDB" for kinds without databases
    std::wstring schema;       // the request's schema, else the connection's current one
    std::wstring object;       // the object the request holds, "" none
    TObjType objKind = otNone; // its kind
    // The editor's selected text or, without one, the dotted name under the menu point.
    std::wstring menuName;
};

// The parts of a dotted name as an editor shows it ("db"."dbo".[T 1]): quotes of each kind
// taken off, the doubled closing quote inside one made single.
std::vector<std::wstring> SplitDottedName(const std::wstring& text);

// The name "Edit Workspace Version" takes from an editor: the selected text, else the dotted
// name (quotes included) around the caret; "" when there is none.
std::wstring EditorObjectName(TEditCtrl& ec);

// The error text of a download whose object no repository path holds (every engine's own).
bool IsScsNotFoundError(const std::wstring& msg);

// The source-control module's command rows (registered by scs/win/ScsModule.cpp): the Source
// Control submenu's head (61014), "Compare Code..." (60951) and the commands 61015 to 61029. A command opens the project first (the
// hook's connection dialog when there is none), switches it to the caller's connection and acts
// on the object at hand: from the editor the catalogue object at the caret, else the
// connection's current database with the name selected or at the caret; from the explorer its
// node's request, through the object-tool openers InstallScsOpeners puts in. "Repository
// Browser..." (61015) opens the project, then the browser through the hook of the windows.
std::span<const TCmdRow> ScsRows();
struct TScsCommandHooks {
    // The connection dialog, then the project of its choice; false: none.
    bool (*selectProject)(TAssistManager* am, TPrefsRoot& root, TTargetPref* trm) = nullptr;
    // The text compare on an editor window with the compare tool of the settings.
    void (*compareCode)(uintptr_t wnd, const std::wstring& tool) = nullptr;
    // The repository browser of the project: brought to the front, else made and shown.
    void (*openBrowser)() = nullptr;
};
void SetScsCommandHooks(const TScsCommandHooks& hooks);
// The window of the editor that ran the last source-control command (0: none yet): where a
// workspace file the command opens goes.
uintptr_t ScsCommandWindow();
void InstallScsOpeners(bool on);

class TSCSCommandExecutor final : public TSCSEngineEvents, public std::enable_shared_from_this<TSCSCommandExecutor> {
public:
    // Does the whole command; lPar above 0 names a type folder of the context's database.
    static void Run(TSCSProject& prj, uint32_t cmd, const TScsCmdContext& ctx, intptr_t lPar,
                    const TSCSRepTreeItem* rep_it);
    void OnError(const std::wstring& msg, bool isFatal) override;

    // What the command worked out (read by tests through Run's trace).
    std::wstring obj_name, schema, db, dbPath, local_file_path;
    TSCSObjectType obj_type = ot_none;

    TSCSCommandExecutor(TSCSProject& prj, uint32_t cmd, const TScsCmdContext& ctx);

protected:
    std::wstring ClassName() const override { return L"TSCSCommandExecutor"; }

private:
    void Start(intptr_t lPar, const TSCSRepTreeItem* rep_it);
    void EditWorkspace(const TSCSRepTreeItem* rep_it);
    void FallBackToDatabase();
    TSCSProject& prj;
    uint32_t comm_id;
    TScsCmdContext ctx;
    ISCSEngineItems items;
};

} // namespace qv

/*
 * Runs the one live source-control project: it ties together the engine, the repository tree, the
 * database tree, the workspace folder and its change watcher. Init registers the project in
 * SCSProject and then builds these parts; Shutdown takes them down in a fixed order, also when
 * Init fails half-way. Operations such as commits and comparisons collect their items and hand
 * them to a task. The lists of tasks, threads and windows have a lock each, and the database tree
 * has the recursive FDbTreeLock. Lookups translate between database paths, repository paths
 * (project root in front, ".sql" behind an object) and local paths.
 */
#include "scs/ScsProject.h"

#include "foundation/Errors.h"
#include "foundation/FsPath.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefsRoot.h"
#include "scs/ScsEngineGit.h"
#include "scs/ScsEngineP4.h"
#include "scs/ScsEngineSvn.h"
#include "scs/ScsEngineTfs.h"
#include "scs/ScsPlatform.h"
#include "scs/ScsTasks.h"
#include "scs/ScsUtils.h"
#include "scs/ScsWatch.h"

#include <chrono>
#include <filesystem>

namespace qv {

// Set by Init and cleared by Shutdown. Readers load it once into a local variable and test that,
// so the pointer they tested is the one they use.
std::atomic<TSCSProject*> SCSProject{nullptr};

// ---- tools, engines, the workspace --------------------------------------------------------

std::wstring ToolNotFoundText(TSCSEngineType type) {
    const wchar_t* what = L"";
    const wchar_t* exe = L"";
    switch (type) {
        case scsSVN:
            what = L"Subversion command line tool svn.exe";
            exe = L"svn.exe";
            break;
        case scsTFS:
            what = L"Team Foundation Server command line tool tf.exe";
            exe = L"tf.exe";
            break;
        case scsGIT:
            what = L"Git command line tool git.exe";
            exe = L"git.exe";
            break;
        case scsP4:
            what = L"Perforce command line tool p4.exe";
            exe = L"p4.exe";
            break;
    }
    return std::wstring(what) + L" not found.\r\nPlease enter full path to " + exe +
           L" in Quorvane's settings, then try again.";
}

namespace {

std::wstring DefaultName(TSCSEngineType t) { return ScsPlatform().defaultToolName(int(t)); }

std::wstring FindTfs() {
    // Visual Studio's installations, the highest version first.
    std::vector<std::pair<int, std::wstring>> keys;
    // The leading digits of the key name are the version: "14.0" and "14.0_Config" both give 14.
    // Names that do not start with a digit, or give 0, are passed over.
    for (const auto& k : ScsPlatform().regSubKeys(L"SOFTWARE\\Microsoft\\VisualStudio")) {
        int n = 0;
        size_t i = 0;
        while (i < k.size() && k[i] >= L'0' && k[i] <= L'9') n = n * 10 + (k[i++] - L'0');
        if (i > 0 && n > 0) keys.emplace_back(n, k);
    }
    // Compared as numbers, because as text "9.0" would come before "14.0".
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [n, k] : keys) {
        // The key is built again from the number, so a name with a suffix leads to the plain
        // "14.0" key. InstallDir is joined to the file name as it is and so has to end with a
        // separator.
        const std::wstring dir = ScsPlatform().regLocalMachine(
            L"SOFTWARE\\Microsoft\\VisualStudio\\" + std::to_wstring(n) + L".0", L"InstallDir");
        if (!dir.empty() && IsFile(dir + L"tf.exe")) return dir + L"tf.exe";
    }
    return DefaultName(scsTFS);
}

std::wstring FindP4() {
    const std::wstring root = ScsPlatform().regLocalMachine(L"SOFTWARE\\Perforce\\Environment", L"P4INSTROOT");
    std::wstring p;
    // A registered root decides alone: the program folders are tried only when there is none. If
    // p4.exe is not at the chosen place, the bare default name is left for the system to find.
    if (!root.empty()) {
        p = root + L"p4.exe";
    } else {
        p = ScsPlatform().programFilesX86() + L"Perforce\\p4.exe";
        if (!IsFile(p)) p = ScsPlatform().programFiles() + L"Perforce\\p4.exe";
    }
    return IsFile(p) ? p : DefaultName(scsP4);
}

} // namespace

std::wstring FindSCSTool(TSCSEngineType type, const TSCSPrefs& prefs) {
    std::wstring path;
    switch (type) {
        case scsSVN:
            path = prefs.svnPath;
            // The bare name "svn.exe" counts as not configured and starts the search, as "tf.exe"
            // does below; for Git and Perforce only an empty setting does.
            if (path.empty() || EqualText(path, L"svn.exe")) {
                const std::wstring pf = ScsPlatform().programFilesX86();
                path = !pf.empty() && IsFile(pf + L"Subversion\\bin\\svn.exe") ? pf + L"Subversion\\bin\\svn.exe"
                                                                               : DefaultName(scsSVN);
            }
            break;
        case scsTFS:
            path = prefs.tfsPath;
            if (path.empty() || EqualText(path, L"tf.exe")) path = FindTfs();
            break;
        case scsGIT:
            path = prefs.gitPath;
            if (path.empty()) {
                const std::wstring pf = ScsPlatform().programFilesX86();
                path =
                    !pf.empty() && IsFile(pf + L"Git\\cmd\\git.exe") ? pf + L"Git\\cmd\\git.exe" : DefaultName(scsGIT);
            }
            break;
        case scsP4:
            path = prefs.p4Path;
            if (path.empty()) path = FindP4();
            break;
        default:
            throw std::runtime_error("Invalid engine type.");
    }
    // Started once to prove that it runs; only a failure to start counts.
    TScsCmd c;
    c.args.push_back(path);
    if (type == scsGIT) c.args.push_back(L"--version");
    int code = 0;
    ExecSCSTool(c, code, 60000, L"", 1);
    // Other exit codes pass: a client that starts and then complains about missing arguments has
    // still proved that it runs.
    if (code == -1) throw std::runtime_error(EncodeUtf8(ToolNotFoundText(type)));
    // Arguments are quoted one by one, so the long form is kept (the short one only where the
    // system has it and asked for it: nothing here needs it).
    return path;
}

std::wstring ResolveWorkspaceDir(const TSCSProjectPref& pref) {
    std::wstring base = SysSeams().appDataDir();
    if (base.empty()) base = SysSeams().userHomeDir();
    const std::wstring root = IncludeTrailingDelim(base) + ProductDirName + kPathDelim;
    std::wstring w = TrimStr(pref.wspDir);
    if (!w.empty()) {
        // A relative setting lies below the product's data folder: "Team" becomes root + "Team".
        // An absolute one is used as it stands.
        if (FsPath(w).is_relative()) w = root + w;
    } else {
        // Without a setting the folder is named after the repository's URL, turned into a valid
        // file name.
        w = root + L"Workspace" + kPathDelim + ValidFileName(pref.URL);
    }
    return IncludeTrailingDelim(w);
}

PSCSEngine CreateSCSEngine(TSCSEngineType type, IScsEngineHost* host) {
    switch (type) {
        case scsSVN:
            return std::make_shared<TSCSEngineSVN>(host);
        case scsTFS:
            return std::make_shared<TSCSEngineTFS>(host);
        case scsGIT:
            return std::make_shared<TSCSEngineGIT>(host);
        case scsP4:
            return std::make_shared<TSCSEngineP4>(host);
    }
    throw std::runtime_error("Invalid engine type.");
}

std::wstring DbItemLocalPath(TSCSProject& prj, const TSCSDBTreeItem& item) {
    // Goes from database item to repository path to local path. The trailing separator is cut, so
    // folders and files come back in the same form.
    return ExcludeTrailingSlash(prj.RepToLocalPath(prj.GetRepPath(item)));
}

// ---- creation and end -------------------------------------------------------------------

TSCSProject::TSCSProject(TAssistManager* _am, TSCSProjectPref* _pref) : am(_am), pref(_pref) {
    Init(_am ? ScsAssistDatabase(_am) : nullptr);
}

TSCSProject::TSCSProject(std::unique_ptr<IScsDatabase> db, TSCSProjectPref* _pref) : am(nullptr), pref(_pref) {
    // Asked before the next line moves db away. Without a database both stay null, and the project
    // runs with no database connection.
    am = db ? db->Assist() : nullptr;
    Init(std::move(db));
}

void TSCSProject::Init(std::unique_ptr<IScsDatabase> db) {
    if (TSCSProject* old = SCSProject.load()) {
        // Thrown before the try block, so Shutdown does not run and the project that already
        // exists keeps its registration.
        if (old != this) throw std::runtime_error("A source-control project exists already.");
    }
    // Registered before the parts are built, because callbacks such as the one in GetMetaFile find
    // the project through this pointer.
    SCSProject.store(this);
    FDb = std::move(db);
    try {
        dirNotify = new TMyShellChangeThread([this] { WS_Updated(); });
        FWorkspaceDir = ResolveWorkspaceDir(*pref);
        // The folder has to exist before the watcher gets it: a notifier cannot open a missing
        // folder.
        ForceDirs(FWorkspaceDir);
        dirNotify->SetDirectory(ExcludeTrailingSlash(FWorkspaceDir));
        dirNotify->Start();
        repo_obj_manager = std::make_unique<TSCSRepObjectManager>();
        repo_obj_manager->projectPath = ProjectPath();
        // A setting outside a preferences group has no tool paths; the empty group then makes
        // FindSCSTool search the default places.
        auto* group = dynamic_cast<TSCSPrefs*>(pref->parent);
        TSCSPrefs none(nullptr);
        const std::wstring tool = FindSCSTool(pref->engine, group ? *group : none);
        engine = CreateSCSEngine(pref->engine, this);
        // Connect may call back through the host interface and change pref->rootPath, which is why
        // the repository tree is set up only after it.
        engine->Connect(tool, pref->URL, pref->login, pref->password, FWorkspaceDir, ProjectPath());
        // The engine may have moved the project root (a Perforce view).
        repo_obj_manager->projectPath = ProjectPath();
        repo_obj_manager->Init(CmdLineMode);
        db_obj_manager = std::make_shared<TSCSDBObjectManager>();
        // The task runs beside this thread, so it starts only when the engine and both managers
        // are in place.
        LoadRepoStates();
        LastConnCheck();
    } catch (...) {
        // A constructor that throws gets no destructor call, so the parts built so far, the
        // threads and the registration must be cleared here.
        Shutdown();
        throw;
    }
}

// Each step copes with a part that is missing, since Init can stop at any point. The order
// matters: first the sources of new work (watcher, windows, tasks), then the threads, and last the
// objects they use.
void TSCSProject::Shutdown() {
    if (dirNotify) {
        try {
            dirNotify->Terminate();
        } catch (...) {
            ReportCaught(L"TSCSProject::Shutdown: the change watcher stopped"); // the project ends all the same
        }
        delete dirNotify;
        dirNotify = nullptr;
    }
    std::vector<IScsWindow*> forms;
    {
        std::lock_guard<std::mutex> g(FFormsLock);
        // Taken out under the lock but closed after it is released: a window that calls RemoveFrom
        // while it closes would otherwise block on this mutex. With FFormsDetached set, that call
        // returns at once.
        forms.swap(FForms);
        FFormsDetached = true;
    }
    // The window added last is closed first; the tasks below are stopped in the same reversed
    // order.
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) (*it)->CloseWindow();
    std::vector<TSCSTask*> tasks;
    {
        std::lock_guard<std::mutex> g(FTasksLock);
        tasks = FTasks;
        // From here on AddTask refuses, so no task can slip in after the copy was made.
        FTasksDetached = true;
    }
    for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) (*it)->Stop(false);
    // Every task thread is joined before anything it uses goes; the windows' thread keeps
    // handling the messages a stopping task may still send it.
    while (FAsyncRunning.load() > 0) {
        ScsPlatform().processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> g(FThreadsLock);
        // Swapped out so that the joins run without the lock; a thread that needs FThreadsLock
        // before it ends would otherwise never finish.
        threads.swap(FThreads);
    }
    for (auto& t : threads)
        if (t.joinable()) t.join();
    // Cleared only after the joins, so a task that is still ending can find the project, and only
    // when the pointer still means this one.
    if (SCSProject.load() == this) SCSProject.store(nullptr);
    {
        std::lock_guard<std::mutex> g(FItemStatesLock);
        FItemStates.reset();
    }
    repo_obj_manager.reset();
    engine.reset();
    db_obj_manager.reset();
    FDb.reset();
}

TSCSProject::~TSCSProject() { Shutdown(); }

int TSCSProject::TaskCount() {
    std::lock_guard<std::mutex> g(FTasksLock);
    return int(FTasks.size());
}

bool TSCSProject::AddTask(TSCSTask* task) {
    std::lock_guard<std::mutex> g(FTasksLock);
    // False tells the caller that the project is ending and the task must not run. The list holds
    // plain pointers, so a task has to leave through RemoveTask before it is destroyed.
    if (FTasksDetached) return false;
    FTasks.push_back(task);
    return true;
}

void TSCSProject::RemoveTask(TSCSTask* task) {
    std::lock_guard<std::mutex> g(FTasksLock);
    FTasks.erase(std::remove(FTasks.begin(), FTasks.end(), task), FTasks.end());
}

void TSCSProject::AdoptThread(std::thread t) {
    std::lock_guard<std::mutex> g(FThreadsLock);
    // Ownership passes to the project, whose Shutdown joins the thread.
    FThreads.push_back(std::move(t));
}

bool TSCSProject::ValidTask(const TSCSTask* task) {
    std::lock_guard<std::mutex> g(FTasksLock);
    // Only addresses are compared and the task is not touched, so the question may be asked about
    // a pointer whose task is already gone.
    return std::find(FTasks.begin(), FTasks.end(), task) != FTasks.end();
}

void TSCSProject::StopTask(const void* sender) {
    // Stop runs while FTasksLock is held, so it must not call AddTask, RemoveTask or ValidTask on
    // this thread: the mutex is not recursive. A null sender stops nothing.
    std::lock_guard<std::mutex> g(FTasksLock);
    for (TSCSTask* t : FTasks)
        if (sender && t->GetSender() == sender) t->Stop(false);
}

void TSCSProject::AddFrom(IScsWindow* fm) {
    std::lock_guard<std::mutex> g(FFormsLock);
    if (!FFormsDetached) FForms.push_back(fm);
}

void TSCSProject::RemoveFrom(IScsWindow* fm) {
    {
        std::lock_guard<std::mutex> g(FFormsLock);
        // Shutdown has already emptied the list and stops the tasks itself.
        if (FFormsDetached) return;
        FForms.erase(std::remove(FForms.begin(), FForms.end(), fm), FForms.end());
    }
    // Called after the forms lock is released, so the two locks are not held together here.
    StopTask(fm);
}

void TSCSProject::NotifyItemsRemoved(const std::vector<const void*>& items, bool dbTree) {
    // The lock keeps a window from being removed while it is told. In return, ItemsRemoved and
    // ItemLoaded must not call AddFrom or RemoveFrom on this thread, which would block on the same
    // mutex.
    std::lock_guard<std::mutex> g(FFormsLock);
    for (IScsWindow* w : FForms) w->ItemsRemoved(items, dbTree);
}

void TSCSProject::NotifyItemLoaded(const void* item, bool sync) {
    std::lock_guard<std::mutex> g(FFormsLock);
    for (IScsWindow* w : FForms) w->ItemLoaded(item, sync);
}

void TSCSProject::SetItemStates(std::unique_ptr<TSCSStatusItems> states) {
    std::lock_guard<std::mutex> g(FItemStatesLock);
    // Replaces and frees the earlier states; a null pointer clears them, and HasItemStates then
    // answers false.
    FItemStates = std::move(states);
}

bool TSCSProject::HasItemStates() {
    std::lock_guard<std::mutex> g(FItemStatesLock);
    return FItemStates != nullptr;
}

void TSCSProject::LoadRepoStates() {
    {
        // One load at a time: a second request while the task is listed does nothing. The lock
        // ends with this block because AddTask takes the same mutex when a task is added.
        std::lock_guard<std::mutex> g(FTasksLock);
        for (TSCSTask* t : FTasks)
            if (dynamic_cast<TSCSTask_RepoLoadStates*>(t)) return;
    }
    try {
        StartTask<TSCSTask_RepoLoadStates>(CmdLineMode ? std::make_shared<TSCSEngineEvents>(nullptr, true) : nullptr);
    } catch (const EAbort&) {
        // seam-check: allow empty-catch — the project is ending: no task starts
    }
}

void TSCSProject::UpdateMetadata() {
    {
        // The same rule as in LoadRepoStates: a running update is enough, and the lock is released
        // before the new task starts.
        std::lock_guard<std::mutex> g(FTasksLock);
        for (TSCSTask* t : FTasks)
            if (dynamic_cast<TSCSTask_UpdateMetadata*>(t)) return;
    }
    try {
        PSCSEngineEvents sink = std::make_shared<TSCSStatusEvents>();
        if (CmdLineMode) sink = std::make_shared<TSCSEngineEvents>(nullptr, true);
        StartTask<TSCSTask_UpdateMetadata>(sink);
    } catch (const EAbort&) {
        // seam-check: allow empty-catch — the project is ending: no task starts
    }
}

// ---- properties and lookups -------------------------------------------------------------

std::wstring TSCSProject::ProjectPath() const {
    // An empty root stays empty; adding the slash would make "/" and put it in front of the
    // repository paths. "trunk" becomes "trunk/".
    if (pref->rootPath.empty()) return L"";
    return IncludeTrailingChar(pref->rootPath, L'/');
}

// Until Init has made the engine, the workspace folder itself is the answer.
std::wstring TSCSProject::LocalDir() { return engine ? engine->RepToLocalPath(ProjectPath()) : FWorkspaceDir; }

std::wstring TSCSProject::ServerNameX() {
    std::lock_guard<std::mutex> g(FServerLock);
    return FServerName;
}

PSCSDBObjectManager TSCSProject::DbTree() {
    // The shared pointer keeps this tree alive for the caller, even if the project changes to
    // another one after the lock is released.
    std::lock_guard<TServedRecursiveMutex> g(FDbTreeLock);
    return db_obj_manager;
}

bool TSCSProject::GetDBContext() {
    if (!FDb || !FDb->Bound()) {
        std::lock_guard<std::mutex> g(FServerLock);
        // Without a bound database the old name must go, or ServerNameX would go on naming the
        // previous server.
        FServerName.clear();
        return false;
    }
    std::lock_guard<std::mutex> g(FServerLock);
    FServerName = FDb->ServerName();
    return true;
}

std::wstring TSCSProject::GetRepPath(const TSCSDBTreeItem& dbItem) {
    const std::wstring p = dbItem.Path();
    std::wstring r = ProjectPath() + p;
    // The root of the database tree has an empty path and stands for the project root, given
    // without its slash. With root "trunk", the object "Sales/Tables/dbo.Orders" becomes
    // "trunk/Sales/Tables/dbo.Orders.sql", while the folder "Sales/Tables" gets no suffix.
    if (p.empty()) return ExcludeTrailingSlash(r);
    if (dbItem.FNodeType == nt_Object) r += L".sql";
    return r;
}

std::wstring TSCSProject::GetDBPath(const TSCSRepTreeItem& repItem) {
    std::wstring p = repItem.Path();
    if (repItem.is_file) {
        const size_t dot = p.rfind(L'.');
        const size_t slash = p.rfind(L'/');
        // The dot must come after the last slash, so a dot in a folder's name is not taken for an
        // extension. "trunk/Sales/Tables/dbo.Orders.sql" ends up as "Sales/Tables/dbo.Orders".
        if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) p.resize(dot);
    }
    const std::wstring pp = ProjectPath();
    if (pp.empty()) return p;
    // An item outside the project gives "", and so does the project root itself, whose path lacks
    // the final slash. GetDBItem answers null for such a path.
    if (!StartsWithText(p, pp)) return L"";
    return p.substr(pp.size());
}

TSCSRepTreeItem* TSCSProject::GetRepItem(const TSCSDBTreeItem& dbItem) {
    if (!repo_obj_manager || !repo_obj_manager->Root()) return nullptr;
    TSCSEngineEvents sync(nullptr, true);
    // The read lock covers the search. The item found belongs to the tree, and the caller must not
    // free it.
    TRepReadLock g(*repo_obj_manager);
    return static_cast<TSCSRepTreeItem*>(repo_obj_manager->Root()->FindByPath(GetRepPath(dbItem), true, &sync));
}

TSCSDBTreeItem* TSCSProject::GetDBItem(const std::wstring& dbPath) {
    if (dbPath.empty()) return nullptr;
    // The lock is recursive because callers such as CreateDBItems already hold it when they come
    // here.
    std::lock_guard<TServedRecursiveMutex> g(FDbTreeLock);
    if (!db_obj_manager) return nullptr;
    return static_cast<TSCSDBTreeItem*>(db_obj_manager->GetRoot()->FindByPath(dbPath, true, nullptr));
}

TSCSDBTreeItem* TSCSProject::FindDbObj(const std::wstring& path) {
    const std::wstring ld = LocalDir();
    if (!StartsWithText(path, ld)) return nullptr;
    std::wstring rest = path.substr(ld.size());
    int turned = 0;
    for (wchar_t& c : rest)
        if (c == L'\\' || c == L'/') {
            c = L'/';
            ++turned;
        }
    // Two separators mean database/type/object, so this is a file and its extension is cut. At any
    // other depth a dot is part of a name: "Sales.v2\Tables" becomes "Sales.v2/Tables".
    if (turned == 2) {
        const size_t dot = rest.rfind(L'.');
        if (dot != std::wstring::npos && dot > rest.rfind(L'/')) rest.resize(dot);
    }
    return GetDBItem(rest);
}

bool TSCSProject::IsVersioned() {
    // Only a yes is remembered. A no is asked again each time, since the folder can come under
    // version control later; ChangeProjectRoot resets the answer.
    if (FVersioned.load()) return true;
    const bool v = engine && engine->IsVersioned(ExcludeTrailingSlash(LocalDir()));
    FVersioned.store(v);
    return v;
}

ISCSMetaData TSCSProject::GetMetaFile(const std::wstring& path, bool allowCreate) {
    // The hidden folder is made only for a caller that may create the file, so a mere look, as in
    // HasMetaFile, leaves the workspace as it is.
    if (allowCreate) EnsureMetaFolder(FWorkspaceDir);
    return OpenMetaData(MetaFileName(FWorkspaceDir, path), allowCreate, [] {
        // The callback looks the project up instead of capturing this: the metadata object is
        // shared and can be written after this project has gone.
        if (TSCSProject* p = SCSProject.load()) p->LastConnSave();
    });
}

bool TSCSProject::HasMetaFile(const std::wstring& path) {
    ISCSMetaData m = GetMetaFile(path, false);
    // A metadata file that is there but holds no lines counts as none.
    return m && !m->Empty();
}

// ---- operations -------------------------------------------------------------------------

void TSCSProject::DBtoWS(const IDBItemList& items, bool doSystem, bool force) {
    StartTask<TSCSTask_DatabaseToWorkspace>(items, NewProgressEvents(L"Updating workspace from database"), doSystem,
                                            force);
}

void TSCSProject::RPtoWS(const std::wstring& itemList) {
    ISCSEngineItems items = NewEngineItems();
    TSCSEngineEvents sync(nullptr, true);
    for (const auto& p : SplitStr(itemList, L";")) {
        const std::wstring path = TrimStr(p);
        if (path.empty()) continue;
        TSCSEngineItem* it = items->AddItem();
        // Two slashes make an object: "Sales/Tables/dbo.Orders" is a file and gets ".sql",
        // "Sales/Tables" is a folder.
        it->is_file = CountChar(path, L'/') == 2;
        it->path = ProjectPath() + path + (it->is_file ? L".sql" : L"");
        it->name = ExtractItemName(it->path);
        if (repo_obj_manager && repo_obj_manager->Root()) {
            TRepReadLock g(*repo_obj_manager);
            // A path the tree knows is replaced by the tree's own form of it; an unknown one is
            // kept as built and still requested.
            if (auto* found = repo_obj_manager->Root()->FindByPath(it->path, true, &sync)) it->path = found->Path();
        }
    }
    StartTask<TSCSTask_GetLatest>(items, NewProgressEvents(L""), false);
}

void TSCSProject::WStoRP(const std::wstring& itemList) {
    TSCSEngineItems items;
    TSCSEngineEvents sync(nullptr, true);
    if (repo_obj_manager && repo_obj_manager->Root()) {
        TRepReadLock g(*repo_obj_manager);
        // The paths are looked up from the project root here, not from the tree's root as in
        // RPtoWS, so they are used without the project path in front.
        auto* root = static_cast<TSCSRepTreeItem*>(
            repo_obj_manager->Root()->FindByPath(ExcludeTrailingSlash(ProjectPath()), true, &sync));
        if (root)
            for (const auto& p : SplitStr(itemList, L";")) {
                std::wstring path = TrimStr(p);
                if (path.empty()) continue;
                if (CountChar(path, L'/') == 2) path += L".sql";
                // A path the repository tree does not know is left out. If nothing is found,
                // Commit still starts, with an empty list.
                if (auto* found = static_cast<TSCSRepTreeItem*>(root->FindByPath(path, true, &sync)))
                    AddEngineItem(items, *found, true);
            }
    }
    Commit(items, scckConsole, NewProgressEvents(L"Committing to repository"));
}

void TSCSProject::WStoDB(const std::wstring& items, TScsTableDrop tables) {
    // Folders are opened down to their objects, and objects that exist only as files are included,
    // so that a commit can create them in the database.
    IDBItemList list = CreateDBItems(items, true, true);
    std::vector<TFileInfoRecord> files;
    PrepareDBCommit(list, files);
    WStoDB(std::move(files), false, tables);
}

void TSCSProject::WStoDB(std::vector<TFileInfoRecord> commitFiles, bool doSystem, TScsTableDrop tables) {
    StartTask<TSCSTask_CommitToDatabase>(std::move(commitFiles), doSystem,
                                         NewProgressEvents(L"Committing changes to database"), tables);
}

void TSCSProject::Commit(const TSCSEngineItems& items, int kind, PSCSEngineEvents cb) {
    StartTask<TSCSTask_PrepareCommit>(TSCSCommitTaskKind(kind), items, std::move(cb));
}

void TSCSProject::CreateFolder(const std::wstring& path, const std::wstring& comment) {
    StartTask<TSCSTask_CreateFolder>(path, comment, NewProgressEvents(L"Creating folder " + path));
}

void TSCSProject::CompareDBtoRP(const IDBItemList& items) { StartTask<TSCSTask_CompareDBToRepository>(items); }

void TSCSProject::CompareDBtoWS(const IDBItemList& items) { StartTask<TSCSTask_CompareDatabaseToWorkspace>(items); }

void TSCSProject::ShowDiff(const TSCSDBTreeItem& dbItem) {
    StartTask<TSCSTask_DiffDatabaseToWorkspace>(dbItem,
                                                NewProgressEvents(L"Loading " + dbItem.name + L" DDL from database"));
}

void TSCSProject::ShowDiff(const TSCSDBTreeItem* dbItem, const TSCSRepTreeItem* repItem) {
    if (!dbItem && repItem) {
        // The missing side is looked up from the one given. An item outside the project has an
        // empty database path and ends in the same warning.
        dbItem = GetDBItem(GetDBPath(*repItem));
        if (!dbItem) {
            ScsUi().Warning(L"Corresponding database item not found.");
            return;
        }
    } else if (dbItem && !repItem) {
        repItem = GetRepItem(*dbItem);
        if (!repItem) {
            ScsUi().Warning(L"Corresponding repository item not found.");
            return;
        }
    }
    // Reached with a null pointer only when the caller gave neither item.
    if (!dbItem || !repItem) return;
    StartTask<TSCSTask_Merge>(*dbItem, *repItem, NewProgressEvents(L"3-way Merging of " + dbItem->name));
}

void TSCSProject::ShowDiff(const std::wstring& repPath, const std::wstring& rev1, const std::wstring& rev2) {
    StartTask<TSCSTask_DiffRepository>(repPath, rev1, rev2,
                                       NewProgressEvents(L"Comparing versions of " + ExtractItemName(repPath)));
}

void TSCSProject::ShowRepHistory(const std::wstring& path) {
    StartTask<TSCSTask_LoadHistory>(path, NewProgressEvents(L"Load history for " + path));
}

namespace {

void VisitDb(TSCSDBTreeItem* it, bool onlyObjects, bool inclNew, TDBItemList& list) {
    if (!onlyObjects || it->FNodeType == nt_Object) {
        // This applies to whatever would be added: with onlyObjects off, a new folder is left out
        // as well, along with everything below it.
        if (it->lc_status == olc_new && !inclNew) return;
        list.Add(it);
        return;
    }
    // The children have to be loaded before they are counted.
    it->Expand(false, nullptr);
    for (int i = 0; i < it->Count(); ++i) VisitDb(it->Child(i), onlyObjects, inclNew, list);
}

} // namespace

IDBItemList TSCSProject::CreateDBItems(const std::wstring& sList, bool onlyObjects, bool inclNew) {
    // Held over the whole walk so the tree cannot change between two paths; GetDBItem takes the
    // same lock again inside.
    std::lock_guard<TServedRecursiveMutex> g(FDbTreeLock);
    auto list = std::make_shared<TDBItemList>(db_obj_manager);
    for (const auto& p : SplitStr(sList, L";")) {
        const std::wstring path = TrimStr(p);
        if (path.empty()) continue;
        // Unknown paths are passed over, so the list can be shorter than sList, or empty.
        if (TSCSDBTreeItem* it = GetDBItem(path)) VisitDb(it, onlyObjects, inclNew, *list);
    }
    return list;
}

void TSCSProject::PrepareDBCommit(const IDBItemList& items, std::vector<TFileInfoRecord>& commitFiles) {
    std::lock_guard<TServedRecursiveMutex> g(FDbTreeLock);
    // A std::function and not a plain lambda, because visit calls itself for the children of a
    // folder.
    std::function<void(TSCSDBTreeItem*)> visit = [&](TSCSDBTreeItem* it) {
        if (it->FNodeType != nt_Object) {
            it->Expand(false, nullptr);
            for (int i = 0; i < it->Count(); ++i) visit(it->Child(i));
            return;
        }
        const TSCSUpdateStatus st = it->NeedUpdateDBfromLC();
        if (st == uscNoUpdate) return;
        TFileInfoRecord r;
        r.Init(*it);
        r.status = st;
        // For an object that is in the database, a conflict is listed but marked notSel, so that
        // the database's version is not replaced without a choice. A conflict without a database
        // object has nothing to overwrite.
        r.notSel = r.in_db && st == uscConflict;
        commitFiles.push_back(std::move(r));
    };
    for (int i = 0; i < items->GetCount(); ++i) visit(items->GetItem(i));
}

// Adds the item and, with withParents, the new folders above it, each placed before its contents
// so that a folder is there before what goes into it.
void TSCSProject::AddEngineItem(TSCSEngineItems& items, const TSCSRepTreeItem& item, bool withParents) {
    auto make = [](const TSCSRepTreeItem& it, int32_t rev) {
        auto e = std::make_unique<TSCSEngineItem>();
        e->name = it.name;
        e->path = it.Path();
        e->is_file = it.is_file;
        e->is_locked = it.is_locked;
        e->author = it.locker;
        e->revision = rev;
        return e;
    };
    // -100 takes the place of a revision for a new item, and -101 below for a new parent folder;
    // neither is a revision of the repository.
    items.Add(make(item, item.lc_status == olc_new ? -100 : item.revision));
    if (!withParents) return;
    // Each parent is moved to the place the item had, so the farthest ends up first: [file], then
    // [Tables, file], then [Sales, Tables, file].
    int at = items.Last();
    for (const TSCSRepTreeItem* p = item.ParentItem(); p; p = p->ParentItem()) {
        // The walk up ends at the first folder that is already in the repository or in the list,
        // and at the tree's root, which has no parent.
        if (p->lc_status != olc_new || items.FindPath(p->Path()) >= 0 || !p->ParentItem()) break;
        items.Add(make(*p, -101));
        items.Move(items.Last(), at);
        // A new project root is still added itself, but nothing above it.
        if (p->is_prj_root) break;
    }
}

// ---- database operations ----------------------------------------------------------------

bool TSCSProject::Execute(const std::wstring& query) {
    if (!FDb) return false;
    std::wstring err;
    // The caller learns only whether the query worked; the error text stays here.
    return FDb->Execute(query, err);
}

bool TSCSProject::DeleteDBObject(TSCSDBTreeItem& item) {
    if (item.FNodeType != nt_Object) {
        ScsUi().Error(L"Selected node is not database object");
        return false;
    }
    const std::wstring dn = item.DelimitedName();
    if (ScsUi().Ask(L"Are you sure you want to delete " + dn + L"?", L"Quorvane - Question",
                    scsmb::YesNo | scsmb::IconQuestion) != scsmb::IdYes)
        return false;
    Trace(L"Repository Browser: Start delete DB object", 1);
    const std::wstring file = item.lc_path;
    // In these two states the object exists only as a file in the workspace, so the file is
    // deleted and no SQL is sent.
    if (item.lc_status == olc_new || item.lc_status == olc_delDB) {
        if (!DeleteFileForce(file)) {
            ScsUi().Error(L"Failed to delete file " + file + L".");
            return false;
        }
        ScsUi().Info(L"Workspace object " + dn + L" deleted.");
        Trace(L"Repository Browser: Finish delete DB object", 1);
        return true;
    }
    if (!FDb) return false;
    std::wstring err;
    const TDbType k = FDb->DbType();
    // On these servers DROP works in the current database, so the session is first moved to the
    // object's own one.
    if (k == dbSqlServer || k == dbSybASE) {
        std::wstring db = DecodeFileName(item.db_name());
        // Inside square brackets a closing bracket is written twice: the database a]b becomes
        // [a]]b]. The tree keeps the name in its file-name form, hence the decoding before it.
        ReplaceAllStr(db, L"]", L"]]");
        if (!FDb->Execute(L"USE [" + db + L"]", err)) {
            ScsUi().Error(L"SQL Error: " + err);
            return false;
        }
    }
    // The database goes first: when DROP fails, the workspace file is still there and nothing has
    // changed.
    if (!FDb->Execute(L"DROP " + UpperStr(item.GetTypeAsString()) + L" " + dn, err)) {
        ScsUi().Error(L"SQL error: " + err);
        return false;
    }
    // An object without a file has nothing more to delete. If the file cannot be deleted, the
    // object is gone all the same, so the metadata is still updated below.
    if (file.empty() || DeleteFileForce(file))
        ScsUi().Info(L"Database object " + dn + L" deleted.");
    else
        ScsUi().Error(L"Database object " + dn + L" deleted, but failed to delete file " + file + L".");
    const TSCSDBTreeItem* folder = item.ParentItem();
    if (folder) {
        ISCSMetaData meta = GetMetaFile(DbItemLocalPath(*this, *folder), true);
        // The metadata is kept per folder, so the line is removed from the parent's file;
        // otherwise it would go on describing an object that no longer exists.
        if (meta) meta->DeleteInfo(item.name);
    }
    Trace(L"Repository Browser: Finish delete DB object", 1);
    return true;
}

void TSCSProject::OpenFile(const std::wstring& fileName) {
    // Two folders up from the file lies the database's folder: "Sales/Tables/dbo.Orders.sql" gives
    // "Sales".
    const std::wstring dbName = ExtractItemName(ExtractFileDir(ExtractFileDir(fileName)));
    ScsUi().OpenFile(am, fileName, dbName);
}

namespace {

// The project root of one setting saved in the options file, nothing else of it.
void SaveProjectRoot(TSCSProjectPref& pref) {
    if (!pref.root) return;
    // A fresh copy is loaded, changed and saved, so unsaved changes in the live settings do not
    // reach the file.
    std::unique_ptr<TPrefRoot> copy = pref.root->LoadNew();
    auto* root = dynamic_cast<TPrefsRoot*>(copy.get());
    if (!root || !root->scsPrj) return;
    // The setting is found by its caption; if the stored options have none of that name, nothing
    // is saved.
    if (auto* p = dynamic_cast<TSCSProjectPref*>(root->scsPrj->FindKid(pref.Caption()))) {
        p->rootPath = pref.rootPath;
        root->Save();
    }
}

} // namespace

void TSCSProject::ChangeProjectRoot(const std::wstring& newRoot) {
    pref->rootPath = newRoot;
    SaveProjectRoot(*pref);
    // The remembered answer belongs to the old root's folder.
    FVersioned.store(false);
    // The tool path is empty because the client was found and handed over in Init; it is not
    // searched for again.
    engine->Connect(L"", pref->URL, pref->login, pref->password, FWorkspaceDir, ProjectPath());
    // Read again after Connect, as in Init, because the engine may have moved the root.
    repo_obj_manager->projectPath = ProjectPath();
    RefreshTrees(rtRepo | rtDb | rtRebuild);
}

void TSCSProject::HostSetProjectRoot(const std::wstring& root) {
    // Only stores the new root. Unlike ChangeProjectRoot it neither reconnects nor rebuilds the
    // trees, since the engine can call it from inside Connect.
    pref->rootPath = root;
    SaveProjectRoot(*pref);
}

void TSCSProject::HostStartPull(const std::wstring&) {
    try {
        StartTask<TSCSTask_GITPull>();
    } catch (const EAbort&) {
        // seam-check: allow empty-catch — the project is ending: no task starts
    }
}

void TSCSProject::HostStartGetLatest(const std::wstring& projPath, const std::wstring& heading) {
    ISCSEngineItems items = NewEngineItems();
    TSCSEngineItem* it = items->AddItem();
    it->path = projPath;
    it->name = ExtractItemName(projPath);
    try {
        StartTask<TSCSTask_GetLatest>(items, NewProgressEvents(heading), false);
    } catch (const EAbort&) {
        // seam-check: allow empty-catch — the project is ending: no task starts
    }
}

void TSCSProject::SwitchAssist(TAssistManager* newAm) {
    if (newAm == am) return;
    SwitchDatabase(newAm ? ScsAssistDatabase(newAm) : nullptr);
    // SwitchDatabase has set am from the new database; setting it here makes the comparison at the
    // top hold for the next call, whatever Assist() returned.
    am = newAm;
}

void TSCSProject::SwitchDatabase(std::unique_ptr<IScsDatabase> db) {
    {
        // Database and am change together under the tree lock, so code holding it does not meet
        // one without the other.
        std::lock_guard<TServedRecursiveMutex> g(FDbTreeLock);
        FDb = std::move(db);
        am = FDb ? FDb->Assist() : nullptr;
    }
    // The items of the tree come from the previous database, so a plain refresh is not enough.
    RefreshTrees(rtDb | rtRebuild);
    LastConnCheck();
}

// ---- entry functions --------------------------------------------------------------------

std::wstring ScsObjectPath(const std::wstring& db, TObjType kind, const std::wstring& schema,
                           const std::wstring& name) {
    const TSCSObjectType t = ObjTypeToSCSObjectType(kind);
    // Only the kinds from ot_table to ot_package have a folder in the tree; others, and objects
    // without a name, give "".
    if (t < ot_table || t > ot_package || name.empty()) return L"";
    const bool noDb = db.empty() || EqualIdentText(db, L"noDB") || EqualIdentText(db, L"Database");
    // Each name is encoded on its own, so the slashes and the dot added here stay the separators.
    // Sales, dbo and Orders give "Sales/", the type's folder and "/dbo.Orders"; an empty schema
    // leaves ".Orders".
    return (noDb ? std::wstring(L"database") : EncodeFileName(db)) + L"/" + SCSObjectTypeName(t) + L"/" +
           EncodeFileName(schema) + L"." + EncodeFileName(name);
}

TSCSObjectLCStatus ScsObjectStatus(TSCSProject& prj, const std::wstring& db, TObjType kind, const std::wstring& schema,
                                   const std::wstring& name) {
    const std::wstring path = ScsObjectPath(db, kind, schema, name);
    if (path.empty()) return olc_miss;
    // Held until the status is read, because the item belongs to the tree and could go with a
    // refresh.
    std::lock_guard<TServedRecursiveMutex> g(prj.DbTreeLock());
    PSCSDBObjectManager tree = prj.db_obj_manager;
    if (!tree || !tree->GetRoot()) return olc_miss;
    const auto* it = static_cast<const TSCSDBTreeItem*>(tree->GetRoot()->FindByPath(path, false, nullptr));
    // olc_miss covers all failures alike: a kind without a folder, no tree yet, and an object the
    // tree does not hold.
    return it ? it->lc_status : olc_miss;
}

int UpdateWorkspaceObjects(TSCSProject& prj, const std::vector<TWorkspaceObject>& objects) {
    // The trees first, so objects made under a new name are items of the database tree.
    prj.RefreshTrees(rtRepo | rtDb);
    std::wstring list;
    int known = 0;
    for (const TWorkspaceObject& o : objects) {
        const std::wstring path = ScsObjectPath(o.db, o.type, o.schema, o.name);
        if (path.empty() || !prj.GetDBItem(path)) continue;
        // Joined with ";", the separator at which CreateDBItems splits the list again.
        list += (list.empty() ? L"" : L";") + path;
        ++known;
    }
    if (known) prj.DBtoWS(prj.CreateDBItems(list, true, true), false, false);
    // This counts the objects found in the tree and handed to the task, not files already written.
    return known;
}

void SwitchSCSProjectAssist(TAssistManager* am) {
    if (TSCSProject* p = SCSProject.load()) p->SwitchAssist(am);
}

void ReleaseSCSProjectAssist(TAssistManager* am) {
    // Acts only when the project uses this very am; afterwards the project no longer points to it
    // and has no database.
    if (TSCSProject* p = SCSProject.load(); p && am && p->am == am) p->SwitchAssist(nullptr);
}

void FreeSCSProject() {
    // The destructor's Shutdown clears SCSProject, so a second call finds null and does nothing.
    if (TSCSProject* p = SCSProject.load()) delete p;
}

} // namespace qv

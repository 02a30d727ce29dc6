/*
 * Holds a loaded options tree as a working copy and writes it back after the whole tree has passed
 * its checks. Loading also takes a snapshot of the last update check and the target statistics,
 * which other processes write too. Save reads the file again under the lock and compares it with
 * that snapshot to decide whose value wins. Damage found while loading is kept as text, and as
 * long as that text is there Save refuses. The merge function uses roots of its own and does not
 * touch a working copy.
 */
#include "options/PrefsWork.h"

#include <cwctype>
#include <filesystem>

#include "db/sql/SqlLineTokens.h"
#include "foundation/Global.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefsRoot.h"

namespace qv {

namespace {

bool SameStats(const TStatisticPref& a, const TStatisticPref& b) {
    return a.active == b.active && a.typedUser == b.typedUser && a.typedQV == b.typedQV && a.totalUser == b.totalUser &&
           a.totalQV == b.totalQV && a.totalMin == b.totalMin;
}

TTargetPref* TargetOf(TPref* p) { return dynamic_cast<TTargetPref*>(p); }

} // namespace

const wchar_t* const DefaultIgnoreTargets =
    L"Quorvane.exe,DPAgnt.exe,op_mon.exe,MySQLSystemTrayMonitor.exe,traymenu.exe,db2systray.exe,firefox.exe,"
    L"iexplore.exe,DpAgent.exe,TortoiseProc.exe,chrome.exe,vmware*,vmnat*,vmnet*";
const wchar_t* const DefaultAllowTargets = L"notepad.exe,mmc.exe";

int DuplicateCaption(const TPrefGroup& group) {
    // Goes from the last kid down, so with captions A, b, a, B it returns 3 (B matches b) and not
    // 2. Kid 0 has nothing before it to match; an empty group starts at -1 and skips the loop.
    for (int i = group.Count() - 1; i > 0; --i) {
        const std::wstring a = group.Kid(i)->Caption();
        for (int j = 0; j < i; ++j)
            if (EqualIdentText(group.Kid(j)->Caption(), a)) return i;
    }
    return -1;
}

TPrefsWork::TPrefsWork(const std::wstring& fileName) : TPrefsWork(LoadPrefsRoot(fileName)) {}

int PrefsMergeFiles(const std::wstring& optionsFile, const std::wstring& mergeFile) {
    try {
        std::error_code ec;
        // The error_code overload does not throw: a path that cannot be examined counts as no
        // regular file and gives 1.
        if (mergeFile.empty() || !std::filesystem::is_regular_file(mergeFile, ec)) return 1;
        {
            // What a half-read file would merge is not all it holds: it stays for another try.
            TPrefsRoot probe(mergeFile);
            if (!probe.Load() || !probe.damage.empty()) return 1;
        }
        const bool named = !optionsFile.empty() && std::filesystem::is_regular_file(optionsFile, ec);
        std::unique_ptr<TPrefsRoot> root = LoadPrefsRoot(named ? optionsFile : std::wstring());
        root->Load();
        // Checked before Merge, because merging into a partly read tree and saving it would lose
        // what was not read.
        if (!root->damage.empty()) return 2;
        return root->Merge(mergeFile) ? 0 : 2;
    } catch (const std::exception&) {
        return 2;
    }
}

TPrefsWork::TPrefsWork(std::unique_ptr<TPrefsRoot> root) : prefs_(std::move(root)) {
    try {
        prefs_->Load();
    } catch (const std::exception&) {
        // A load that throws becomes damage instead of leaving the constructor, so the dialog
        // still gets an object it can show read-only.
        prefs_->NoteDamage(L"it could not be read");
    }
    // Copied after the load and its handler have run, since ReadOnly, Warning and Save go by this
    // copy.
    damage_ = prefs_->damage;
    Remember();
    const std::wstring ignore = PrefsRegUserValue(ProductRegKey, RegIgnoreTargets);
    const std::wstring allow = PrefsRegUserValue(ProductRegKey, RegAllowTargets);
    // An empty text from the registry is replaced by the built-in list, so storing an empty value
    // does not switch a mask off.
    masks.trgMaskIgnore = ignore.empty() ? DefaultIgnoreTargets : ignore;
    masks.trgMaskAllow = allow.empty() ? DefaultAllowTargets : allow;
}

TPrefsWork::~TPrefsWork() = default;

std::wstring TPrefsWork::Warning() const {
    if (damage_.empty()) return {};
    return L"The options file \"" + prefs_->raw_file + L"\" could not be read whole (" + damage_ +
           L"). The options are shown as far as they were read; no change can be saved until the file is mended" +
           (prefs_->badCopy.empty() ? std::wstring(L".") : L" (a copy was kept as \"" + prefs_->badCopy + L"\").");
}

// Sets the baseline Save compares the file with. It must run when tree and file agree: after
// loading and after a successful write. The statistics are keyed by caption, and clearing first
// drops targets that are gone.
void TPrefsWork::Remember() {
    readUpdtLast_ = prefs_->options->updtLast;
    readStats_.clear();
    for (TPref* p : KidsOf(*prefs_->targets))
        if (TTargetPref* t = TargetOf(p)) readStats_[t->Caption()] = t->statist;
}

TPrefsWork::TFault TPrefsWork::Check() const {
    if (TFault f = CheckContextQueries(); !f.message.empty()) return f;
    return CheckDuplicates();
}

TPrefsWork::TFault TPrefsWork::CheckContextQueries() const {
    for (TPref* p : KidsOf(*prefs_->assists)) {
        auto* a = dynamic_cast<TAssistPref*>(p);
        if (!a || a->dbType == dbAccess) continue;
        TQueryPref* q = a->query[qtContext];
        // A missing query and one without a first SQL word are the same fault.
        if (!q || FirstSqlWord(q->queryText).empty())
            return {L"Please, select query \"Context\" for " + a->Caption() + L" assistance.", pgAssists,
                    prefs_->assists->FindKidIndex(a->Caption())};
    }
    return {};
}

TPrefsWork::TFault TPrefsWork::CheckDuplicates() const {
    // Names the product finds items by, ignoring case, are unique.
    const struct {
        // The null group stands for the formatting styles, which are a vector and not a TPrefGroup
        // and so have their own branch below. The order of the entries decides which duplicate is
        // reported first.
        const TPrefGroup* group;
        int page;
    } lists[] = {{prefs_->scsPrj.get(), pgScsProjects},  {prefs_->assists.get(), pgAssists},
                 {prefs_->snips.get(), pgSnipSets},      {nullptr, pgFormats},
                 {prefs_->schemaCmp.get(), pgSchemaCmp}, {prefs_->conns.get(), pgConns}};
    const std::wstring dup = L" found in the settings. Changes cannot be saved until this issue is corrected.";
    for (const auto& l : lists) {
        // The formatting styles of every database kind, as one list.
        if (l.page == pgFormats) {
            const std::vector<TPref*>& st = prefs_->rules;
            // The test comes before the decrement: with three styles i is 2, then 1. With none, 0
            // > 1 fails and the wrapped index is not used.
            for (size_t i = st.size(); i-- > 1;)
                for (size_t j = 0; j < i; ++j)
                    if (EqualIdentText(st[i]->Caption(), st[j]->Caption()))
                        return {L"Duplicate " + PageKindName(l.page) + dup, l.page, int(i)};
            continue;
        }
        if (!l.group) continue;
        const TPrefGroup* g = l.group;
        if (const int d = DuplicateCaption(*g); d >= 0) return {L"Duplicate " + PageKindName(l.page) + dup, l.page, d};
    }
    return {};
}

std::wstring TPrefsWork::Save() {
    if (ReadOnly()) return Warning();
    if (TFault f = Check(); !f.message.empty()) return f.message;
    // Under the lock: what the server and the hosts saved since the dialog read the file is
    // taken over, so this write does not undo theirs.
    TPrefsSaveLock lock(prefs_->raw_file);
    if (PrefsFileExists(prefs_->raw_file)) {
        std::unique_ptr<TPrefRoot> disk;
        try {
            disk = prefs_->LoadNew();
        } catch (const std::exception&) {
            disk.reset();
        }
        // A reread that threw leaves disk null and the cast yields null, so a failed reread and a
        // damaged one both skip the takeover.
        if (auto* now = dynamic_cast<TPrefsRoot*>(disk.get()); now && now->damage.empty()) {
            // Only a change against the snapshot counts. Read as 100 and now 120 in the file, 120
            // is taken; still 100 in the file, the working copy's own value stays.
            if (now->options->updtLast != readUpdtLast_) prefs_->options->updtLast = now->options->updtLast;
            for (TPref* p : KidsOf(*now->targets)) {
                TTargetPref* t = TargetOf(p);
                if (!t) continue;
                auto was = readStats_.find(t->Caption());
                // Statistics equal to the snapshot were not touched by others, so edits made in
                // the dialog survive.
                if (was != readStats_.end() && SameStats(was->second, t->statist)) continue;
                // Looked up in the working copy, so a target deleted in the dialog is not brought
                // back by the file.
                if (TTargetPref* mine = TargetOf(prefs_->targets->FindKid(t->Caption()))) mine->statist = t->statist;
            }
        }
    }
    if (!prefs_->Save()) return L"The options could not be saved to \"" + prefs_->raw_file + L"\".";
    // Skipped when the write failed, so another try still compares with the old baseline. After a
    // success the new baseline keeps the next Save from taking this write for someone else's.
    Remember();
    // Comes after the file is written, so a refused or failed save leaves the masks alone. Without
    // saveMasks the changed flag stays set.
    if (masks.trgMaskChanged && saveMasks) {
        saveMasks(masks);
        masks.trgMaskChanged = false;
    }
    return {};
}

} // namespace qv

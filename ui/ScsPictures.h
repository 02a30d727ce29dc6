// The source-control pictures of the shared list ilScs, 16 x 16 on a white (transparent)
// ground. One visual language: a blue drum is the database, a slate box with a branch mark the
// repository, a yellow folder the workspace, a page a file; "A to B" shows A, B and a green
// arrow under them from A to B; a compare shows two panes joined by an orange difference bar
// over the two things compared; a clock is history and schedule.
#pragma once
#include "ui/PanCanvas.h"

namespace qv {

constexpr int kScsPictureSize = 16;
// The list's order: the explorer's Source Control items show these indexes.
enum TScsPicture : int {
    spCompareDbToRepository,        // "Compare Database to Repository..."
    spCompareDbToWorkspace,         // "Compare Database to Workspace..."
    spCompareWorkspaceToRepository, // compare workspace to repository
    spGetLatest,                    // "Get Latest From Repository"
    spChangeHistory,                // "View Change History..."
    spCheckIn,                      // check in
    spSchedule,                     // "Schedule..."
    spCheckOut,                     // check out
    spUpdateDbFromRepository,       // "Update Database from Repository..."
    spCommitToDb,                   // "View/Commit Changes to Database..."
    spUpdateRepositoryFromDb,       // "Update Repository from Database..."
    spUpdateWorkspaceFromDb,        // "Update Workspace From Database..."
    spRepositoryBrowser,            // "Repository Browser..."
};
constexpr int kScsImageCount = spRepositoryBrowser + 1;
// The picture at that index, made once; null outside 0 .. kScsImageCount - 1.
const TPixmap* ScsPicture(int index);

} // namespace qv

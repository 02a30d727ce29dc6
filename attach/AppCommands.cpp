#include "attach/AppCommands.h"

#include "foundation/CommandTable.h"

namespace qv {

int AppCommandState(int32_t cmd, const TAppCommandContext& ctx) {
    const int id = cmd & 0xFFFF;
    const bool withPrefs = ctx.hasList && ctx.targetPrefs > 0;
    switch (id) {
        case cmdFormatMenu:
        case cmdFormatStyle:
            return withPrefs ? 0 : 3;
        case cmdStatisticsMenu:
        case cmdStatisticsActive:
        case cmdStatisticsReset:
        case cmdStatTypedByUser:
        case cmdStatAddedByProduct:
        case cmdStatTypedByUserTotal:
        case cmdStatAddedByProductTotal:
        case cmdStatTypingSpeed:
        case cmdStatTypingSpeedTotal:
            if (!withPrefs) return 3;
            if (cmd == cmdStatisticsActive && ctx.firstStatActive) return 8;
            return 0;
        case cmdSearchMenu:
        case cmdCodeSearch:
        case cmdDataSearch:
        case cmdImportExportMenu:
        case cmdTransferData:
        case cmdTaskManager:
        case cmdCompareData:
        case cmdCompareSchema:
        case cmdCompareJobs:
        case cmdDatabaseModel:
        case cmdCompareMenu:
            return 0;
        case cmdTabManager:
        case cmdRecentDocuments:
            return ctx.docManagerActive ? 0 : 3;
        default:
            return 3;
    }
}

} // namespace qv

/*
 * Carries out a list of transfer lines over one project object. A line that throws is counted and
 * the next one still runs. Both these failures and the errors gathered by ScsRunErrors feed the
 * exit code.
 */
#include "scs/ScsJob.h"

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "scs/ScsPlatform.h"
#include "scs/ScsProject.h"
#include "scs/ScsTasks.h"

namespace qv {

int RunScsJob(std::unique_ptr<IScsDatabase> db, TSCSProjectPref& pref, const std::vector<TScsJobLine>& lines,
              TScsTableDrop tables) {
    ResetScsRunErrors();
    std::unique_ptr<TSCSProject> prj;
    try {
        prj = std::make_unique<TSCSProject>(std::move(db), &pref);
    } catch (const EAbort&) {
        return 1;
    } catch (const std::exception& e) {
        ScsPlatform().consoleWrite(ExceptionText(e), 0x0000FF, true);
        return 1;
    }
    int failed = 0;
    for (const TScsJobLine& l : lines) {
        // A key that matches no branch is passed over and does not count as a failure.
        const std::wstring key = LowerStr(l.key);
        try {
            if (key == L"dw") {
                prj->DBtoWS(prj->CreateDBItems(l.value, true, true), false, false);
            } else if (key == L"rw") {
                prj->RPtoWS(l.value);
            } else if (key == L"wr") {
                prj->WStoRP(l.value);
            } else if (key == L"wd") {
                prj->WStoDB(l.value, tables);
            } else if (key == L"rd") {
                // If this throws, the database step is skipped, as both share one try.
                prj->RPtoWS(l.value);
                prj->WStoDB(l.value, tables);
            } else if (key == L"dr") {
                prj->DBtoWS(prj->CreateDBItems(l.value, true, true), false, false);
                prj->WStoRP(l.value);
            }
        } catch (const EAbort&) {
            ++failed;
        } catch (const std::exception& e) {
            ScsPlatform().consoleWrite(L"Exception: " + ExceptionText(e), 0x0000FF, true);
            ++failed;
        }
    }
    // Freed before ScsRunErrors is read, so whatever closing the project reports still counts.
    prj.reset();
    return failed || ScsRunErrors() ? 2 : 0;
}

} // namespace qv

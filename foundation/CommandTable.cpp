#include "foundation/CommandTable.h"

namespace qv {

// Rows in menu order; sorted by parentMenu (0..19, then 99 the tray).
const TMenuCmdItem MenuCmdItems[kMenuCmdCount] = {
    {L"Show Code Assistance", L"", 60894, 1, L"bmpMenuAssist", 0, 0, 0},                          // 0
    {L"Code Snippets", L"", 60960, 0, nullptr, 9, 0, 0},                                          // 1
    {L"", L"", 0, 0, nullptr, 0, 0, 0},                                                           // 2
    {L"Source Code Control", L"", 61014, 0, nullptr, 12, 0, 0},                                   // 3
    {L"", L"", 0, 0, nullptr, 0, 0, 0},                                                           // 4
    {L"Show SQL Reference", L"", 60895, 2, L"bmpMenuSqlRef", 0, 0, 0},                            // 5
    {L"Show Code Structure", L"", 60896, 3, L"bmpMenuIdx", 0, 0, 0},                              // 6
    {L"Show Bird's Eye View", L"", 60923, 4, L"bmpMenuBird", 0, 0, 0},                            // 7
    {L"Show Database Explorer", L"", 61080, 5, L"bmpMenuObjExplorer", 0, 0, 0},                   // 8
    {L"", L"", 0, 0, nullptr, 0, 0, 0},                                                           // 9
    {L"Show Object DDL", L"", 60903, 6, L"bmpMenuProc", 0, 0, 0},                                 // 10
    {L"Script Object DDL...", L"", 61035, 0, L"bmpMenuProcExport", 0, 0, 0},                      // 11
    {L"Show Table/View Data", L"", 60921, 7, L"bmpMenuTable", 0, 0, 0},                           // 12
    {L"Script Table/View Data...", L"", 60948, 8, L"bmpMenuExport", 0, 0, 0},                     // 13
    {L"", L"", 0, 0, nullptr, 0, 0, 0},                                                           // 14
    {L"Check Spelling", L"", 60905, 0, nullptr, 3, 0, 0},                                         // 15
    {L"Check SQL Syntax", L"", 60954, 0, nullptr, 1, 0, 0},                                       // 16
    {L"Execute/Schedule SQL", L"", 61034, 0, nullptr, 14, 0, 2},                                  // 17
    {L"", L"", 0, 0, nullptr, 0, 0, 0},                                                           // 18
    {L"Database Modeling...", L"", 61073, 0, L"bmpDiagram", 0, 0, 0},                             // 19
    {L"", L"", 0, 0, nullptr, 0, 0, 0},                                                           // 20
    {L"Code Visualizer", L"", 61072, 34, L"bmpVisCode", 0, 0, 0},                                 // 21
    {L"Format Code", L"", 60914, 0, nullptr, 5, 0, 0},                                            // 22
    {L"Comment Code", L"", 60924, 0, nullptr, 6, 0, 0},                                           // 23
    {L"Copy SQL Code As", L"", 60931, 0, nullptr, 8, 0, 0},                                       // 24
    {L"", L"", 0, 0, nullptr, 0, 0, 0},                                                           // 25
    {L"Import/Export Data", L"", 61044, 0, nullptr, 16, 0, 0},                                    // 26
    {L"Refactoring", L"", 60974, 0, nullptr, 11, 0, 2},                                           // 27
    {L"Code and Data Generators", L"", 61074, 0, nullptr, 18, 0, 2},                              // 28
    {L"Compare Code and Data", L"", 61075, 0, nullptr, 19, 0, 2},                                 // 29
    {L"Search && Replace", L"", 60984, 0, nullptr, 15, 0, 2},                                     // 30
    {L"", L"", 0, 0, nullptr, 0, 0, 0},                                                           // 31
    {L"Jump to Matching Bracket   ", L"", 60919, 16, L"bmpMenuJump", 0, 0, 0},                    // 32
    {L"Bookmarks", L"", 60964, 0, nullptr, 10, 0, 0},                                             // 33
    {L"Tasks and Reminders", L"", 61054, 0, nullptr, 17, 0, 0},                                   // 34
    {L"Recent Documents...", L"", 61066, 29, L"bmpDocRecent", 0, 0, 0},                           // 35
    {L"Tab Manager...", L"", 61052, 31, L"bmpTabManager", 0, 0, 0},                               // 36
    {L"", L"", 0, 0, nullptr, 0, 0, 0},                                                           // 37
    {L"Statistics", L"", 60934, 0, nullptr, 7, 0, 0},                                             // 38
    {L"Modify Target Options", L"", 60898, 37, L"bmpMenuOptions", 0, 0, 0},                       // 39
    {L"Suspend", L"Resume", 60899, 0, L"bmpMenuSuspend", 0, 0, 0},                                // 40
    {L"Connect", L"Disconnect", 60900, 0, L"bmpMenuConnect", 0, 0, 0},                            // 41
    {L"Refresh Cache", L"", 60901, 35, L"bmpMenuRefresh", 0, 0, 0},                               // 42
    {L"Check", L"", 60897, 11, L"bmpMenuCheck", 0, 1, 0},                                         // 43
    {L"", L"", 0, 0, nullptr, 0, 1, 0},                                                           // 44
    {L"Show Indicator Bar", L"", 60957, 0, nullptr, 0, 1, 0},                                     // 45
    {L"Analyse Query Performance", L"", 60956 + 6 * 65536u, 0, nullptr, 0, 1, 0},                 // 46
    {L"Auto Check", L"", 60956, 0, nullptr, 2, 1, 0},                                             // 47
    {L"Off", L"", 60956 + 1 * 65536u, 0, nullptr, 0, 2, 0},                                       // 48
    {L"", L"", 0, 0, nullptr, 0, 2, 0},                                                           // 49
    {L"After 3 sec of idle", L"", 60956 + 2 * 65536u, 0, nullptr, 0, 2, 0},                       // 50
    {L"After 5 sec of idle", L"", 60956 + 3 * 65536u, 0, nullptr, 0, 2, 0},                       // 51
    {L"After 7 sec of idle", L"", 60956 + 4 * 65536u, 0, nullptr, 0, 2, 0},                       // 52
    {L"After 9 sec of idle", L"", 60956 + 5 * 65536u, 0, nullptr, 0, 2, 0},                       // 53
    {L"Check", L"", 60907, 12, L"bmpMenuSpell", 0, 3, 0},                                         // 54
    {L"Suggestions...", L"", 60909, 0, nullptr, 0, 3, 0},                                         // 55
    {L"Synonyms...", L"", 60910, 0, nullptr, 0, 3, 0},                                            // 56
    {L"", L"", 0, 0, nullptr, 0, 3, 0},                                                           // 57
    {L"Real-time Mode", L"", 60911, 0, nullptr, 0, 3, 0},                                         // 58
    {L"Language", L"", 60912, 0, nullptr, 4, 3, 0},                                               // 59
    {L"Activate", L"Deactivate", 60906, 0, nullptr, 0, 3, 0},                                     // 60
    {L"Format", L"", 60915, 13, L"bmpMenuFormat", 0, 5, 0},                                       // 61
    {L"", L"", 0, 0, nullptr, 0, 5, 0},                                                           // 62
    {L"Comment with --", L"", 60925, 18, L"bmpMenuComment", 0, 6, 0},                             // 63
    {L"Comment with /**/", L"", 60926, 19, L"bmpMenuComment", 0, 6, 0},                           // 64
    {L"", L"", 0, 0, nullptr, 0, 6, 0},                                                           // 65
    {L"Uncomment        ", L"", 60929, 20, L"bmpMenuComment", 0, 6, 0},                           // 66
    {L"Active", L"", 60935, 0, nullptr, 0, 7, 0},                                                 // 67
    {L"", L"", 0, 0, nullptr, 0, 7, 0},                                                           // 68
    {L"Typed by User", L"", 60938, 0, L"bmpMenuStatUser", 0, 7, 0},                               // 69
    {L"Added by Quorvane", L"", 60939, 0, L"bmpMenuStatQV", 0, 7, 0},                             // 70
    {L"Typing Speed", L"", 60942, 0, nullptr, 0, 7, 0},                                           // 71
    {L"", L"", 0, 0, nullptr, 0, 7, 0},                                                           // 72
    {L"Typed by User (total)", L"", 60940, 0, nullptr, 0, 7, 0},                                  // 73
    {L"Added by Quorvane (total)", L"", 60941, 0, nullptr, 0, 7, 0},                              // 74
    {L"Typing Speed (total)", L"", 60943, 0, nullptr, 0, 7, 0},                                   // 75
    {L"", L"", 0, 0, nullptr, 0, 7, 0},                                                           // 76
    {L"Reset", L"", 60936, 0, L"bmpMenuStatReset", 0, 7, 0},                                      // 77
    {L"", L"", 0, 0, nullptr, 0, 8, 0},                                                           // 78
    {L"Modify Language Formats...", L"", 60932, 0, L"bmpMenuOptions", 0, 8, 0},                   // 79
    {L"Add Snippet...", L"", 60962, 0, nullptr, 0, 9, 0},                                         // 80
    {L"Modify Snippets...", L"", 60961, 0, L"bmpMenuOptions", 0, 9, 0},                           // 81
    {L"", L"", 0, 0, nullptr, 0, 9, 0},                                                           // 82
    {L"Add Bookmark", L"", 60965, 21, L"bmpMenuBmAdd", 0, 10, 0},                                 // 83
    {L"Clear Bookmarks", L"", 60968, 0, nullptr, 0, 10, 0},                                       // 84
    {L"", L"", 0, 0, nullptr, 0, 10, 0},                                                          // 85
    {L"Extract View...", L"", 60976, 0, nullptr, 0, 11, 0},                                       // 86
    {L"Extract Procedure...", L"", 60977, 0, nullptr, 0, 11, 0},                                  // 87
    {L"", L"", 0, 0, nullptr, 0, 11, 0},                                                          // 88
    {L"Show Dependencies...", L"", 60983, 23, L"bmpMenuDepend", 0, 11, 0},                        // 89
    {L"Show References...", L"", 60989, 0, L"bmpReference", 0, 11, 0},                            // 90
    {L"Rename...", L"", 60979, 0, nullptr, 0, 11, 0},                                             // 91
    {L"Rename Schema...", L"", 60980, 0, nullptr, 0, 11, 0},                                      // 92
    {L"Rename Local Variable...", L"", 60978, 0, nullptr, 0, 11, 0},                              // 93
    {L"Rename Parameter...", L"", 60982, 0, nullptr, 0, 11, 0},                                   // 94
    {L"Rename Column...", L"", 60981, 0, nullptr, 0, 11, 0},                                      // 95
    {L"Drop...", L"", 61008, 0, nullptr, 0, 11, 0},                                               // 96
    {L"Add Column...", L"", 61004, 0, nullptr, 0, 11, 0},                                         // 97
    {L"Drop Column...", L"", 61005, 0, nullptr, 0, 11, 0},                                        // 98
    {L"Add Parameter...", L"", 61006, 0, nullptr, 0, 11, 0},                                      // 99
    {L"Drop Parameter...", L"", 61007, 0, nullptr, 0, 11, 0},                                     // 100
    {L"", L"", 0, 0, nullptr, 0, 11, 0},                                                          // 101
    {L"Qualify Object Names", L"", 60975, 0, nullptr, 0, 11, 0},                                  // 102
    {L"Repository Browser...", L"", 61015, 0, L"bmpMenuSCSBrowser", 0, 12, 0},                    // 103
    {L"", L"", 0, 0, nullptr, 0, 12, 0},                                                          // 104
    {L"Get Latest From Repository", L"", 61016, 0, L"bmpMenuSCSGet", 0, 12, 0},                   // 105
    {L"Edit Workspace Version", L"", 61017, 0, L"bmpMenuSCSOpen", 0, 12, 0},                      // 106
    {L"View Change History...", L"", 61018, 0, L"bmpMenuSCSHist", 0, 12, 0},                      // 107
    {L"View/Commit Pending Changes...", L"", 61019, 0, L"bmpMenuSCSCommit", 0, 12, 0},            // 108
    {L"Execute SQL Code", L"", 60922, 9, L"bmpMenuExec", 0, 14, 0},                               // 109
    {L"Execute Current SQL Statement", L"", 61079, 25, L"bmpMenuExec", 0, 14, 0},                 // 110
    {L"Select/Expand Current Statement", L"", 60947, 24, nullptr, 0, 14, 0},                      // 111
    {L"Execute Code (Multi-Server)...", L"", 60949, 10, L"bmpMenuExecOn", 0, 14, 0},              // 112
    {L"Show Execution Plan", L"", 60997, 30, L"bmpMenuExecPlan", 0, 14, 0},                       // 113
    {L"", L"", 0, 0, nullptr, 0, 14, 0},                                                          // 114
    {L"Task Manager", L"", 61051, 32, L"bmpTaskManager", 0, 14, 0},                               // 115
    {L"Session Monitor", L"", 61050, 33, L"bmpSessMon", 0, 14, 0},                                // 116
    {L"Show SQL History", L"", 61036, 27, L"bmpMenuExecHist", 0, 14, 0},                          // 117
    {L"", L"", 0, 0, nullptr, 0, 14, 0},                                                          // 118
    {L"Schedule SQL...", L"", 60996, 0, L"bmpMenuSched", 0, 14, 0},                               // 119
    {L"Scheduled Tasks...", L"", 61000, 0, nullptr, 0, 14, 0},                                    // 120
    {L"Quick Schema Object Search...", L"", 60985, 28, L"bmpMenuSearchSchema", 0, 15, 2},         // 121
    {L"", L"", 0, 0, nullptr, 0, 15, 2},                                                          // 122
    {L"Code Search && Replace (Multi-Server)...", L"", 60986, 0, L"bmpMenuSearchCode", 0, 15, 2}, // 123
    {L"Data Search && Replace (Mutli-Server)...", L"", 60987, 0, L"bmpMenuSearchData", 0, 15, 2}, // 124
    {L"", L"", 0, 0, nullptr, 0, 15, 2},                                                          // 125
    {L"Update FTS Code Repository", L"", 61068, 0, nullptr, 0, 15, 2},                            // 126
    {L"Context SQL Search", L"", 61064, 0, L"bmpMenuLightBubble", 0, 15, 2},                      // 127
    {L"Import from Excel (XLS, SCV, XML)...", L"", 61045, 0, L"bmpMenuExcel", 0, 16, 0},          // 128
    {L"Import Data from XML or JSON Schema...", L"", 61046, 0, L"bmpXmlToDb", 0, 16, 0},          // 129
    {L"Export Data to XML or JSON Schema...", L"", 61047, 0, L"bmpDbToXml", 0, 16, 0},            // 130
    {L"Export to...", L"", 60946, 0, nullptr, 0, 16, 0},                                          // 131
    {L"Transfer Data...", L"", 61048, 0, L"bmpDataMover", 0, 16, 0},                              // 132
    {L"Show", L"", 61055, 0, nullptr, 0, 17, 0},                                                  // 133
    {L"", L"", 0, 0, nullptr, 0, 17, 0},                                                          // 134
    {L"Update", L"", 61057, 0, nullptr, 0, 17, 0},                                                // 135
    {L"Stop Update", L"", 61058, 0, nullptr, 0, 17, 0},                                           // 136
    {L"", L"", 0, 0, nullptr, 0, 17, 0},                                                          // 137
    {L"Clear", L"", 61059, 0, nullptr, 0, 17, 0},                                                 // 138
    {L"Refresh", L"", 61060, 0, nullptr, 0, 17, 0},                                               // 139
    {L"", L"", 0, 0, nullptr, 0, 17, 0},                                                          // 140
    {L"Options...", L"", 61056, 0, nullptr, 0, 17, 0},                                            // 141
    {L"SQL Code Generator...", L"", 61037, 0, L"bmpMenuCodegen", 0, 18, 2},                       // 142
    {L"Test Data Generator...", L"", 60994, 0, L"bmpDatagen", 0, 18, 2},                          // 143
    {L"Unit Tests...", L"", 60995, 0, L"bmpUnittest", 0, 18, 2},                                  // 144
    {L"Database Load Generator...", L"", 60999, 0, L"bmpMenuDbLoad", 0, 18, 2},                   // 145
    {L"Compare Code...", L"", 60951, 15, L"bmpMenuDiff", 0, 19, 2},                               // 146
    {L"Compare Data...", L"", 61069, 0, L"bmpMenuDataDiff", 0, 19, 2},                            // 147
    {L"Compare Schema...", L"", 61070, 0, L"bmpMenuSchDiff", 0, 19, 2},                           // 148
    {L"Compare Jobs...", L"", 61071, 0, L"bmpMenuJobDiff", 0, 19, 2},                             // 149
    {L"", L"", 0, 0, nullptr, 0, 19, 0},                                                          // 150
    {L"Compare Script Revisions...", L"", 61065, 0, nullptr, 0, 19, 0},                           // 151
    {L"Target", L"", 10, 0, L"bmpMenuTarget", 0, 99, 0},                                          // 152
    {L"Suspend All", L"", 11, 0, L"bmpMenuSuspend", 0, 99, 0},                                    // 153
    {L"", L"", 0, 0, nullptr, 0, 99, 0},                                                          // 154
    {L"Scrivlet (x86)", L"", 17, 0, L"bmpMenuScrivlet", 0, 99, 0},                                // 155
    {L"Scrivlet (x64)", L"", 18, 0, L"bmpMenuScrivlet", 0, 99, 0},                                // 156
    {L"", L"", 0, 0, nullptr, 0, 99, 0},                                                          // 157
    {L"Options...", L"", 12, 0, L"bmpMenuOptions", 0, 99, 0},                                     // 158
    {L"About...", L"", 13, 0, nullptr, 0, 99, 0},                                                 // 159
    {L"Help...", L"", 16, 0, nullptr, 0, 99, 0},                                                  // 160
    {L"Check for Updates", L"", 15, 0, nullptr, 0, 99, 0},                                        // 161
    {L"", L"", 0, 0, nullptr, 0, 99, 0},                                                          // 162
    {L"Exit", L"", 14, 0, L"bmpMenuExit", 0, 99, 0},                                              // 163
};

const uint16_t HotKeyCommands[kHotKeyCommandCount] = {
    60894, // 0 assist
    60895, // 1 refer
    60896, // 2 struct
    60923, // 3 bird
    61080, // 4 dbExplorer
    60903, // 5 ddlView
    60921, // 6 tblView
    60948, // 7 tblExport
    60922, // 8 exec
    60949, // 9 execOn
    60897, // 10 synCheck
    60907, // 11 spell
    60915, // 12 format
    60917, // 13 formatCust
    60951, // 14 fileDiff
    60919, // 15 hotBrack
    61085, // 16 brackSel
    60925, // 17 comment
    60926, // 18 comment2
    60929, // 19 uncomment
    60965, // 20 bmAdd
    60967, // 21 bmJump
    60983, // 22 showDep
    60947, // 23 selStmt
    61079, // 24 exeSelStmt
    0,     // 25 searchWeb
    61036, // 26 execHist
    60985, // 27 searchCode
    61066, // 28 recentDoc
    60997, // 29 execPlan
    61052, // 30 tabMng
    61051, // 31 taskMng
    61050, // 32 sessMon
    61072, // 33 codeVis
    60901, // 34 refreshCache
    60920, // 35 closeAll
    60898, // 36 target
};

const int32_t DefaultToolbarCommands[kDefaultToolbarCount] = {
    61051, 61050, 61052, 0,     60922, 61043, 0,     60949, 61036, 60996, 60897, 60997, 0,     60894,
    0,     61080, 60895, 60896, 60923, 0,     61015, 61035, 60948, 0,     60907, 0,     61045, 61046,
    61047, 61048, 0,     61073, 61037, 60994, 60995, 60999, 0,     60951, 61069, 61070, 61071};

int FindMenuCmd(uint32_t cmd) {
    if (cmd == 0) return -1;
    for (int i = 0; i < kMenuCmdCount; ++i)
        if (MenuCmdItems[i].cmd == cmd) return i;
    return -1;
}

} // namespace qv

// The product's command table: the menu rows (product popup, its nineteen submenus and
// the tray menu), the command of each hot-key slot and the default toolbar. Read-only
// data that menus, hot keys, toolbars and the custom-menu reset all share.
#pragma once
#include <cstdint>

namespace qv {

// Command value: low word the command id, high word a parameter.
constexpr uint32_t cmdBase = 60894;
constexpr uint32_t cmdLast = cmdBase + 191;
constexpr uint32_t cmdProductCaption = 60892; // heads a host context menu; drawing only
constexpr uint32_t cmdProductSeparator = 60893;
constexpr uint32_t CmdValue(uint32_t id, uint32_t parameter) { return id + parameter * 65536u; }

constexpr uint16_t cmdShowAssistance = 60894;
constexpr uint16_t cmdShowSqlReference = 60895;
constexpr uint16_t cmdShowCodeStructure = 60896;
constexpr uint16_t cmdCheckSyntax = 60897;
constexpr uint16_t cmdTargetOptions = 60898;
constexpr uint16_t cmdSuspend = 60899;
constexpr uint16_t cmdConnect = 60900;
constexpr uint16_t cmdRefreshCache = 60901;
constexpr uint16_t cmdOptionsClosed = 60902;
constexpr uint16_t cmdShowObjectDdl = 60903;
constexpr uint16_t cmdFillTargetMenu = 60904;
constexpr uint16_t cmdSpellingMenu = 60905;
constexpr uint16_t cmdSpellingActivate = 60906;
constexpr uint16_t cmdCheckSpelling = 60907;
constexpr uint16_t cmdSpellTypedWord = 60908;
constexpr uint16_t cmdSpellSuggestions = 60909;
constexpr uint16_t cmdSpellSynonyms = 60910;
constexpr uint16_t cmdSpellRealTime = 60911;
constexpr uint16_t cmdSpellLanguageMenu = 60912;
constexpr uint16_t cmdSpellSuggestion = 60913;
constexpr uint16_t cmdFormatMenu = 60914;
constexpr uint16_t cmdFormat = 60915;
constexpr uint16_t cmdFormatStyle = 60916;
constexpr uint16_t cmdFormatStyleDialog = 60917;
// Run through DoCmd when a target is created or gets the focus; no handling of its own there.
constexpr uint16_t cmdTargetActivated = 60918;
constexpr uint16_t cmdJumpToBracket = 60919;
constexpr uint16_t cmdClosePanes = 60920;
constexpr uint16_t cmdShowData = 60921;
constexpr uint16_t cmdExecute = 60922;
constexpr uint16_t cmdShowBirdView = 60923;
constexpr uint16_t cmdCommentMenu = 60924;
constexpr uint16_t cmdCommentLines = 60925;
constexpr uint16_t cmdCommentBlock = 60926;
constexpr uint16_t cmdUncomment = 60929;
constexpr uint16_t cmdCopySqlAsMenu = 60931;
constexpr uint16_t cmdLanguageFormats = 60932;
constexpr uint16_t cmdStatisticsMenu = 60934;
constexpr uint16_t cmdStatisticsActive = 60935;
constexpr uint16_t cmdStatisticsReset = 60936;
constexpr uint16_t cmdStatTypedByUser = 60938;
constexpr uint16_t cmdStatAddedByProduct = 60939;
constexpr uint16_t cmdStatTypedByUserTotal = 60940;
constexpr uint16_t cmdStatAddedByProductTotal = 60941;
constexpr uint16_t cmdStatTypingSpeed = 60942;
constexpr uint16_t cmdStatTypingSpeedTotal = 60943;
constexpr uint16_t cmdExportTo = 60946;
constexpr uint16_t cmdSelectStatement = 60947;
constexpr uint16_t cmdScriptData = 60948;
constexpr uint16_t cmdExecuteMultiServer = 60949;
constexpr uint16_t cmdCompareCode = 60951;
constexpr uint16_t cmdPanePin = 60952;
constexpr uint16_t cmdPaneStates = 60953;
// The bits cmdPaneStates answers for an editor window.
enum TPaneStateBit : int {
    psCodeStructure = 1,
    psBirdView = 2,
    psRefContents = 4,
    psRealTimeSpelling = 8,
    psAutoSyntaxCheck = 16,
    psTaskList = 32,
};
constexpr uint16_t cmdSyntaxMenu = 60954;
constexpr uint16_t cmdBackgroundCheck = 60955;
constexpr uint16_t cmdAutoCheck = 60956;
constexpr uint16_t cmdIndicatorBar = 60957;
constexpr uint16_t cmdSnippetsMenu = 60960;
constexpr uint16_t cmdModifySnippets = 60961;
constexpr uint16_t cmdAddSnippet = 60962;
constexpr uint16_t cmdRunSnippet = 60963;
constexpr uint16_t cmdBookmarksMenu = 60964;
constexpr uint16_t cmdAddBookmark = 60965;
constexpr uint16_t cmdGotoBookmark = 60967;
constexpr uint16_t cmdClearBookmarks = 60968;
constexpr uint16_t cmdFreeBookmarkId = 60969;
constexpr uint16_t cmdRefactoringMenu = 60974;
constexpr uint16_t cmdQualifyNames = 60975;
constexpr uint16_t cmdExtractView = 60976;
constexpr uint16_t cmdExtractProcedure = 60977;
constexpr uint16_t cmdRenameVariable = 60978;
constexpr uint16_t cmdRename = 60979;
constexpr uint16_t cmdRenameSchema = 60980;
constexpr uint16_t cmdRenameColumn = 60981;
constexpr uint16_t cmdRenameParameter = 60982;
constexpr uint16_t cmdShowDependencies = 60983;
constexpr uint16_t cmdSearchMenu = 60984;
constexpr uint16_t cmdQuickObjectSearch = 60985;
constexpr uint16_t cmdCodeSearch = 60986;
constexpr uint16_t cmdDataSearch = 60987;
constexpr uint16_t cmdShowReferences = 60989;
constexpr uint16_t cmdTestDataGenerator = 60994;
constexpr uint16_t cmdUnitTests = 60995;
constexpr uint16_t cmdScheduleSql = 60996;
constexpr uint16_t cmdExecutionPlan = 60997;
constexpr uint16_t cmdCustomCommand = 60998;
constexpr uint16_t cmdLoadGenerator = 60999;
constexpr uint16_t cmdScheduledTasks = 61000;
constexpr uint16_t cmdAddColumn = 61004;
constexpr uint16_t cmdDropColumn = 61005;
constexpr uint16_t cmdAddParameter = 61006;
constexpr uint16_t cmdDropParameter = 61007;
constexpr uint16_t cmdDropObject = 61008;
constexpr uint16_t cmdSourceControlMenu = 61014;
constexpr uint16_t cmdRepositoryBrowser = 61015;
constexpr uint16_t cmdScsGetLatest = 61016;
constexpr uint16_t cmdScsEditWorkspace = 61017;
constexpr uint16_t cmdScsHistory = 61018;
constexpr uint16_t cmdScsPendingChanges = 61019;
constexpr uint16_t cmdScsShowDiff = 61020;
constexpr uint16_t cmdScsMerge = 61021;
constexpr uint16_t cmdScsDeleteObject = 61022;
constexpr uint16_t cmdScsDbToWorkspace = 61023;
constexpr uint16_t cmdUpdateFromRepository = 61024;
constexpr uint16_t cmdUpdateRepository = 61025;
constexpr uint16_t cmdScheduleRepositoryUpdates = 61026;
constexpr uint16_t cmdScsCompareDbRepository = 61027;
constexpr uint16_t cmdScsCompareDbWorkspace = 61028;
constexpr uint16_t cmdScsCommitToDb = 61029;
constexpr uint16_t cmdExecuteMenu = 61034;
constexpr uint16_t cmdScriptDdl = 61035;
constexpr uint16_t cmdSqlHistory = 61036;
constexpr uint16_t cmdCodeGenerator = 61037;
constexpr uint16_t cmdCountRows = 61038;
constexpr uint16_t cmdOptions = 61039;
constexpr uint16_t cmdAbout = 61040;
constexpr uint16_t cmdObjectInfo = 61041;
constexpr uint16_t cmdCountObjects = 61042;
constexpr uint16_t cmdCancelExecution = 61043;
constexpr uint16_t cmdImportExportMenu = 61044;
constexpr uint16_t cmdImportExcel = 61045;
constexpr uint16_t cmdImportXml = 61046;
constexpr uint16_t cmdExportXml = 61047;
constexpr uint16_t cmdTransferData = 61048;
constexpr uint16_t cmdKillSession = 61049;
constexpr uint16_t cmdSessionMonitor = 61050;
constexpr uint16_t cmdTaskManager = 61051;
constexpr uint16_t cmdTabManager = 61052;
constexpr uint16_t cmdTaskListMenu = 61054;
constexpr uint16_t cmdTaskListShow = 61055;
constexpr uint16_t cmdTaskListOptions = 61056;
constexpr uint16_t cmdTaskListUpdate = 61057;
constexpr uint16_t cmdTaskListStop = 61058;
constexpr uint16_t cmdTaskListClear = 61059;
constexpr uint16_t cmdTaskListRefresh = 61060;
constexpr uint16_t cmdContextSearch = 61064;
constexpr uint16_t cmdCompareRevisions = 61065;
constexpr uint16_t cmdRecentDocuments = 61066;
constexpr uint16_t cmdContextSearchPane = 61067;
constexpr uint16_t cmdUpdateCodeRepository = 61068;
constexpr uint16_t cmdCompareData = 61069;
constexpr uint16_t cmdCompareSchema = 61070;
constexpr uint16_t cmdCompareJobs = 61071;
constexpr uint16_t cmdCodeVisualizer = 61072;
constexpr uint16_t cmdDatabaseModel = 61073;
constexpr uint16_t cmdGeneratorsMenu = 61074;
constexpr uint16_t cmdCompareMenu = 61075;
constexpr uint16_t cmdExecuteStatement = 61079;
constexpr uint16_t cmdDatabaseExplorer = 61080;
constexpr uint16_t cmdDatabaseDocumenter = 61081;
constexpr uint16_t cmdReloadExtensions = 61082;
constexpr uint16_t cmdSchemaCompareTree = 61083;
constexpr uint16_t cmdEditObject = 61084;
constexpr uint16_t cmdSelectToBracket = 61085;

struct TMenuCmdItem {
    const wchar_t* caption;        // empty for a separator
    const wchar_t* checkedCaption; // shown while the command's state is not 0
    uint32_t cmd;                  // 0 for a separator
    uint8_t keySlot;               // hot-key slot + 1; 0 none
    const wchar_t* imageName;      // bitmap stem of the row's menu icon kind; nullptr none
    uint8_t subMenu;               // submenu (1-19) this row opens; 0 none
    uint8_t parentMenu;            // 0 product popup, 1-19 a submenu, 99 the tray menu
    int32_t resetId;               // revision of the row's default placement
};

constexpr int kMenuCmdCount = 164;
constexpr uint8_t kTrayMenu = 99;
extern const TMenuCmdItem MenuCmdItems[kMenuCmdCount];

constexpr int kHotKeyCommandCount = 37;
// Slot i runs HotKeyCommands[i] (0: handled by the key handling itself).
extern const uint16_t HotKeyCommands[kHotKeyCommandCount];

constexpr int kDefaultToolbarCount = 41;
extern const int32_t DefaultToolbarCommands[kDefaultToolbarCount]; // 0 = separator

// Index of the first row whose whole 32-bit value equals cmd; -1 for 0 or none.
int FindMenuCmd(uint32_t cmd);

} // namespace qv

#include "options/PrefsPages.h"

#include <map>

#include "foundation/Kinds.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/ToolPrefs.h"
#include "ui/dbforms/ConnectModel.h"

namespace qv {

namespace {

// Edit flags of the descriptor rows.
constexpr uint8_t fText = 0, fRO = 1, fPick = 2, fFixed = 3, fBrowse = 4, fOpens = 5, fYesNo = 11;
constexpr uint8_t fCat = 101, fCatOpen = 102;

// The descriptor rows of the pages this build shows, in table order.
const TTabValue kPageRows[] = {
    // Page 1, "Registered Targets".
    {L"Registered Targets", pgTargets, fCatOpen},
    {L"Code Assistance=", pgTargets, fFixed},
    {L"SQL Reference=", pgTargets, fFixed},
    {L"Code Formatting Style=", pgTargets, fFixed},
    {L"Code Snippets=", pgTargets, fFixed},
    {L"Code Refactoring=", pgTargets, fFixed},
    {L"Options...=", pgTargets, fOpens, 19},
    {L"Hot Keys...=", pgTargets, fOpens, 17},
    {L"Bookmarks...=", pgTargets, fOpens, 20},
    {L"Document Manager...=", pgTargets, fOpens, 25},
    {L"Advanced Window Placement...=", pgTargets, fOpens, 26},
    {L"Toolbar...=", pgTargets, fOpens, 28},
    {L"Advanced...=", pgTargets, fOpens, 18},
    // Page 5, "Common" (the bar of page 1).
    {L"Common", pgCommon, fCat},
    {L"Check for Updates=", pgCommon, fFixed},
    {L"Proxy Server=", pgCommon, fText},
    {L"Proxy Port=", pgCommon, fText},
    {L"Search URL=", pgCommon, fText},
    {L"Ignored Targets=", pgCommon, fText},
    {L"Allowed System Targets=", pgCommon, fText},
    {L"Error Handling...=", pgCommon, fOpens, 21},
    {L"Default Hot Keys...=", pgCommon, fOpens, 17},
    {L"Code Context Search...=", pgCommon, fOpens, 32},
    // Page 2, "Code Assistance".
    {L"Code Assistance", pgAssists, fCatOpen},
    {L"DB Type=", pgAssists, fFixed},
    {L"Intellisense SQL Keywords=", pgAssists, fYesNo},
    {L"Intellisense SQL Snippets=", pgAssists, fYesNo},
    {L"Suggest Keywords After (chr)=", pgAssists, fText},
    {L"Suggest Columns After=", pgAssists, fText},
    {L"Ignore Comments and Strings=", pgAssists, fYesNo},
    {L"Batch Delimiter=", pgAssists, fText},
    {L"Show Keys and Indexed Columns=", pgAssists, fYesNo, 5},
    {L"DDL Extraction Utility=", pgAssists, fFixed, 6},
    {L"DBMS_OUTPUT Polling=", pgAssists, fYesNo},
    {L"Table Hint=", pgAssists, fText},
    {L"Show Code Reusability Hints=", pgAssists, fFixed},
    {L"Automatic Cache Refresh=", pgAssists, fYesNo},
    {L"Automatic Syntax Checking=", pgAssists, fPick},
    {L"Auto Complete...=", pgAssists, fOpens, 37},
    {L"Aliases...=", pgAssists, fOpens, 39},
    {L"History...=", pgAssists, fOpens, 36},
    {L"DB Queries...=", pgAssists, fOpens, 34},
    {L"Performance Analysis...=", pgAssists, fOpens, 38},
    {L"Spell Checker...=", pgAssists, fOpens, 24},
    {L"Data Comparison...=", pgAssists, fOpens, 54},
    {L"Database Explorer...=", pgAssists, fOpens, 55},
    {L"Custom Assistance...=", pgAssists, fOpens, 35},
    // Page 3, "DB Queries" (the bar of page 2).
    {L"DB Queries", pgQueries, fCat},
    {L"DB Type=", pgQueries, fFixed},
    {L"Minimum Version=", pgQueries, fText},
    {L"Query Type=", pgQueries, fFixed},
    {L"Query Text=", pgQueries, fRO},
    // Page 4, "DB Connections" (the bar of page 2); the rows with suggestions take typing too.
    {L"DB Connections", pgConns, fCat},
    {L"DB Type=", pgConns, fFixed},
    {L"Connection Type=", pgConns, fFixed},
    {L"DSN / Driver=", pgConns, fPick},
    {L"Server Name=", pgConns, fPick},
    {L"Server Port=", pgConns, fPick},
    {L"Database=", pgConns, fPick},
    {L"Authentication=", pgConns, fFixed},
    {L"User Name=", pgConns, fPick},
    {L"User Password=", pgConns, fText},
    {L"Connect Timeout=", pgConns, fText},
    {L"Command Timeout=", pgConns, fText},
    {L"Platform=", pgConns, fFixed},
    {L"Highlighting Colour=", pgConns, fFixed, 4},
    {L"Encrypt Connection=", pgConns, fYesNo},
    {L"Custom Settings...=", pgConns, fOpens, 65},
    // Page 20, "DB Connection Groups" (the bar of page 2).
    {L"DB Connection Groups", pgConnGroups, fCat},
    {L"Stop Execution on Error=", pgConnGroups, fYesNo},
    {L"Show Connect Dialog=", pgConnGroups, fYesNo},
    {L"Parallel Execution=", pgConnGroups, fYesNo},
    {L"Output to the Screen=", pgConnGroups, fYesNo},
    {L"Output to Files=", pgConnGroups, fFixed},
    {L"Output Directory=", pgConnGroups, fBrowse},
    {L"Connections...=", pgConnGroups, fOpens, 23},
    // Page 16, "Column Associations"; page 17, "Data Dictionary" (the bar of page 16).
    {L"Column Associations", pgColAssocs, fCatOpen},
    {L"Column Name Match Rule=", pgColAssocs, fFixed},
    {L"Column Name Match Text=", pgColAssocs, fRO},
    {L"Data Dictionary", pgDataDict, fCat},
    {L"Custom Character Set=", pgDataDict, fText},
    {L"Dictionary=", pgDataDict, fRO},
    // Page 18, "SCS Projects"; page 19, "SCS Settings" (the bar of page 18).
    {L"SCS Projects", pgScsProjects, fCatOpen},
    {L"System Type=", pgScsProjects, fFixed},
    {L"Workspace Directory (workspace root)=", pgScsProjects, fBrowse},
    {L"Repository Server URL=", pgScsProjects, fText},
    {L"Project Path in Repository=", pgScsProjects, fText},
    {L"User Name=", pgScsProjects, fText},
    {L"Password=", pgScsProjects, fText},
    {L"Limit Repository View to Project Path Only=", pgScsProjects, fYesNo},
    {L"SCS Settings", pgScsSettings, fCat},
    {L"SVN client=", pgScsSettings, fBrowse},
    {L"TFS client=", pgScsSettings, fBrowse},
    {L"Git client=", pgScsSettings, fBrowse},
    {L"Perforce client=", pgScsSettings, fBrowse},
    {L"External Compare Tool=", pgScsSettings, fPick, 9},
    {L"External Merge Tool=", pgScsSettings, fPick, 9},
};

// The rows of the groups that open in place (tab = the group).
const TTabValue kGroupRows[] = {
    {L"Show Code Assistance=", 17, fRO, 0, 1},
    {L"Show SQL Reference=", 17, fRO, 0, 1},
    {L"Show Code Structure=", 17, fRO, 0, 1},
    {L"Show Bird's Eye View=", 17, fRO, 0, 1},
    {L"Show Database Explorer=", 17, fRO, 0, 1},
    {L"Show Object DDL=", 17, fRO, 0, 1},
    {L"Show Table/View Data=", 17, fRO, 0, 1},
    {L"Script Table/View Data...=", 17, fRO, 0, 1},
    {L"Execute SQL Code=", 17, fRO, 0, 1},
    {L"Execute Code (Multi-Server)...=", 17, fRO, 0, 1},
    {L"Check SQL Syntax=", 17, fRO, 0, 1},
    {L"Check Spelling=", 17, fRO, 0, 1},
    {L"Format Code=", 17, fRO, 0, 1},
    {L"Format Code Custom=", 17, fRO, 0, 1},
    {L"Compare Code=", 17, fRO, 0, 1},
    {L"Jump to Matching Bracket=", 17, fRO, 0, 1},
    {L"Select to Matching Bracket=", 17, fRO, 0, 1},
    {L"Comment Code with --=", 17, fRO, 0, 1},
    {L"Comment Code with /**/=", 17, fRO, 0, 1},
    {L"Uncomment Code=", 17, fRO, 0, 1},
    {L"Toggle Bookmark=", 17, fRO, 0, 1},
    {L"Jump to Bookmark=", 17, fRO, 0, 1},
    {L"Show Dependencies=", 17, fRO, 0, 1},
    {L"Select Current Statement=", 17, fRO, 0, 1},
    {L"Execute Current SQL Statement=", 17, fRO, 0, 1},
    {L"Search Web For Help=", 17, fRO, 0, 1},
    {L"Show SQL History=", 17, fRO, 0, 1},
    {L"Search Code=", 17, fRO, 0, 1},
    {L"Recent Documents=", 17, fRO, 0, 1},
    {L"Show Execution Plan=", 17, fRO, 0, 1},
    {L"Tab Manager=", 17, fRO, 0, 1},
    {L"Task Manager=", 17, fRO, 0, 1},
    {L"Session Monitor=", 17, fRO, 0, 1},
    {L"Code Visualizer=", 17, fRO, 0, 1},
    {L"Refresh Cache=", 17, fRO, 0, 1},
    {L"Close All Assistant Windows=", 17, fRO, 0, 1},
    {L"Modify Target Options=", 17, fRO, 0, 1},
    {L"Execute Snippet Key=", 17, fFixed, 0, 1},
    {L"Target Exe Name=", 18, fText, 0, 1},
    {L"Target Title=", 18, fText, 0, 1},
    {L"Target Window Class=", 18, fText, 0, 1},
    {L"Environment Integration=", 18, fFixed, 0, 1},
    {L"Handle Exceptions=", 18, fYesNo, 0, 1},
    {L"File Open Mode=", 18, fFixed, 0, 1},
    {L"Commenting Method=", 18, fFixed, 0, 1},
    {L"Auto Connection=", 18, fFixed, 0, 1},
    {L"Default Connection Type=", 18, fFixed, 0, 1},
    {L"Default Command Timeout (sec)=", 18, fText, 0, 1},
    {L"Show Connection Context (sec)=", 18, fText, 0, 1},
    {L"Individual Connection per Editor=", 18, fYesNo, 0, 1},
    {L"Command Icon Position=", 18, fFixed, 0, 1},
    {L"Highlight Matching Brackets=", 19, fFixed, 2, 1},
    {L"Highlight Matching Names=", 19, fFixed, 3, 1},
    {L"Highlight INSERT Column/Value Pair=", 19, fFixed, 4, 1},
    {L"Jump to Matching Bracket =", 19, fFixed, 0, 1},
    {L"Use Ctrl+Click for Object Selection=", 19, fYesNo, 0, 1},
    {L"Display Mouse-over Hints=", 19, fYesNo, 0, 1},
    {L"List Item Selection Key=", 19, fFixed, 0, 1},
    {L"Auto-select First List Item=", 19, fYesNo, 0, 1},
    {L"Smart Undo=", 19, fYesNo, 0, 1},
    {L"Smart Text Navigation=", 19, fYesNo, 0, 1},
    {L"Replace Tabs with Spaces=", 19, fYesNo, 0, 1},
    {L"Number of Spaces per Tab=", 19, fText, 0, 1},
    {L"Auto-close Results before Execute=", 19, fYesNo, 0, 1},
    {L"Enable Bookmarks=", 20, fYesNo, 0, 1},
    {L"Show Docked Icons=", 20, fYesNo, 0, 1},
    {L"Show Screen Shots=", 20, fYesNo, 0, 1},
    {L"Highlight Lines=", 20, fYesNo, 0, 1},
    {L"Allow One-click Create=", 20, fYesNo, 0, 1},
    {L"Allow One-click Remove=", 20, fYesNo, 0, 1},
    {L"Active=", 25, fYesNo, 0, 1},
    {L"Managed Documents Mask=", 25, fText, 0, 1},
    {L"Prompt to Restore Tabs on Startup=", 25, fFixed, 0, 1},
    {L"Recovery Backup Interval (min)=", 25, fText, 0, 1},
    {L"File History Length (days)=", 25, fText, 0, 1},
    {L"Track Changes in Unsaved Documents=", 25, fYesNo, 0, 1},
    {L"Restore Last Unsaved Revisions=", 25, fYesNo, 0, 1},
    {L"Save Dialog on Closing=", 25, fYesNo, 0, 1},
    {L"Use Document Manager to Open Files=", 25, fYesNo, 0, 1},
    {L"Save Position and Selection=", 25, fYesNo, 0, 1},
    {L"Save Bookmarks=", 25, fYesNo, 0, 1},
    {L"Save Tools=", 25, fYesNo, 0, 1},
    {L"Docking Context Tools to Main Window=", 26, fYesNo, 0, 1},
    {L"Remember Docking State=", 26, fYesNo, 0, 1},
    {L"Visible=", 28, fYesNo, 0, 1},
    {L"If an error occurs=", 21, fFixed, 0, 1},
    {L"Your email address (optional)=", 21, fText, 0, 1},
    {L"Maximum Number of Suggestions=", 32, fText, 0, 1},
    {L"Maximum Distance Between Tokens=", 32, fText, 0, 1},
    {L"Maximum Number of Tokens=", 32, fText, 0, 1},
    {L"Minimum Number of Tokens=", 32, fText, 0, 1},
    {L"Split Compound Tokens=", 32, fYesNo, 0, 1},
    {L"Number of Tokens for Smart Search=", 32, fText, 0, 1},
    {L"Minimal Token Length=", 32, fText, 0, 1},
    {L"Ignored Tokens=", 32, fRO, 0, 1},
    {L"Always Add Delimiters=", 37, fFixed, 0, 1},
    {L"Always Fully Qualify Object Names=", 37, fFixed, 0, 1},
    {L"Auto Expand SQL Code=", 37, fYesNo, 0, 1},
    {L"Auto Complete /* Comments=", 37, fYesNo, 0, 1},
    {L"Auto Complete -- Comments=", 37, fYesNo, 0, 1},
    {L"Action for Formatted Comments=", 37, fFixed, 0, 1},
    {L"Auto Expand Join Column-Level=", 37, fText, 0, 1},
    {L"Context Tables Order=", 37, fFixed, 0, 1},
    {L"Name Matching Method=", 37, fFixed, 0, 1},
    {L"Auto Add Aliases=", 39, fFixed, 0, 1},
    {L"Ignore Name Prefixes=", 39, fText, 0, 1},
    {L"Aliases Character Case=", 39, fFixed, 0, 1},
    {L"Custom Aliases=", 39, fFixed, 0, 1},
    {L"History Cache Size (KB)=", 36, fText, 0, 1},
    {L"History Items Shown in Lists=", 36, fText, 0, 1},
    {L"Docked at the Bottom=", 36, fYesNo, 0, 1},
    {L"Cache Lookup Method=", 36, fFixed, 0, 1},
    {L"SQL History Items=", 36, fText, 0, 1},
    {L"Query \"Context\"=", 34, fFixed, 0, 1, L"", qtContext},
    {L"Query \"Databases\"=", 34, fFixed, 0, 1, L"", qtDatabases},
    {L"Query \"Schemas\"=", 34, fFixed, 0, 1, L"", qtSchemas},
    {L"Query \"Objects\"=", 34, fFixed, 0, 1, L"", qtObjects},
    {L"Query \"Synonyms\"=", 34, fFixed, 0, 1, L"", qtSynonym},
    {L"Query \"Columns\"=", 34, fFixed, 0, 1, L"", qtColumns},
    {L"Query \"Arguments\"=", 34, fFixed, 0, 1, L"", qtArgs},
    {L"Query \"Joins\"=", 34, fFixed, 0, 1, L"", qtJoins},
    {L"Query \"DDL Code\"=", 34, fFixed, 0, 1, L"", qtDDL},
    {L"Query \"Record Count\"=", 34, fFixed, 0, 1, L"", qtRecCount},
    {L"Query \"Object Info\"=", 34, fFixed, 0, 1, L"", qtObjInfo},
    {L"Query \"Table Objects\"=", 34, fFixed, 0, 1, L"", qtTblObjects},
    {L"Query \"Current Session\"=", 34, fFixed, 0, 1, L"", qtSessionId},
    {L"Query \"Session Monitor\"=", 34, fFixed, 0, 1, L"", qtSessions},
    {L"Query \"Triggers\"=", 34, fFixed, 0, 1, L"", qtTriggers},
    {L"Query \"Server Objects\"=", 34, fFixed, 0, 1, L"", qtSrvObjects},
    {L"Query \"Database Objects\"=", 34, fFixed, 0, 1, L"", qtDbObjects},
    {L"Query \"Schema Objects\"=", 34, fFixed, 0, 1, L"", qtSchObjects},
    {L"Query \"Packages\"=", 34, fFixed, 0, 1, L"", qtPackage},
    {L"Query \"Object Types\"=", 34, fFixed, 0, 1, L"", qtObjType},
    {L"Analyze Query Performance=", 38, fYesNo, 0, 1},
    {L"Analyze Indexed Columns=", 38, fYesNo, 0, 1},
    {L"Analyze Execution Plans=", 38, fYesNo, 0, 1},
    {L"TABLE SCAN - Row Count Threshold=", 38, fText, 0, 1},
    {L"IN - Row Count Threshold=", 38, fText, 0, 1},
    {L"MERGE/JOIN - Row Count Threshold=", 38, fText, 0, 1},
    {L"Real-time Spell-checker=", 24, fYesNo, 0, 1},
    {L"Auto-correct Misspelled Names=", 24, fFixed, 0, 1},
    {L"Auto-correct Misspelled Qualified Names=", 24, fFixed, 0, 1},
    {L"Auto-correct Misspelled Keywords=", 24, fFixed, 0, 1},
    {L"List of Misspelled Keywords=", 24, fRO, 0, 1},
    {L"Maximum Number of Rows per Table=", 54, fText, 0, 1},
    {L"Name Matching Method=", 55, fFixed, 0, 1},
    {L"Show System Objects=", 55, fFixed, 0, 1},
    {L"Show Hints=", 55, fFixed, 0, 1},
    {L"Show Folders=", 55, fFixed, 0, 1},
    {L"Show Source Control Status=", 55, fFixed, 0, 1},
    {L"Show Column/Parameter Types=", 55, fFixed, 0, 1},
    {L"Show Linked Files=", 55, fFixed, 0, 1},
    {L"Show Extended Properties=", 55, fFixed, 0, 1},
    {L"Show Extended Set of Objects=", 55, fFixed, 0, 1},
};

using TPicks = std::vector<TPropPick>;

const TPicks kDbTypes{{L"Oracle", 0},          {L"SQL Server", 1}, {L"MySQL", 2},     {L"DB2", 3},
                      {L"Sybase ASE", 4},      {L"Sybase ASA", 5}, {L"MS Access", 6}, {L"PostgreSQL", 7},
                      {L"Amazon Redshift", 8}, {L"SQLite", 9},     {L"Netezza", 10},  {L"Teradata", 11},
                      {L"Greenplum", 12}};
const TPicks kNameMatch{{L"Name Starts with Key String", 0},
                        {L"Name Contains Key String, Order Alphabetically", 1},
                        {L"Name Contains Key String, Order by Best Match", 3},
                        {L"Name Contains Characters from Key String, Order Alphabetically", 2},
                        {L"Name Contains Characters from Key String, Order by Best Match", 4}};
const TPicks kAutoCorr{{L"None", 0}, {L"Automatic", 1}, {L"Prompt", 2}};
const TPicks kConnTypes{{L"ODBC", 0}, {L"ADO.NET", 2}, {L"OCI", 1}, {L"MySQL Native", 3}, {L"PostgreSQL Native", 4}};
const TPicks kColourPick{{L"No", 0}, {L"Yes (Select Color...)", 1}};
const TPicks kCmpTools{{L"Quorvane", 0}, {L"Beyond Compare", 1}, {L"WinMerge", 2}, {L"Other...", 3}};
const TPicks kExplOpt{{L"No", 0}, {L"Yes", 1}, {L"Always", 2}, {L"Never", 3}};

// The pick-list table: the fixed list of each row caption.
const std::map<std::wstring, TPicks>& PickTable() {
    static const std::map<std::wstring, TPicks> t{
        {L"DB Type=", kDbTypes},
        {L"SQL Dialect=", kDbTypes},
        {L"Check for Updates=", {{L"Never", 0}, {L"Weekly", 7}, {L"Monthly", 30}}},
        {L"Query Type=",
         {{L"None", 0},
          {L"Context", 10},
          {L"Databases", 1},
          {L"Schemas", 2},
          {L"Objects", 3},
          {L"Synonyms", 9},
          {L"Columns", 4},
          {L"Arguments", 5},
          {L"Joins", 7},
          {L"DDL Code", 8},
          {L"Record Count", 12},
          {L"Object Info", 13},
          {L"Packages", 6},
          {L"Object Types", 11},
          {L"Table Objects", 14},
          {L"Current Session", 15},
          {L"Session Monitor", 16},
          {L"Triggers", 17},
          {L"Server Objects", 18},
          {L"Database Objects", 19},
          {L"Schema Objects", 20}}},
        {L"Column Name Match Rule=", {{L"Equal to", 0}, {L"Start with", 1}, {L"End with", 2}, {L"Contain", 3}}},
        {L"System Type=", {{L"Subversion", 0}, {L"Team Foundation Server", 1}, {L"Git", 2}, {L"Perforce", 3}}},
        {L"External Compare Tool=", kCmpTools},
        {L"External Merge Tool=", kCmpTools},
        {L"Connection Type=", kConnTypes},
        {L"Execute Snippet Key=",
         {{L"(Default: )", 0},
          {L"Ctrl Enter", 1},
          {L"Shift Enter", 7},
          {L"Space", 2},
          {L"Tab", 3},
          {L"Enter", 4},
          {L"Space,Tab", 5},
          {L"Last Char", 6}}},
        {L"Highlight Matching Brackets=", kColourPick},
        {L"Highlight Matching Names=", kColourPick},
        {L"Highlight INSERT Column/Value Pair=", kColourPick},
        {L"Jump to Matching Bracket =", {{L"No", 0}, {L"Yes (Tooltip & Text)", 1}, {L"Yes (Tooltip Only)", 2}}},
        {L"List Item Selection Key=", {{L"Enter", 0}, {L"Tab", 1}, {L"Enter,Tab", 2}}},
        {L"Environment Integration=", {{L"Context Menu", 0}, {L"Main Menu", 1}, {L"Full", 2}, {L"None", 3}}},
        {L"File Open Mode=", {{L"None", 0}, {L"File Drag-and-Drop", 1}, {L"Open in New Process", 2}}},
        {L"Commenting Method=", {{L"Text Block Replace", 0}, {L"Line-by-line Comment Insert", 1}}},
        {L"Prompt to Restore Tabs on Startup=", {{L"None", 0}, {L"Message", 1}, {L"Dialog", 2}}},
        {L"Command Icon Position=",
         {{L"Hidden", 0}, {L"Left-Top", 1}, {L"Left-Bottom", 2}, {L"Right-Top", 3}, {L"Right-Bottom", 4}}},
        {L"Default Connection Type=", kConnTypes},
        {L"Platform=", {{L"Any CPU", 0}, {L"x86 CPU", 1}, {L"x64 CPU", 2}}},
        {L"Highlighting Colour=", kColourPick},
        {L"Output to Files=", {{L"No", 0}, {L"Single File", 1}, {L"Separate Files", 2}}},
        {L"Email Output=", {{L"Always", 0}, {L"On Failure", 1}}},
        {L"If an error occurs=",
         {{L"Show system tray notifications", 3},
          {L"Display error messages", 0},
          {L"Ignore all errors", 1},
          {L"Silently report errors to support", 2}}},
        {L"DDL Extraction Utility=",
         {{L"Let Quorvane choose best method", 1},
          {L"Using SQL scripts only", 45},
          {L"Using database command line tools and APIs only", 42},
          {L"Custom utility", 2}}},
        {L"Show Code Reusability Hints=",
         {{L"Disabled", 0},
          {L"All items", 1},
          {L"Items With the Same Database Type", 2},
          {L"Items With Similar Context", 3}}},
        {L"Automatic Syntax Checking=",
         {{L"Off", 0},
          {L"After 3 sec of idle", 3},
          {L"After 5 sec of idle", 5},
          {L"After 7 sec of idle", 7},
          {L"After 9 sec of idle", 9}}},
        {L"Always Add Delimiters=",
         {{L"Only if name = keyword", 0},
          {L"Only if name = keyword (limited)", 108},
          {L"Always add brackets [ ]", 91},
          {L"Always add double-quotes \" \"", 34},
          {L"Always add apostrophes ` `", 96},
          {L"Never", 45}}},
        {L"Always Fully Qualify Object Names=",
         {{L"Only for objects in other schema or database", 0},
          {L"With schema name", 1},
          {L"With schema name (functions only)", 3},
          {L"With database and schema names", 2}}},
        {L"Action for Formatted Comments=", {{L"None", 0}, {L"Select", 1}, {L"Delete", 2}}},
        {L"Context Tables Order=",
         {{L"Default", 0},
          {L"First to Last", 1},
          {L"Last to First ", 2},
          {L"Alphabetically", 3},
          {L"Alphabetically, Ignore Prefixes", 4}}},
        {L"Name Matching Method=", kNameMatch},
        {L"Auto Add Aliases=", {{L"No", 0}, {L"Yes (without AS keyword)", 1}, {L"Yes (with AS keyword)", 2}}},
        {L"Aliases Character Case=", {{L"Default", 0}, {L"Lower case", 1}, {L"Upper case", 2}, {L"Title case", 3}}},
        {L"Custom Aliases=", {{L"Regular names", 0}, {L"Regular expressions", 1}}},
        {L"Cache Lookup Method=", {{L"Most Recently Used", 0}, {L"Most Frequently Used", 1}, {L"No Sort", 2}}},
        {L"Auto-correct Misspelled Names=", kAutoCorr},
        {L"Auto-correct Misspelled Qualified Names=", kAutoCorr},
        {L"Auto-correct Misspelled Keywords=", kAutoCorr},
        {L"Show System Objects=", kExplOpt},
        {L"Show Hints=", kExplOpt},
        {L"Show Folders=", kExplOpt},
        {L"Show Source Control Status=", kExplOpt},
        {L"Show Column/Parameter Types=", kExplOpt},
        {L"Show Linked Files=", kExplOpt},
        {L"Show Extended Properties=", kExplOpt},
        {L"Show Extended Set of Objects=", kExplOpt},
    };
    return t;
}

std::wstring KeyOf(const wchar_t* txt) {
    std::wstring k = txt;
    if (!k.empty() && k.back() == L'=') k.pop_back();
    return k;
}

bool IsCategory(const TTabValue& v) { return v.flg >= 100; }

// Field helpers over a row found by its key (a row not shown reads and writes nothing).
struct TRows {
    TPropGridModel& g;
    bool changed = false;
    int R(const wchar_t* k) const { return g.Find(k); }
    // Loads.
    void Str(const wchar_t* k, const std::wstring& v) { g.SetText(R(k), v); }
    void Int(const wchar_t* k, int32_t v) { g.SetInt(R(k), v); }
    void Pick(const wchar_t* k, intptr_t v) { g.SetPickValue(R(k), v); }
    void Yes(const wchar_t* k, bool v) { g.SetYesNo(R(k), v); }
    // Stores: each marks the change.
    template <class T>
    void Set(T& field, T v) {
        if (!(field == v)) {
            field = v;
            changed = true;
        }
    }
    void GetStr(const wchar_t* k, std::wstring& f) {
        if (R(k) >= 0) Set(f, g.Text(R(k)));
    }
    void GetInt(const wchar_t* k, int32_t& f, int32_t bad) {
        if (R(k) >= 0) Set(f, g.IntValue(R(k), bad));
    }
    template <class T>
    void GetPick(const wchar_t* k, T& f) {
        if (R(k) >= 0) Set(f, static_cast<T>(g.PickValue(R(k), intptr_t(f))));
    }
    void GetYes(const wchar_t* k, bool& f) {
        if (R(k) >= 0) Set(f, g.YesNo(R(k)));
    }
};

void MemoAt(TPageContent& c, const wchar_t* key, const std::wstring& text) {
    c.memoShown = true;
    c.memoRow = c.grid.Find(key);
    c.memo = text;
}

bool HasDbmsOutput(int db) { return db == dbOracle || db == dbDB2; }
bool HasTableHint(int db) { return db == dbSqlServer || db == dbSybASA; }

void LoadCommon(TPageContent& c, TOptionsPref& o, TPrefsMasks& m) {
    TRows r{c.grid};
    r.Pick(L"Check for Updates", o.updtPeriod);
    r.Str(L"Proxy Server", o.proxySrv);
    r.Str(L"Proxy Port", o.proxyPort);
    r.Str(L"Search URL", o.searchURL);
    r.Str(L"Ignored Targets", m.trgMaskIgnore);
    r.Str(L"Allowed System Targets", m.trgMaskAllow);
    const std::wstring open = c.grid.OpenKey();
    if (open == L"Error Handling...") {
        r.Pick(L"If an error occurs", o.errHndl);
        r.Str(L"Your email address (optional)", o.email);
    } else if (open == L"Default Hot Keys...") {
        const int at = c.grid.OpenRow();
        for (int k = 0; k < kHotKeyCount && at + 1 + k < c.grid.Count(); ++k)
            SetKeyCell(c.grid.rows[size_t(at + 1 + k)], k, uint16_t(o.keys.key[size_t(k)]), nullptr);
    } else if (open == L"Code Context Search...") {
        r.Int(L"Maximum Number of Suggestions", o.aiMaxItems);
        r.Int(L"Maximum Distance Between Tokens", o.aiMaxDist);
        r.Int(L"Maximum Number of Tokens", o.aiMaxKeys);
        r.Int(L"Minimum Number of Tokens", o.aiMinKeys);
        r.Yes(L"Split Compound Tokens", o.aiSplit);
        r.Int(L"Number of Tokens for Smart Search", o.aiSmartMax);
        r.Int(L"Minimal Token Length", o.aiMinLength);
        MemoAt(c, L"Ignored Tokens", o.aiIgnoreLst);
    }
}

bool StoreCommon(TPageContent& c, TOptionsPref& o, TPrefsMasks& m) {
    TRows r{c.grid};
    r.GetPick(L"Check for Updates", o.updtPeriod);
    r.GetStr(L"Proxy Server", o.proxySrv);
    r.GetStr(L"Proxy Port", o.proxyPort);
    r.GetStr(L"Search URL", o.searchURL);
    // The masks live in the registry: a change is remembered until Apply writes them.
    const int ri = r.R(L"Ignored Targets"), ra = r.R(L"Allowed System Targets");
    if (ri >= 0 && ra >= 0 && (c.grid.Text(ri) != m.trgMaskIgnore || c.grid.Text(ra) != m.trgMaskAllow)) {
        m.trgMaskChanged = true;
        m.trgMaskIgnore = c.grid.Text(ri);
        m.trgMaskAllow = c.grid.Text(ra);
        r.changed = true;
    }
    const std::wstring open = c.grid.OpenKey();
    if (open == L"Error Handling...") {
        r.GetPick(L"If an error occurs", o.errHndl);
        r.GetStr(L"Your email address (optional)", o.email);
    } else if (open == L"Default Hot Keys...") {
        const int at = c.grid.OpenRow();
        for (int k = 0; k < kHotKeyCount && at + 1 + k < c.grid.Count(); ++k)
            if (c.grid.rows[size_t(at + 1 + k)].keyCell)
                r.Set(o.keys.key[size_t(k)], int32_t(c.grid.rows[size_t(at + 1 + k)].keyWord));
    } else if (open == L"Code Context Search...") {
        r.GetInt(L"Maximum Number of Suggestions", o.aiMaxItems, o.aiMaxItems);
        r.GetInt(L"Maximum Distance Between Tokens", o.aiMaxDist, o.aiMaxDist);
        r.GetInt(L"Maximum Number of Tokens", o.aiMaxKeys, o.aiMaxKeys);
        r.GetInt(L"Minimum Number of Tokens", o.aiMinKeys, o.aiMinKeys);
        r.GetYes(L"Split Compound Tokens", o.aiSplit);
        r.GetInt(L"Number of Tokens for Smart Search", o.aiSmartMax, o.aiSmartMax);
        r.GetInt(L"Minimal Token Length", o.aiMinLength, o.aiMinLength);
        if (c.memoShown) r.Set(o.aiIgnoreLst, c.memo);
    }
    return r.changed;
}

// The query rows of group 34 in table order.
std::vector<const TTabValue*> QueryRows() {
    std::vector<const TTabValue*> q;
    for (const TTabValue& v : kGroupRows)
        if (v.tab == 34) q.push_back(&v);
    return q;
}

void LoadAssist(TPageContent& c, TAssistPref& a) {
    TRows r{c.grid};
    r.Pick(L"DB Type", a.dbType);
    r.Yes(L"Intellisense SQL Keywords", a.intelSql);
    r.Yes(L"Intellisense SQL Snippets", a.intelSnip);
    r.Int(L"Suggest Keywords After (chr)", a.kwShowAfter);
    r.Str(L"Suggest Columns After", a.sugColsAfter);
    r.Yes(L"Ignore Comments and Strings", a.ignoreComm);
    r.Str(L"Batch Delimiter", a.batchDelim);
    r.Yes(L"Show Keys and Indexed Columns", a.IsColumnsWithKeys());
    // "*" and "-" are the two built-in methods; any other text is a custom utility's path.
    const int ddl = r.R(L"DDL Extraction Utility");
    if (a.ddlUtility == L"*" || a.ddlUtility == L"-")
        c.grid.SetPickValue(ddl, a.ddlUtility[0]);
    else if (a.ddlUtility.empty())
        c.grid.SetPickValue(ddl, 1);
    else
        c.grid.SetText(ddl, a.ddlUtility);
    r.Yes(L"DBMS_OUTPUT Polling", a.useDBMS_OUTPUT);
    r.Str(L"Table Hint", a.addNoLock);
    if (const int i = r.R(L"DBMS_OUTPUT Polling"); i >= 0)
        c.grid.rows[size_t(i)].height = HasDbmsOutput(a.dbType) ? -1 : 0;
    if (const int i = r.R(L"Table Hint"); i >= 0) c.grid.rows[size_t(i)].height = HasTableHint(a.dbType) ? -1 : 0;
    r.Pick(L"Show Code Reusability Hints", a.aiKind);
    r.Yes(L"Automatic Cache Refresh", a.autoUpdCache);
    r.Pick(L"Automatic Syntax Checking", a.synCheck);
    const std::wstring open = c.grid.OpenKey();
    if (open == L"Auto Complete...") {
        r.Pick(L"Always Add Delimiters", intptr_t(a.addDelim));
        r.Pick(L"Always Fully Qualify Object Names", a.addSchema);
        r.Yes(L"Auto Expand SQL Code", a.autoExp);
        r.Yes(L"Auto Complete /* Comments", (a.autoComm & 1) != 0);
        r.Yes(L"Auto Complete -- Comments", (a.autoComm & 2) != 0);
        r.Pick(L"Action for Formatted Comments", a.cmtFields);
        r.Int(L"Auto Expand Join Column-Level", a.joinExpCnt);
        r.Pick(L"Context Tables Order", a.ctxOrder);
        r.Pick(L"Name Matching Method", a.fltStyle);
    } else if (open == L"Aliases...") {
        r.Pick(L"Auto Add Aliases", a.addAlias);
        r.Str(L"Ignore Name Prefixes", a.ignoreNamePref);
        r.Pick(L"Aliases Character Case", a.aliasCase);
        r.Pick(L"Custom Aliases", a.custAliasKind);
        MemoAt(c, L"Custom Aliases", a.custAliases);
    } else if (open == L"History...") {
        r.Int(L"History Cache Size (KB)", a.historySize);
        r.Int(L"History Items Shown in Lists", a.historyCtx);
        r.Yes(L"Docked at the Bottom", a.historyDock);
        r.Pick(L"Cache Lookup Method", a.historySort);
        r.Int(L"SQL History Items", a.sqlHistCount);
    } else if (open == L"DB Queries...") {
        for (const TTabValue* v : QueryRows()) {
            const int i = c.grid.Find(KeyOf(v->txt));
            TQueryPref* q = a.query[v->qt];
            c.grid.SetText(i, q ? q->Caption() : L"None");
            // Packages belong to Oracle and DB2; object types to those and the SQL Server kin.
            int h = -1;
            if (v->qt == qtPackage && !HasDbmsOutput(a.dbType)) h = 0;
            if (v->qt == qtObjType && !HasDbmsOutput(a.dbType) && a.dbType != dbSqlServer && a.dbType != dbPostgre &&
                a.dbType != dbGreenplum)
                h = 0;
            if (i >= 0) c.grid.rows[size_t(i)].height = h;
        }
    } else if (open == L"Performance Analysis...") {
        r.Yes(L"Analyze Query Performance", (a.paFlags & 1) != 0);
        r.Yes(L"Analyze Indexed Columns", (a.paFlags & 2) != 0);
        r.Yes(L"Analyze Execution Plans", (a.paFlags & 4) != 0);
        r.Int(L"TABLE SCAN - Row Count Threshold", a.paThreshold);
        r.Int(L"IN - Row Count Threshold", a.paThresholdIN);
        r.Int(L"MERGE/JOIN - Row Count Threshold", a.paThresholdJoin);
    } else if (open == L"Spell Checker...") {
        r.Yes(L"Real-time Spell-checker", a.spell_real);
        r.Pick(L"Auto-correct Misspelled Names", a.autoCorrNm);
        r.Pick(L"Auto-correct Misspelled Qualified Names", a.autoCorrQn);
        r.Pick(L"Auto-correct Misspelled Keywords", a.autoCorrKw);
        MemoAt(c, L"List of Misspelled Keywords", a.autoCorrLst);
    } else if (open == L"Data Comparison...") {
        r.Int(L"Maximum Number of Rows per Table", a.compareLimit);
    } else if (open == L"Database Explorer...") {
        r.Pick(L"Name Matching Method", a.dbeFltStyle);
        r.Pick(L"Show System Objects", a.dbeShowSystem);
        r.Pick(L"Show Hints", a.dbeShowHints);
        r.Pick(L"Show Folders", a.dbeShowFolders);
        r.Pick(L"Show Source Control Status", a.dbeSyncSCS);
        r.Pick(L"Show Column/Parameter Types", a.dbeShowTypes);
        r.Pick(L"Show Linked Files", a.dbeShowFiles);
        r.Pick(L"Show Extended Properties", a.dbeShowCmt);
        r.Pick(L"Show Extended Set of Objects", a.dbeShowAdv);
    } else if (open == L"Custom Assistance...") {
        MemoAt(c, L"Custom Assistance...", a.custom);
    }
}

bool StoreAssist(TPageContent& c, TAssistPref& a, TPrefsRoot& prefs) {
    TRows r{c.grid};
    r.GetPick(L"DB Type", a.dbType);
    r.GetYes(L"Intellisense SQL Keywords", a.intelSql);
    r.GetYes(L"Intellisense SQL Snippets", a.intelSnip);
    r.GetInt(L"Suggest Keywords After (chr)", a.kwShowAfter, a.kwShowAfter);
    r.GetStr(L"Suggest Columns After", a.sugColsAfter);
    r.GetYes(L"Ignore Comments and Strings", a.ignoreComm);
    r.GetStr(L"Batch Delimiter", a.batchDelim);
    // The keys switch rewrites the "Columns" query choice; only a change of the cell applies it.
    if (const int k = r.R(L"Show Keys and Indexed Columns"); k >= 0 && c.grid.YesNo(k) != a.IsColumnsWithKeys())
        r.changed = a.SetColumnsWithKeys(c.grid.YesNo(k)) || r.changed;
    if (const int ddl = r.R(L"DDL Extraction Utility"); ddl >= 0) {
        const intptr_t v = c.grid.PickValue(ddl, -1);
        r.Set(a.ddlUtility, v == 42   ? std::wstring(L"*")
                            : v == 45 ? std::wstring(L"-")
                            : v > 0   ? std::wstring()
                                      : c.grid.Text(ddl));
    }
    r.GetYes(L"DBMS_OUTPUT Polling", a.useDBMS_OUTPUT);
    r.GetStr(L"Table Hint", a.addNoLock);
    r.GetPick(L"Show Code Reusability Hints", a.aiKind);
    r.GetYes(L"Automatic Cache Refresh", a.autoUpdCache);
    // A number typed in keeps that number; an entry stores its own.
    if (const int sc = r.R(L"Automatic Syntax Checking"); sc >= 0) {
        const int32_t typed = c.grid.IntValue(sc, INT32_MIN);
        r.Set(a.synCheck, typed != INT32_MIN ? typed : int32_t(c.grid.PickValue(sc, a.synCheck)));
    }
    const std::wstring open = c.grid.OpenKey();
    if (open == L"Auto Complete...") {
        if (const int d = r.R(L"Always Add Delimiters"); d >= 0)
            r.Set(a.addDelim, static_cast<wchar_t>(c.grid.PickValue(d, a.addDelim)));
        r.GetPick(L"Always Fully Qualify Object Names", a.addSchema);
        r.GetYes(L"Auto Expand SQL Code", a.autoExp);
        if (r.R(L"Auto Complete /* Comments") >= 0) {
            const uint8_t comm = uint8_t((c.grid.YesNo(r.R(L"Auto Complete /* Comments")) ? 1 : 0) |
                                         (c.grid.YesNo(r.R(L"Auto Complete -- Comments")) ? 2 : 0));
            r.Set(a.autoComm, comm);
        }
        r.GetPick(L"Action for Formatted Comments", a.cmtFields);
        r.GetInt(L"Auto Expand Join Column-Level", a.joinExpCnt, a.joinExpCnt);
        r.GetPick(L"Context Tables Order", a.ctxOrder);
        r.GetPick(L"Name Matching Method", a.fltStyle);
    } else if (open == L"Aliases...") {
        r.GetPick(L"Auto Add Aliases", a.addAlias);
        r.GetStr(L"Ignore Name Prefixes", a.ignoreNamePref);
        r.GetPick(L"Aliases Character Case", a.aliasCase);
        r.GetPick(L"Custom Aliases", a.custAliasKind);
        if (c.memoShown) r.Set(a.custAliases, c.memo);
    } else if (open == L"History...") {
        r.GetInt(L"History Cache Size (KB)", a.historySize, a.historySize);
        r.GetInt(L"History Items Shown in Lists", a.historyCtx, a.historyCtx);
        r.GetYes(L"Docked at the Bottom", a.historyDock);
        r.GetPick(L"Cache Lookup Method", a.historySort);
        r.GetInt(L"SQL History Items", a.sqlHistCount, a.sqlHistCount);
    } else if (open == L"DB Queries...") {
        for (const TTabValue* v : QueryRows()) {
            const int i = c.grid.Find(KeyOf(v->txt));
            if (i < 0) continue;
            const std::wstring& cap = c.grid.Text(i);
            TQueryPref* q = nullptr;
            if (cap != L"None")
                for (TPref* p : KidsOf(*prefs.queries))
                    if (auto* qp = dynamic_cast<TQueryPref*>(p); qp && qp->Caption() == cap) {
                        q = qp;
                        break;
                    }
            r.Set(a.query[v->qt], q);
            c.grid.rows[size_t(i)].height = -1;
        }
    } else if (open == L"Performance Analysis...") {
        const int32_t flags = (c.grid.YesNo(r.R(L"Analyze Query Performance")) ? 1 : 0) |
                              (c.grid.YesNo(r.R(L"Analyze Indexed Columns")) ? 2 : 0) |
                              (c.grid.YesNo(r.R(L"Analyze Execution Plans")) ? 4 : 0);
        r.Set(a.paFlags, flags);
        r.GetInt(L"TABLE SCAN - Row Count Threshold", a.paThreshold, a.paThreshold);
        r.GetInt(L"IN - Row Count Threshold", a.paThresholdIN, a.paThresholdIN);
        r.GetInt(L"MERGE/JOIN - Row Count Threshold", a.paThresholdJoin, a.paThresholdJoin);
    } else if (open == L"Spell Checker...") {
        r.GetYes(L"Real-time Spell-checker", a.spell_real);
        r.GetPick(L"Auto-correct Misspelled Names", a.autoCorrNm);
        r.GetPick(L"Auto-correct Misspelled Qualified Names", a.autoCorrQn);
        r.GetPick(L"Auto-correct Misspelled Keywords", a.autoCorrKw);
        if (c.memoShown) r.Set(a.autoCorrLst, c.memo);
    } else if (open == L"Data Comparison...") {
        r.GetInt(L"Maximum Number of Rows per Table", a.compareLimit, 1000000);
    } else if (open == L"Database Explorer...") {
        r.GetPick(L"Name Matching Method", a.dbeFltStyle);
        r.GetPick(L"Show System Objects", a.dbeShowSystem);
        r.GetPick(L"Show Hints", a.dbeShowHints);
        r.GetPick(L"Show Folders", a.dbeShowFolders);
        r.GetPick(L"Show Source Control Status", a.dbeSyncSCS);
        r.GetPick(L"Show Column/Parameter Types", a.dbeShowTypes);
        r.GetPick(L"Show Linked Files", a.dbeShowFiles);
        r.GetPick(L"Show Extended Properties", a.dbeShowCmt);
        r.GetPick(L"Show Extended Set of Objects", a.dbeShowAdv);
    } else if (open == L"Custom Assistance...") {
        if (c.memoShown) r.Set(a.custom, c.memo);
    }
    return r.changed;
}

// The connection page's rows by place: several captions follow the shown connection's kinds.
enum : int {
    crDbType,
    crDcType,
    crDll,
    crSrvName,
    crSrvPort,
    crDbName,
    crAuth,
    crUser,
    crPswd,
    crTimeOut1,
    crTimeOut2,
    crPlatform,
    crColour,
    crEncrypt,
    crCustom,
    crCount
};

// A colour cell: "0x" and at least six upper-case hexadecimal digits, "No" for none.
std::wstring ColourText(int32_t colour) {
    if (colour == 0) return L"No";
    wchar_t buf[16];
    swprintf(buf, 16, L"0x%06X", unsigned(colour));
    return buf;
}

TPicks AuthPicks(int db, const std::wstring& caption) {
    if (caption == L"Connect As" || db == dbOracle) return {{L"Normal", 0}, {L"SYSDBA", 1}, {L"SYSOPER", 2}};
    if (db == dbSqlServer) return {{L"SQL Server Authentication", 0}, {L"Windows Authentication", 1}};
    if (db >= dbDB2 && db <= dbSybASA) return {{L"DB Authentication", 0}, {L"OS Authentication", 1}};
    return {{L"Normal", 0}};
}

// Adds a suggestion unless it is empty or already there.
void AddPick(TPropRow& r, const std::wstring& text) {
    if (text.empty()) return;
    for (const TPropPick& p : r.picks)
        if (p.text == text) return;
    r.picks.push_back({text, 0});
}

std::wstring DllCaption(TDcType dc, const std::wstring& was) {
    switch (dc) {
        case dcOdbc:
            return L"DSN / Driver";
        case dcOci:
            return L"OCI DLL";
        case dcAdoNet:
            return L"Data Provider";
        case dcMySql:
            return L"MySQL DLL";
        case dcPgLib:
            return L"PostgreSQL DLL";
    }
    return was;
}

void LoadConn(TPageContent& c, TConnectPref& cn, TPrefsLists* lists) {
    TPropGridModel& g = c.grid;
    if (g.Count() < crCount) return;
    auto row = [&](int i) -> TPropRow& { return g.rows[size_t(i)]; };
    row(crDll).key = DllCaption(cn.dcType, row(crDll).key);
    row(crSrvName).key = cn.dbType == dbOracle ? L"TNS Name" : cn.dbType == dbAccess ? L"Database" : L"Server Name";
    row(crAuth).key = cn.dbType == dbOracle ? L"Connect As" : L"Authentication";
    row(crEncrypt).key = cn.dbType == dbMySql ? L"Use Compression Protocol" : L"Encrypt Connection";
    row(crEncrypt).height = cn.dbType == dbSqlServer || cn.dbType == dbMySql ? -1 : 0;
    for (int i : {crDll, crSrvName, crSrvPort, crDbName, crUser}) row(i).picks.clear();
    if (lists) {
        TPrefsLists& l = *lists;
        const bool oracle = cn.dbType == dbOracle;
        if ((cn.dcType == dcOci || oracle) && l.ociHomes.empty() && l.readOciHomes) l.readOciHomes(l.ociHomes);
        if (cn.dcType == dcOci)
            for (size_t i = 1; i < l.ociHomes.size(); ++i) AddPick(row(crDll), l.ociHomes[i].path + L"bin\\oci.dll");
        else if (cn.dcType == dcMySql)
            AddPick(row(crDll), L"libMySql.dll");
        else if (cn.dcType == dcOdbc) {
            if (!l.odbcDsn) l.odbcDsn = l.readOdbc ? l.readOdbc() : std::vector<std::wstring>();
            for (const std::wstring& d : *l.odbcDsn) AddPick(row(crDll), d);
        }
        if (oracle && l.readTns) {
            const std::wstring folder = ConnTnsFolder(l.ociHomes, cn.dll);
            if (!folder.empty() && l.readTns(folder + L"tnsnames.ora", l.ociTns))
                for (const TOciHome& n : l.ociTns) AddPick(row(crSrvName), n.name);
        }
        if (cn.dbType == dbMySql) {
            if (!l.mysqlGr) {
                l.mysqlGr = std::make_unique<TConnectGrPref>(nullptr);
                if (l.readMySql) l.readMySql(*l.mysqlGr);
            }
            for (int i = 0; i < l.mysqlGr->Count(); ++i) {
                const TConnectPref& w = *l.mysqlGr->Conn(i);
                AddPick(row(crSrvName), w.srvName);
                AddPick(row(crSrvPort), w.srvPort);
                AddPick(row(crDbName), w.dbName);
                AddPick(row(crUser), w.userName);
            }
        }
    }
    g.SetPickValue(crDbType, cn.dbType);
    g.SetPickValue(crDcType, cn.dcType);
    g.SetText(crDll, cn.dll);
    g.SetText(crSrvName, cn.srvName);
    g.SetText(crSrvPort, cn.srvPort);
    g.SetText(crDbName, cn.dbName);
    row(crAuth).picks = AuthPicks(cn.dbType, row(crAuth).key);
    g.SetPickValue(crAuth, cn.authType);
    g.SetText(crUser, cn.userName);
    row(crPswd).secret = true;
    g.SetText(crPswd, cn.userPswd);
    g.SetInt(crTimeOut1, cn.TimeOut1());
    g.SetInt(crTimeOut2, cn.TimeOut2());
    g.SetPickValue(crPlatform, cn.appPlatform);
    g.SetText(crColour, ColourText(cn.hiliColor));
    g.SetYesNo(crEncrypt, cn.encrypt);
    if (row(crCustom).expanded) MemoAt(c, L"Custom Settings...", CustValsToLines(cn.custVals));
}

bool StoreConn(TPageContent& c, TConnectPref& cn) {
    TPropGridModel& g = c.grid;
    if (g.Count() < crCount) return false;
    TRows r{g};
    r.Set(cn.dbType, static_cast<TDbType>(g.PickValue(crDbType, cn.dbType)));
    r.Set(cn.dcType, static_cast<TDcType>(g.PickValue(crDcType, cn.dcType)));
    r.Set(cn.dll, g.Text(crDll));
    r.Set(cn.srvName, g.Text(crSrvName));
    r.Set(cn.srvPort, g.Text(crSrvPort));
    r.Set(cn.dbName, g.Text(crDbName));
    r.Set(cn.authType, static_cast<uint8_t>(g.PickValue(crAuth, cn.authType)));
    r.Set(cn.userName, g.Text(crUser));
    r.Set(cn.userPswd, g.Text(crPswd));
    // A negative time-out keeps the one set; a text that is no number sets none (0).
    const int32_t t1 = cn.TimeOut1(), t2 = cn.TimeOut2();
    cn.SetTimeOut1(g.IntValue(crTimeOut1, 0));
    cn.SetTimeOut2(g.IntValue(crTimeOut2, 0));
    r.changed = r.changed || t1 != cn.TimeOut1() || t2 != cn.TimeOut2();
    r.Set(cn.appPlatform, static_cast<TAppPlatform>(g.PickValue(crPlatform, cn.appPlatform)));
    r.Set(cn.encrypt, g.YesNo(crEncrypt));
    if (g.rows[size_t(crEncrypt)].height >= 0 && g.rows[size_t(crEncrypt)].height < 1)
        g.rows[size_t(crEncrypt)].height = -1;
    // The colour itself comes from the colour dialog; "No" clears it.
    if (g.PickValue(crColour, 1) == 0) r.Set(cn.hiliColor, int32_t(0));
    if (c.memoShown && g.rows[size_t(crCustom)].expanded) r.Set(cn.custVals, CustValsFromLines(c.memo));
    return r.changed;
}

constexpr int kConnsGroup = 23;

// The open "Connections..." group: one Yes/No row per stored connection, in list order (the
// group shares the connections and keeps which of them are its members).
void FillGroupConns(TPropGridModel& g, TConnectGrPref& gr) {
    const int at = g.OpenRow();
    if (at < 0 || g.rows[size_t(at)].group != kConnsGroup) return;
    g.rows.erase(std::remove_if(g.rows.begin(), g.rows.end(), [](const TPropRow& r) { return r.level != 0; }),
                 g.rows.end());
    for (int i = 0; i < gr.Count(); ++i) {
        TPropRow row;
        row.key = gr.Kid(i)->Caption();
        row.editor = peYesNo;
        row.picks = YesNoPicks();
        row.level = 1;
        row.tag = i;
        row.value = gr.GetAssoc(gr.Kid(i)) ? L"Yes" : L"No";
        g.Add(std::move(row), at + 1 + i);
    }
}

void LoadConnGroup(TPageContent& c, TConnectGrPref& gr, const TPrefsLists* lists) {
    TRows r{c.grid};
    r.Yes(L"Stop Execution on Error", gr.stopOnError);
    r.Yes(L"Show Connect Dialog", gr.showDialog);
    r.Yes(L"Parallel Execution", gr.parallel);
    r.Yes(L"Output to the Screen", gr.outScreen);
    r.Pick(L"Output to Files", gr.outFile);
    if (gr.outDir.empty()) {
        std::wstring docs = lists && !lists->documents.empty() ? lists->documents : SysSeams().documentsDir();
        if (!docs.empty() && docs.back() != L'\\' && docs.back() != L'/') docs += L'\\';
        gr.outDir = docs + L"Quorvane\\Script Output";
    }
    r.Str(L"Output Directory", gr.outDir);
    FillGroupConns(c.grid, gr);
}

bool StoreConnGroup(TPageContent& c, TConnectGrPref& gr) {
    TRows r{c.grid};
    r.GetYes(L"Stop Execution on Error", gr.stopOnError);
    r.GetYes(L"Show Connect Dialog", gr.showDialog);
    r.GetYes(L"Parallel Execution", gr.parallel);
    r.GetYes(L"Output to the Screen", gr.outScreen);
    r.GetPick(L"Output to Files", gr.outFile);
    r.GetStr(L"Output Directory", gr.outDir);
    const int at = c.grid.OpenRow();
    if (at >= 0 && c.grid.rows[size_t(at)].group == kConnsGroup)
        for (int i = at + 1; i < c.grid.Count() && c.grid.rows[size_t(i)].level == 1; ++i) {
            const TPropRow& row = c.grid.rows[size_t(i)];
            if (row.tag < 0 || row.tag >= gr.Count()) continue;
            TPref* k = gr.Kid(row.tag);
            // A row stands for the connection it was made for; a rename since leaves it alone.
            if (k->Caption() != row.key) continue;
            const bool on = c.grid.YesNo(i);
            if (gr.GetAssoc(k) != on) {
                gr.SetAssoc(k, on);
                r.changed = true;
            }
        }
    return r.changed;
}

void LoadQuery(TPageContent& c, TQueryPref& q) {
    TRows r{c.grid};
    r.Pick(L"DB Type", q.dbType);
    r.Str(L"Minimum Version", VerToStr(q.minVer));
    r.Pick(L"Query Type", q.queryType);
    MemoAt(c, L"Query Text", q.queryText);
}

bool StoreQuery(TPageContent& c, TQueryPref& q) {
    TRows r{c.grid};
    r.GetPick(L"DB Type", q.dbType);
    if (const int i = r.R(L"Minimum Version"); i >= 0) r.Set(q.minVer, uint32_t(StrToVer(c.grid.Text(i).c_str())));
    r.GetPick(L"Query Type", q.queryType);
    if (c.memoShown) r.Set(q.queryText, c.memo);
    return r.changed;
}

void LoadColAssoc(TPageContent& c, TColumnAssoc& a) {
    TRows r{c.grid};
    r.Pick(L"Column Name Match Rule", a.columnRule);
    MemoAt(c, L"Column Name Match Text", a.columnKeys);
}

bool StoreColAssoc(TPageContent& c, TColumnAssoc& a) {
    TRows r{c.grid};
    r.GetPick(L"Column Name Match Rule", a.columnRule);
    if (c.memoShown) r.Set(a.columnKeys, c.memo);
    return r.changed;
}

void LoadDataDict(TPageContent& c, TDataGenPref& d) {
    TRows r{c.grid};
    r.Str(L"Custom Character Set", d.customSet);
    MemoAt(c, L"Dictionary", d.dictWords);
}

bool StoreDataDict(TPageContent& c, TDataGenPref& d) {
    TRows r{c.grid};
    r.GetStr(L"Custom Character Set", d.customSet);
    if (c.memoShown) r.Set(d.dictWords, c.memo);
    return r.changed;
}

void LoadScsProject(TPageContent& c, TSCSProjectPref& p) {
    TRows r{c.grid};
    r.Pick(L"System Type", p.engine);
    r.Str(L"Workspace Directory (workspace root)", p.wspDir);
    r.Str(L"Repository Server URL", p.URL);
    r.Str(L"Project Path in Repository", p.rootPath);
    r.Str(L"User Name", p.login);
    r.Str(L"Password", p.password);
    // Git keeps no password of its own here: the row is then plain text.
    if (const int i = r.R(L"Password"); i >= 0) c.grid.rows[size_t(i)].secret = p.engine != scsGIT;
    r.Yes(L"Limit Repository View to Project Path Only", p.onlyPrj);
}

bool StoreScsProject(TPageContent& c, TSCSProjectPref& p) {
    TRows r{c.grid};
    r.GetPick(L"System Type", p.engine);
    r.GetStr(L"Workspace Directory (workspace root)", p.wspDir);
    r.GetStr(L"Repository Server URL", p.URL);
    r.GetStr(L"Project Path in Repository", p.rootPath);
    r.GetStr(L"User Name", p.login);
    r.GetStr(L"Password", p.password);
    r.GetYes(L"Limit Repository View to Project Path Only", p.onlyPrj);
    return r.changed;
}

// The compare tools' list, a tool that is not installed marked so.
TPicks ToolPicks() {
    TPicks t = kCmpTools;
    for (TPropPick& e : t)
        if ((e.value == 1 || e.value == 2) && !IsCompareToolFound(int(e.value))) e.text += L" (Not Found)";
    return t;
}

void LoadTool(TPropGridModel& g, int row, int32_t type, const std::wstring& path) {
    if (row < 0) return;
    g.rows[size_t(row)].picks = ToolPicks();
    if (type != 0 || path.empty())
        g.SetPickValue(row, type);
    else
        g.SetText(row, path);
}

void StoreTool(TRows& r, int row, int32_t& type, std::wstring& path) {
    if (row < 0) return;
    const intptr_t v = r.g.PickValue(row, -1);
    // "Other..." without a program chosen changes nothing.
    if (v == 3) return;
    const int32_t t = v < 0 ? 0 : int32_t(v);
    std::wstring p = t == 0 && v < 0 ? r.g.Text(row) : std::wstring();
    if (EqualText(p, L"Quorvane")) p.clear();
    r.Set(type, t);
    r.Set(path, p);
}

void LoadScsSettings(TPageContent& c, TSCSPrefs& s) {
    TRows r{c.grid};
    r.Str(L"SVN client", s.svnPath);
    r.Str(L"TFS client", s.tfsPath);
    r.Str(L"Git client", s.gitPath);
    r.Str(L"Perforce client", s.p4Path);
    LoadTool(c.grid, r.R(L"External Compare Tool"), s.cmpType, s.cmpPath);
    LoadTool(c.grid, r.R(L"External Merge Tool"), s.mergeType, s.mergePath);
}

bool StoreScsSettings(TPageContent& c, TSCSPrefs& s) {
    TRows r{c.grid};
    r.GetStr(L"SVN client", s.svnPath);
    r.GetStr(L"TFS client", s.tfsPath);
    r.GetStr(L"Git client", s.gitPath);
    r.GetStr(L"Perforce client", s.p4Path);
    StoreTool(r, r.R(L"External Compare Tool"), s.cmpType, s.cmpPath);
    StoreTool(r, r.R(L"External Merge Tool"), s.mergeType, s.mergePath);
    return r.changed;
}

// The reference rows of the Targets page: the group each names a kid of.
template <class T>
std::wstring RefCaption(const std::vector<TPref*>& kids, const T* p) {
    for (TPref* k : kids)
        if (k == p) return k->Caption();
    return L"None";
}

template <class T>
T* RefByCaption(const std::vector<TPref*>& kids, const std::wstring& caption) {
    for (TPref* k : kids)
        if (auto* t = dynamic_cast<T*>(k); t && k->Caption() == caption) return t;
    return nullptr;
}

std::wstring SqlRefText(int32_t id) {
    if (id == kNoSqlRef) return L"Automatic";
    int i = -1;
    return FindSqlRefIndex(id, i) && i >= 0 && i < int(SqlRefList.size()) ? SqlRefList[size_t(i)].name : L"None";
}

int32_t SqlRefOf(const std::wstring& text) {
    int32_t id = text.size() >= 4 && EqualText(text.substr(0, 4), L"auto") ? kNoSqlRef : 0;
    for (const TSqlRefEntry& e : SqlRefList)
        if (EqualText(e.name, text)) return e.id;
    return id;
}

// Hot-key cells: Esc and Backspace, the two bookmark commands' key indexes.
constexpr unsigned VK_ESCAPE_CODE = 27, VK_BACK_CODE = 8;
constexpr int kBmAddKey = 20, kBmJumpKey = 21;

// Bookmark flags: the rows' bits in row order.
constexpr int kBmBits[] = {15, 0, 1, 2, 3, 4};
const wchar_t* const kBmRows[] = {L"Enable Bookmarks", L"Show Docked Icons",      L"Show Screen Shots",
                                  L"Highlight Lines",  L"Allow One-click Create", L"Allow One-click Remove"};

void LoadTarget(TPageContent& c, TTargetPref& t, TPrefsRoot& prefs) {
    TRows r{c.grid};
    r.Str(L"Code Assistance", RefCaption(KidsOf(*prefs.assists), t.assist));
    r.Str(L"SQL Reference", SqlRefText(t.sqlRef));
    r.Str(L"Code Formatting Style", RefCaption(prefs.rules, t.rules));
    r.Str(L"Code Snippets", RefCaption(KidsOf(*prefs.snips), t.snips));
    r.Str(L"Code Refactoring", RefCaption(KidsOf(*prefs.rfRules), t.rfPrefs));
    const std::wstring open = c.grid.OpenKey();
    if (open == L"Options...") {
        r.Str(L"Highlight Matching Brackets", ColourText(t.hiliBrack));
        r.Str(L"Highlight Matching Names", ColourText(t.hiliNames));
        r.Str(L"Highlight INSERT Column/Value Pair", ColourText(t.hiliInsVal));
        r.Pick(L"Jump to Matching Bracket ", t.jumpBrack);
        r.Yes(L"Use Ctrl+Click for Object Selection", t.hotTrack);
        r.Yes(L"Display Mouse-over Hints", t.varHint);
        r.Pick(L"List Item Selection Key", t.selKey);
        r.Yes(L"Auto-select First List Item", t.autoSel);
        r.Yes(L"Smart Undo", t.smartUndo);
        r.Yes(L"Smart Text Navigation", t.smartHome);
        r.Yes(L"Replace Tabs with Spaces", t.tabReplace);
        r.Int(L"Number of Spaces per Tab", t.tabSize);
        r.Yes(L"Auto-close Results before Execute", t.autoCloseRes);
    } else if (open == L"Hot Keys...") {
        const int at = c.grid.OpenRow();
        for (int k = 0; k < kHotKeyCount && at + 1 + k < c.grid.Count(); ++k)
            SetKeyCell(c.grid.rows[size_t(at + 1 + k)], k, uint16_t(t.keys.key[size_t(k)]), &prefs.options->keys);
        r.Pick(L"Execute Snippet Key", t.snipChar);
    } else if (open == L"Bookmarks...") {
        for (size_t i = 0; i < std::size(kBmRows); ++i) r.Yes(kBmRows[i], (t.bmFlags >> kBmBits[i]) & 1);
    } else if (open == L"Document Manager...") {
        r.Yes(L"Active", t.docMngAct);
        r.Str(L"Managed Documents Mask", t.docFileMask);
        r.Pick(L"Prompt to Restore Tabs on Startup", t.pmtRestore);
        r.Int(L"Recovery Backup Interval (min)", t.storeStates);
        r.Int(L"File History Length (days)", t.maxHistTime);
        r.Yes(L"Track Changes in Unsaved Documents", t.keepUnsaved);
        r.Yes(L"Restore Last Unsaved Revisions", t.restoreLast);
        r.Yes(L"Save Dialog on Closing", t.docMngSave);
        r.Yes(L"Use Document Manager to Open Files", t.docMngOpen);
        r.Yes(L"Save Position and Selection", t.docSavePos);
        r.Yes(L"Save Bookmarks", t.docSaveBM);
        r.Yes(L"Save Tools", t.docSaveTools);
    } else if (open == L"Advanced Window Placement...") {
        r.Yes(L"Docking Context Tools to Main Window", t.dockToMain);
        r.Yes(L"Remember Docking State", t.saveDockState);
    } else if (open == L"Toolbar...") {
        r.Yes(L"Visible", t.showToolbar);
    } else if (open == L"Advanced...") {
        r.Str(L"Target Exe Name", t.exeName);
        r.Str(L"Target Title", t.exeTitle);
        r.Str(L"Target Window Class", t.clsName);
        r.Pick(L"Environment Integration", t.integr);
        r.Yes(L"Handle Exceptions", t.handleExc);
        r.Pick(L"File Open Mode", t.fileOpen);
        r.Pick(L"Commenting Method", t.commMeth & 0xFF);
        r.Str(L"Auto Connection", RefCaption(KidsOf(*prefs.conns), t.autoConn));
        r.Pick(L"Default Connection Type", t.dcType);
        r.Int(L"Default Command Timeout (sec)", t.timeout);
        r.Int(L"Show Connection Context (sec)", t.ctxHint);
        r.Yes(L"Individual Connection per Editor", t.indAssist);
        r.Pick(L"Command Icon Position", t.menuIconPos);
    }
    // Rows of what the target kind has not.
    if (const int i = r.R(L"Document Manager..."); i >= 0) c.grid.rows[size_t(i)].height = t.HasDocManager() ? -1 : 0;
    if (const int i = r.R(L"Toolbar..."); i >= 0) c.grid.rows[size_t(i)].height = t.HasToolbar() ? -1 : 0;
}

bool StoreTarget(TPageContent& c, TTargetPref& t, TPrefsRoot& prefs) {
    TRows r{c.grid};
    if (const int i = r.R(L"Code Assistance"); i >= 0)
        r.Set(t.assist, RefByCaption<TAssistPref>(KidsOf(*prefs.assists), c.grid.Text(i)));
    if (const int i = r.R(L"SQL Reference"); i >= 0) r.Set(t.sqlRef, SqlRefOf(c.grid.Text(i)));
    if (const int i = r.R(L"Code Formatting Style"); i >= 0)
        r.Set(t.rules, RefByCaption<TFormatRulesPref>(prefs.rules, c.grid.Text(i)));
    if (const int i = r.R(L"Code Snippets"); i >= 0)
        r.Set(t.snips, RefByCaption<TSnipsPref>(KidsOf(*prefs.snips), c.grid.Text(i)));
    if (const int i = r.R(L"Code Refactoring"); i >= 0)
        r.Set(t.rfPrefs, RefByCaption<TrfRulesPref>(KidsOf(*prefs.rfRules), c.grid.Text(i)));
    for (const wchar_t* k : {L"Document Manager...", L"Toolbar..."})
        if (const int i = r.R(k); i >= 0 && c.grid.rows[size_t(i)].height == 0) c.grid.rows[size_t(i)].height = -1;
    const std::wstring open = c.grid.OpenKey();
    if (open == L"Options...") {
        // The colours come from the colour dialog; "No" clears one.
        const struct {
            const wchar_t* key;
            int32_t& field;
        } colours[] = {{L"Highlight Matching Brackets", t.hiliBrack},
                       {L"Highlight Matching Names", t.hiliNames},
                       {L"Highlight INSERT Column/Value Pair", t.hiliInsVal}};
        for (const auto& col : colours)
            if (const int i = r.R(col.key); i >= 0 && c.grid.PickValue(i, 1) == 0) r.Set(col.field, int32_t(0));
        r.GetPick(L"Jump to Matching Bracket ", t.jumpBrack);
        r.GetYes(L"Use Ctrl+Click for Object Selection", t.hotTrack);
        r.GetYes(L"Display Mouse-over Hints", t.varHint);
        r.GetPick(L"List Item Selection Key", t.selKey);
        r.GetYes(L"Auto-select First List Item", t.autoSel);
        r.GetYes(L"Smart Undo", t.smartUndo);
        r.GetYes(L"Smart Text Navigation", t.smartHome);
        r.GetYes(L"Replace Tabs with Spaces", t.tabReplace);
        r.GetInt(L"Number of Spaces per Tab", t.tabSize, 0);
        r.GetYes(L"Auto-close Results before Execute", t.autoCloseRes);
    } else if (open == L"Hot Keys...") {
        const int at = c.grid.OpenRow();
        for (int k = 0; k < kHotKeyCount && at + 1 + k < c.grid.Count(); ++k)
            if (c.grid.rows[size_t(at + 1 + k)].keyCell)
                r.Set(t.keys.key[size_t(k)], int32_t(c.grid.rows[size_t(at + 1 + k)].keyWord));
        r.GetPick(L"Execute Snippet Key", t.snipChar);
    } else if (open == L"Bookmarks...") {
        int32_t flags = t.bmFlags;
        for (size_t i = 0; i < std::size(kBmRows); ++i)
            if (const int row = r.R(kBmRows[i]); row >= 0) {
                const int32_t bit = int32_t(1) << kBmBits[i];
                flags = c.grid.YesNo(row) ? (flags | bit) : (flags & ~bit);
            }
        r.Set(t.bmFlags, flags);
    } else if (open == L"Document Manager...") {
        r.GetYes(L"Active", t.docMngAct);
        r.GetStr(L"Managed Documents Mask", t.docFileMask);
        r.GetPick(L"Prompt to Restore Tabs on Startup", t.pmtRestore);
        r.GetInt(L"Recovery Backup Interval (min)", t.storeStates, 0);
        r.GetInt(L"File History Length (days)", t.maxHistTime, 0);
        r.GetYes(L"Track Changes in Unsaved Documents", t.keepUnsaved);
        r.GetYes(L"Restore Last Unsaved Revisions", t.restoreLast);
        r.GetYes(L"Save Dialog on Closing", t.docMngSave);
        r.GetYes(L"Use Document Manager to Open Files", t.docMngOpen);
        r.GetYes(L"Save Position and Selection", t.docSavePos);
        r.GetYes(L"Save Bookmarks", t.docSaveBM);
        r.GetYes(L"Save Tools", t.docSaveTools);
    } else if (open == L"Advanced Window Placement...") {
        r.GetYes(L"Docking Context Tools to Main Window", t.dockToMain);
        r.GetYes(L"Remember Docking State", t.saveDockState);
    } else if (open == L"Toolbar...") {
        r.GetYes(L"Visible", t.showToolbar);
    } else if (open == L"Advanced...") {
        if (const int i = r.R(L"Target Exe Name"); i >= 0 && c.grid.Text(i) != t.exeName) {
            t.SetExeName(c.grid.Text(i));
            r.changed = true;
        }
        r.GetStr(L"Target Title", t.exeTitle);
        r.GetStr(L"Target Window Class", t.clsName);
        r.GetPick(L"Environment Integration", t.integr);
        r.GetYes(L"Handle Exceptions", t.handleExc);
        r.GetPick(L"File Open Mode", t.fileOpen);
        if (const int i = r.R(L"Commenting Method"); i >= 0)
            r.Set(t.commMeth, int32_t(c.grid.PickValue(i, t.commMeth) & 0xFF));
        if (const int i = r.R(L"Auto Connection"); i >= 0)
            r.Set(t.autoConn, RefByCaption<TConnectPref>(KidsOf(*prefs.conns), c.grid.Text(i)));
        r.GetPick(L"Default Connection Type", t.dcType);
        if (const int i = r.R(L"Default Command Timeout (sec)"); i >= 0)
            r.Set(t.timeout, std::max(int32_t(0), c.grid.IntValue(i, 0)));
        r.GetInt(L"Show Connection Context (sec)", t.ctxHint, 0);
        r.GetYes(L"Individual Connection per Editor", t.indAssist);
        r.GetPick(L"Command Icon Position", t.menuIconPos);
    }
    return r.changed;
}

// The lists of the Targets page that come from the tree, for the kind of the assistance row.
std::vector<TPropPick> TargetPicks(const TPageContent& c, int row, TPrefsRoot& prefs) {
    const std::wstring& key = c.grid.rows[size_t(row)].key;
    std::vector<TPropPick> picks{{L"None", 0}};
    const int ai = c.grid.Find(L"Code Assistance");
    const TAssistPref* a = ai >= 0 ? RefByCaption<TAssistPref>(KidsOf(*prefs.assists), c.grid.Text(ai)) : nullptr;
    const int db = a ? int(a->dbType) : -1;
    auto add = [&](TPref* p, int kind) {
        if (db < 0 || kind == db) picks.push_back({p->Caption(), intptr_t(p)});
    };
    if (key == L"Code Assistance") {
        for (TPref* p : KidsOf(*prefs.assists)) picks.push_back({p->Caption(), intptr_t(p)});
    } else if (key == L"SQL Reference") {
        picks.push_back({L"Automatic", kNoSqlRef});
        for (const TSqlRefEntry& e : SqlRefList)
            if (db < 0 || int(e.dbType) == db) picks.push_back({e.name, e.id});
    } else if (key == L"Code Formatting Style") {
        for (TPref* p : prefs.rules)
            if (auto* st = dynamic_cast<TFormatRulesPref*>(p)) add(p, int(st->DbType()));
    } else if (key == L"Code Snippets") {
        for (TPref* p : KidsOf(*prefs.snips))
            if (auto* s = dynamic_cast<TSnipsPref*>(p)) add(p, int(s->dbType));
    } else if (key == L"Code Refactoring") {
        for (TPref* p : KidsOf(*prefs.rfRules))
            if (auto* s = dynamic_cast<TrfRulesPref*>(p)) add(p, int(s->dbType));
    } else if (key == L"Auto Connection") {
        for (TPref* p : KidsOf(*prefs.conns))
            if (auto* cn = dynamic_cast<TConnectPref*>(p)) add(p, int(cn->dbType));
    } else {
        return {};
    }
    return picks;
}

} // namespace

std::vector<TPref*> KidsOf(const TPrefGroup& g) {
    std::vector<TPref*> v;
    for (int i = 0; i < g.Count(); ++i) v.push_back(g.Kid(i));
    return v;
}

std::wstring PageKindName(int page) {
    switch (page) {
        case pgTargets:
            return L"target";
        case pgAssists:
            return L"assistance";
        case pgQueries:
            return L"query";
        case pgConns:
            return L"connection";
        case pgFormats:
            return L"format style";
        case pgSnipSets:
            return L"snippets";
        case pgExecGroups:
        case pgConnGroups:
            return L"connection group";
        case pgExecConns:
            return L"connection";
        case pgScsProjects:
            return L"SCS project";
        case pgColAssocs:
            return L"column association";
        case pgDataDict:
            return L"data dictionary";
        case pgScsSettings:
            return L"SCS settings";
        case pgSchemaCmp:
            return L"schema compare";
        default:
            return {};
    }
}

const std::vector<TPrefsCategory>& SheetCategories(int firstPage) {
    static const std::vector<TPrefsCategory> targets{{pgTargets, L"Registered Targets"}, {pgCommon, L"Common"}};
    static const std::vector<TPrefsCategory> db{{pgAssists, L"Code Assistance"},
                                                {pgQueries, L"DB Queries"},
                                                {pgConns, L"DB Connections"},
                                                {pgConnGroups, L"DB Connection Groups"}};
    static const std::vector<TPrefsCategory> dataGen{{pgColAssocs, L"Column Associations"},
                                                     {pgDataDict, L"Data Dictionary"}};
    static const std::vector<TPrefsCategory> scs{{pgScsProjects, L"SCS Projects"}, {pgScsSettings, L"SCS Settings"}};
    static const std::vector<TPrefsCategory> none;
    switch (firstPage) {
        case pgTargets:
            return targets;
        case pgAssists:
            return db;
        case pgColAssocs:
            return dataGen;
        case pgScsProjects:
            return scs;
        default:
            return none;
    }
}

std::vector<TPropPick> PickListOf(const std::wstring& txt) {
    const auto& t = PickTable();
    auto it = t.find(txt);
    return it == t.end() ? std::vector<TPropPick>() : it->second;
}

TPropRow RowOf(const TTabValue& v) {
    TPropRow r;
    r.key = KeyOf(v.txt);
    r.level = v.lvl;
    r.deftxt = v.deftxt;
    r.tag = v.qt;
    switch (v.flg) {
        case fRO:
            r.editor = peReadOnly;
            break;
        case fPick:
            r.editor = pePickList;
            break;
        case fFixed:
            r.editor = peFixedList;
            break;
        case fYesNo:
            r.editor = peYesNo;
            break;
        case fBrowse:
            r.editor = peBrowse;
            break;
        case fOpens:
            r.editor = peOpens;
            r.group = v.exp;
            break;
        default:
            r.editor = peText;
            break;
    }
    if (v.flg == fYesNo)
        r.picks = YesNoPicks();
    else if (v.flg & 2)
        r.picks = PickListOf(v.txt);
    return r;
}

bool PageBuilt(int page) {
    switch (page) {
        case pgTargets:
        case pgCommon:
        case pgAssists:
        case pgQueries:
        case pgConns:
        case pgConnGroups:
        case pgColAssocs:
        case pgDataDict:
        case pgScsProjects:
        case pgScsSettings:
            return true;
        default:
            return false;
    }
}

bool SingleObjectPage(int page) { return page == pgCommon || page == pgDataDict || page == pgScsSettings; }

std::vector<TPropRow> PageRows(int page) {
    std::vector<TPropRow> rows;
    for (const TTabValue& v : kPageRows)
        if (v.tab == page && !IsCategory(v)) rows.push_back(RowOf(v));
    return rows;
}

std::vector<TPropRow> GroupRows(int group, int page) {
    std::vector<TPropRow> rows;
    for (const TTabValue& v : kGroupRows)
        if (v.tab == group) rows.push_back(RowOf(v));
    // The Common page edits the default keys alone: the snippet key is each target's.
    if (group == 17 && page == pgCommon && !rows.empty() && rows.back().key == L"Execute Snippet Key") rows.pop_back();
    return rows;
}

void PageReset(int page, TPageContent& c) {
    c.grid.rows.clear();
    for (const TTabValue& v : kPageRows)
        if (v.tab == page && !IsCategory(v)) TabValueAdd(c.grid, v);
    c.memo.clear();
    c.memoShown = false;
    c.memoRow = -1;
}

bool PageToggle(int page, TPageContent& c, int row) {
    if (row < 0 || row >= c.grid.Count()) return false;
    const int group = c.grid.rows[size_t(row)].group;
    if (!c.grid.Toggle(row, GroupRows(group, page))) return false;
    c.memo.clear();
    c.memoShown = false;
    c.memoRow = -1;
    return true;
}

void PageLoad(int page, TPageContent& c, TPref& item, TPrefsRoot& prefs, TPrefsMasks& masks, TPrefsLists* lists) {
    for (TPropRow& r : c.grid.rows) r.value.clear();
    c.memo.clear();
    c.memoShown = false;
    c.memoRow = -1;
    if (page == pgTargets) {
        if (auto* t = dynamic_cast<TTargetPref*>(&item)) LoadTarget(c, *t, prefs);
    } else if (page == pgCommon) {
        if (auto* o = dynamic_cast<TOptionsPref*>(&item)) LoadCommon(c, *o, masks);
    } else if (page == pgAssists) {
        if (auto* a = dynamic_cast<TAssistPref*>(&item)) LoadAssist(c, *a);
    } else if (page == pgConns || page == pgExecConns) {
        if (auto* cn = dynamic_cast<TConnectPref*>(&item)) LoadConn(c, *cn, lists);
    } else if (page == pgConnGroups) {
        if (auto* gr = dynamic_cast<TConnectGrPref*>(&item)) LoadConnGroup(c, *gr, lists);
    } else if (page == pgQueries) {
        if (auto* q = dynamic_cast<TQueryPref*>(&item)) LoadQuery(c, *q);
    } else if (page == pgColAssocs) {
        if (auto* a = dynamic_cast<TColumnAssoc*>(&item)) LoadColAssoc(c, *a);
    } else if (page == pgDataDict) {
        if (auto* d = dynamic_cast<TDataGenPref*>(&item)) LoadDataDict(c, *d);
    } else if (page == pgScsProjects) {
        if (auto* p = dynamic_cast<TSCSProjectPref*>(&item)) LoadScsProject(c, *p);
    } else if (page == pgScsSettings) {
        if (auto* st = dynamic_cast<TSCSPrefs*>(&item)) LoadScsSettings(c, *st);
    }
}

bool PageStore(int page, TPageContent& c, TPref& item, TPrefsRoot& prefs, TPrefsMasks& masks) {
    if (page == pgTargets)
        if (auto* t = dynamic_cast<TTargetPref*>(&item)) return StoreTarget(c, *t, prefs);
    if (page == pgCommon)
        if (auto* o = dynamic_cast<TOptionsPref*>(&item)) return StoreCommon(c, *o, masks);
    if (page == pgAssists)
        if (auto* a = dynamic_cast<TAssistPref*>(&item)) return StoreAssist(c, *a, prefs);
    if (page == pgConns || page == pgExecConns)
        if (auto* cn = dynamic_cast<TConnectPref*>(&item)) return StoreConn(c, *cn);
    if (page == pgConnGroups)
        if (auto* gr = dynamic_cast<TConnectGrPref*>(&item)) return StoreConnGroup(c, *gr);
    if (page == pgQueries)
        if (auto* q = dynamic_cast<TQueryPref*>(&item)) return StoreQuery(c, *q);
    if (page == pgColAssocs)
        if (auto* a = dynamic_cast<TColumnAssoc*>(&item)) return StoreColAssoc(c, *a);
    if (page == pgDataDict)
        if (auto* d = dynamic_cast<TDataGenPref*>(&item)) return StoreDataDict(c, *d);
    if (page == pgScsProjects)
        if (auto* p = dynamic_cast<TSCSProjectPref*>(&item)) return StoreScsProject(c, *p);
    if (page == pgScsSettings)
        if (auto* st = dynamic_cast<TSCSPrefs*>(&item)) return StoreScsSettings(c, *st);
    return false;
}

std::vector<TPropPick> DynamicPicks(int page, const TPageContent& c, int row, TPrefsRoot& prefs, TPref& item) {
    std::vector<TPropPick> picks;
    if (page == pgTargets && row >= 0 && row < c.grid.Count()) return TargetPicks(c, row, prefs);
    if ((page == pgConns || page == pgExecConns) && row == crAuth && c.grid.Count() >= crCount)
        return AuthPicks(int(c.grid.PickValue(crDbType, dbOracle)), c.grid.rows[size_t(row)].key);
    if (page != pgAssists || row < 0 || row >= c.grid.Count()) return picks;
    const TPropRow& r = c.grid.rows[size_t(row)];
    auto* a = dynamic_cast<TAssistPref*>(&item);
    if (!a || r.key.rfind(L"Query \"", 0) != 0) return picks;
    // The queries of the kind the grid shows (the row above may just have changed it).
    return FillPickListQuery(prefs, int(c.grid.PickValue(c.grid.Find(L"DB Type"), a->dbType)), r.tag);
}

std::vector<TPropPick> FillPickListQuery(TPrefsRoot& prefs, int db, int qt) {
    std::vector<TPropPick> picks{{L"None", 0}};
    for (TPref* p : KidsOf(*prefs.queries)) {
        auto* q = dynamic_cast<TQueryPref*>(p);
        if (!q || int(q->dbType) != db || int(q->queryType) != qt) continue;
        bool seen = false;
        for (const TPropPick& e : picks) seen = seen || e.text == q->Caption();
        if (!seen) picks.push_back({q->Caption(), intptr_t(q)});
    }
    return picks;
}

std::vector<TListLook> PageListLooks(int page, const TPrefGroup& group) {
    std::vector<TListLook> looks(size_t(group.Count()));
    int counter = 0, prevType = 0;
    for (int i = 0; i < group.Count(); ++i) {
        TPref* k = group.Kid(i);
        TListLook& l = looks[size_t(i)];
        l.grey = k->IsCaptionAuto();
        if (page != pgQueries) continue;
        if (auto* q = dynamic_cast<TQueryPref*>(k)) {
            if (int(q->queryType) != prevType) ++counter;
            prevType = q->queryType;
            l.band = counter % 2 == 1;
            if (q->minVer) l.note = L"min. version " + VerToStr(q->minVer);
        }
    }
    return looks;
}

void SetKeyCell(TPropRow& row, int k, uint16_t word, const TKeysPref* defaults) {
    row.keyCell = true;
    const unsigned vk = word & 0xFF;
    if (vk == 0 || vk == VK_ESCAPE_CODE) {
        row.keyWord = 0;
        row.value.clear();
        if (defaults && k >= 0 && k < kHotKeyCount) {
            TPropRow def;
            SetKeyCell(def, k, uint16_t(defaults->key[size_t(k)]), nullptr);
            row.value = L"(Default: " + def.value + L")";
        }
        return;
    }
    if (vk == 1 || vk == VK_BACK_CODE) {
        row.keyWord = 1;
        row.value.clear();
        return;
    }
    row.keyWord = word;
    // The two bookmark commands take the digit pressed with their shift keys.
    row.value = k == kBmAddKey || k == kBmJumpKey ? ShiftFlagsToText(word >> 8) + L"(Num0..Num9)" : HotKeyToText(word);
}

int32_t* ColourField(int page, TPref& item, const std::wstring& key) {
    if (page == pgConns || page == pgExecConns) {
        auto* c = dynamic_cast<TConnectPref*>(&item);
        return c && key == L"Highlighting Colour" ? &c->hiliColor : nullptr;
    }
    auto* t = page == pgTargets ? dynamic_cast<TTargetPref*>(&item) : nullptr;
    if (!t) return nullptr;
    if (key == L"Highlight Matching Brackets") return &t->hiliBrack;
    if (key == L"Highlight Matching Names") return &t->hiliNames;
    if (key == L"Highlight INSERT Column/Value Pair") return &t->hiliInsVal;
    return nullptr;
}

TPrefsLists::TPrefsLists()
    : readOciHomes([](TOciHomes& h) { GetOciHomes(h); }),
      readTns([](const std::wstring& f, TOciHomes& n) { return ReadTnsNames(f, n); }),
      readMySql([](TConnectGrPref& g) { return LoadMySqlWorkbenchConns(g); }) {}
TPrefsLists::~TPrefsLists() = default;

std::wstring CustValsToLines(const std::wstring& custVals) {
    std::wstring out;
    for (const std::wstring& pair : SplitPairTexts(custVals)) {
        if (pair.empty()) continue;
        if (!out.empty()) out += L"\r\n";
        out += pair;
    }
    return out;
}

std::wstring CustValsFromLines(const std::wstring& lines) {
    std::wstring out;
    size_t at = 0;
    while (at <= lines.size()) {
        size_t e = lines.find_first_of(L"\r\n", at);
        if (e == std::wstring::npos) e = lines.size();
        std::wstring line = lines.substr(at, e - at);
        at = e + 1;
        if (e < lines.size() && lines[e] == L'\r' && at < lines.size() && lines[at] == L'\n') ++at;
        if (TrimStr(line).empty()) continue;
        if (line.find(L';') != std::wstring::npos) {
            const size_t eq = line.find(L'=');
            std::wstring value = eq == std::wstring::npos ? std::wstring() : line.substr(eq + 1);
            const size_t lead = value.find_first_not_of(L' ');
            const wchar_t q = lead == std::wstring::npos ? 0 : value[lead];
            if (eq == std::wstring::npos) {
                // No key to quote a value of: the separators cannot stay.
                std::erase(line, L';');
            } else if (q != L'{' && q != L'"' && q != L'\'') {
                std::wstring quoted = L"{";
                for (wchar_t ch : value) {
                    quoted += ch;
                    if (ch == L'}') quoted += ch;
                }
                line = line.substr(0, eq + 1) + quoted + L"}";
            }
        }
        if (!out.empty()) out += L';';
        out += line;
        if (e >= lines.size()) break;
    }
    return out;
}

std::wstring ConnTnsFolder(const TOciHomes& homes, const std::wstring& dll) {
    if (!homes.empty() && homes[0].code == 1) return homes[0].path;
    if (dll.empty()) return homes.empty() ? std::wstring() : homes[0].path;
    if (std::wstring home = TnsNamesFolder(homes, dll); !home.empty()) return home;
    const size_t slash = dll.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return homes.empty() ? std::wstring() : homes[0].path;
    std::wstring folder = dll.substr(0, slash + 1);
    // A library in a home's "bin\" folder: the home's own admin folder.
    if (folder.size() >= 4 && EqualText(folder.substr(folder.size() - 4), L"bin\\")) folder.resize(folder.size() - 4);
    return folder + L"network\\admin\\";
}

namespace {

bool CaptionTaken(const TPrefGroup& g, const TPref* except, const std::wstring& caption) {
    for (int i = 0; i < g.Count(); ++i)
        if (g.Kid(i) != except && EqualText(g.Kid(i)->Caption(), caption)) return true;
    return false;
}

std::wstring FreeCaption(const TPrefGroup& g, const TPref* except, const std::wstring& base) {
    std::wstring c = base;
    for (int n = 2; CaptionTaken(g, except, c); ++n) c = base + L" " + std::to_wstring(n);
    return c;
}

} // namespace

TPref* PageListAdd(int page, TPrefGroup& group) {
    if (SingleObjectPage(page)) return nullptr;
    const std::wstring caption = FreeCaption(group, nullptr, L"New " + PageKindName(page));
    TPref* kid = group.AddKid();
    if (kid) kid->FCaption = caption;
    return kid;
}

TPref* PageListCopy(TPref& item) {
    auto* g = dynamic_cast<TPrefGroup*>(item.parent);
    if (!g) return nullptr;
    const std::wstring caption = FreeCaption(*g, nullptr, item.Caption() + L" (Copy)");
    TPref* c = item.CloneToParent();
    if (c) c->FCaption = caption;
    return c;
}

bool PageListMove(int page, TPrefGroup& group, int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= group.Count() || to >= group.Count()) return false;
    if (page == pgConns)
        if (auto* conns = dynamic_cast<TConnectGrPref*>(&group)) conns->ConnMoved(from, to);
    group.prefs->Move(from, to);
    group.isOrdered = false;
    return true;
}

std::wstring PageListRenameRefusal(int page, const TPrefGroup& group, const TPref& item, const std::wstring& caption) {
    if (!CaptionTaken(group, &item, caption)) return {};
    const std::wstring kind = PageKindName(page).empty() ? std::wstring(L"item") : PageKindName(page);
    return L"Cannot rename " + kind + L" " + item.Caption() + L". A " + kind +
           L" with the name you specified already exists. Specify a different " + kind + L" name.";
}

int TabValueAdd(TPropGridModel& values, const TTabValue& v, int insPos) { return values.Add(RowOf(v), insPos); }

} // namespace qv

/*
 * Looks up the caption and help text of an option by its number, keeps the one shared state object
 * for the hint, and works out the hint's rectangle. Both lookups read the same constant table, so
 * one number always leads to a matching caption and text. The geometry is two pure steps that do
 * not call each other: PrefsHintSize enlarges a measured rectangle and PrefsHintPlacement then
 * shifts the result back from the right and bottom edges of the desktop. Sizing has to come first,
 * because growth after placement could push the rectangle over an edge again. None of the lookup
 * or geometry functions touches the shared state.
 */
#include "ui/PrefsHintText.h"

namespace qv {

namespace {

// An entry carries no number of its own; its position in the table is its number. Inserting or
// deleting an entry in the middle therefore shifts the help of each option after it, and an unused
// number needs an entry of two empty strings to hold its place. The numbers written beside the
// empty entries are a check on the counting. The table's size is fixed by kPrefsHintCount: an
// extra entry does not compile, but a missing one does, and leaves null pointers at the end that
// the lookups below must not turn into strings.
struct THintRow {
    // A caption is not a key, because captions repeat: "Rule" stands at 84 for a formatting rule
    // and at 98 for a refactoring template, each with its own text. Only the number tells them
    // apart. Trailing dots, as in "Options...", are part of the stored caption. Both pointers
    // refer to string literals, which live as long as the program, so nothing here owns or frees
    // memory.
    const wchar_t* row; // the caption of the option row it describes; empty: a row never shown
    const wchar_t* text;
};

// The help texts by number: the dialog's first descriptor table (0 ... 199), then the rows of
// the groups that open in place (200 ... 381). The search address's text is numbered before the
// proxy port's.
const THintRow kHintRows[kPrefsHintCount] = {
    {L"Registered Targets", L"Pre-configured and user-defined SQL editors for use with Quorvane."},
    {L"Code Assistance",
     L"Type of Code Assistance associated with the selected target. Specific code assistance "
     L"settings can be entered on the DB Options tab."},
    {L"SQL Reference",
     L"SQL reference used for keyword and syntax help in this target. Choose a specific "
     L"reference or let Quorvane pick one by the connected database type and version."},
    {L"Code Formatting Style", L"Code formatting style used when formatting code in this target."},
    {L"Code Snippets", L"Set of code snippets available in this target."},
    {L"Code Refactoring", L"Set of refactoring rules used for code refactoring in this target."},
    {L"Options...",
     L"Editing options of this target: bracket and name highlighting, hints, list selection keys, "
     L"smart undo, tabs and more."},
    {L"Hot Keys...",
     L"Keyboard shortcuts of Quorvane commands in this target. Click a row and press the new key "
     L"combination to change it."},
    {L"Bookmarks...", L"Settings of the code bookmarks in this target."},
    {L"Document Manager...",
     L"Settings of the document manager: tab recovery, file history and backups of the "
     L"documents edited in this target."},
    {L"Advanced Window Placement...", L"Where Quorvane docks its tool windows in this target."},
    {L"Toolbar...", L"The Quorvane toolbar shown in this target and the commands on it."},
    {L"Advanced...",
     L"Advanced settings that tell Quorvane how to recognise and integrate with this target. "
     L"Change them only when the target is not detected correctly."},
    {L"Common", L"Settings shared by all targets."},
    {L"Load on Windows Startup", L"Start Quorvane automatically when you log on to Windows."},
    {L"Check for Updates", L"How often Quorvane checks for a newer version."},
    {L"Proxy Server",
     L"Name or address of the proxy server used to connect to the Internet. Leave it empty for a "
     L"direct connection."},
    {L"Search URL",
     L"This option defines URL template for conducting web searches for database errors. %MSG% is "
     L"placeholder for search text. %LANG% is a placeholder for ISO-639 language identifier."},
    {L"Proxy Port", L"Port number of the proxy server."},
    {L"Ignored Targets", L"Comma-separated list of program file names that Quorvane never attaches to."},
    {L"Allowed System Targets",
     L"Comma-separated list of system program file names that Quorvane may attach to "
     L"although they are normally skipped."},
    {L"Table Pan Font", L"Font used in the table and column lists shown by Quorvane."},
    {L"Error Handling...", L"What Quorvane does when an internal error occurs."},
    {L"Default Hot Keys...", L"Keyboard shortcuts used by targets that do not define their own."},
    {L"Code Context Search...", L"Settings of the search that finds code by its context and similar tokens."},
    {L"Custom Menu Items...", L"Your own commands added to the Quorvane menu."},
    {L"Menu...", L"Layout of the Quorvane menu: which commands are shown and in what order."},
    {L"Code Assistance", L"Code assistance settings for each type of database."},
    {L"DB Type", L"Type of database these code assistance settings apply to."},
    {L"Intellisense SQL Keywords", L"Include SQL keywords in the code completion lists."},
    {L"Intellisense SQL Snippets", L"Include code snippets in the code completion lists."},
    {L"Suggest Keywords After (chr)",
     L"Show list of matched keywords after the N-th character is typed. The "
     L"keywords list is taken from the selected Code Formatting style.\r\n\r\nEnter '0' value to disable "
     L"keywords."},
    {L"Suggest Columns After",
     L"Show the list of matching columns and objects after this many characters of a "
     L"name are typed. Enter '0' to show the list only on the hot key."},
    {L"Ignore Comments and Strings",
     L"Do not open code completion lists while typing inside comments and string "
     L"literals."},
    {L"Batch Delimiter", L"Text on a line of its own that separates batches of SQL statements, such as GO."},
    {L"Show Keys and Indexed Columns", L"Mark primary key, foreign key and indexed columns in the column lists."},
    {L"DDL Extraction Utility",
     L"How Quorvane obtains the DDL code of database objects: with SQL scripts, with "
     L"the database's command line tools and APIs, or with a custom utility."},
    {L"DBMS_OUTPUT Polling", L"Read and show DBMS_OUTPUT messages while Oracle code runs."},
    {L"Table Hint",
     L"Text of the hint shown for tables in the completion list. Leave it empty for the default "
     L"hint."},
    {L"Show Code Reusability Hints", L"Suggest code you wrote before that matches what you are typing."},
    {L"Automatic Cache Refresh",
     L"Refresh the cached database catalogue automatically when objects are created, "
     L"changed or dropped from the editor."},
    {L"Automatic Syntax Checking",
     L"Check the SQL syntax of the code after the editor has been idle for the "
     L"chosen time."},
    {L"Auto Complete...",
     L"Settings of automatic code completion: delimiters, name qualification, comments and "
     L"name matching."},
    {L"Aliases...", L"How Quorvane creates table aliases when it inserts table names."},
    {L"History...", L"Settings of the history of used names and executed SQL statements."},
    {L"List Items...", L"Which kinds of items the completion lists show."},
    {L"DB Queries...", L"Catalogue queries used to read database objects for this database type."},
    {L"Performance Analysis...", L"Settings of the performance analysis of queries while you type."},
    {L"Spell Checker...", L"Settings of the spell checker of object names and keywords."},
    {L"Data Comparison...", L"Settings of table data comparison."},
    {L"Database Explorer...", L"Settings of the database explorer."},
    {L"Custom Assistance...", L"Your own objects and lists added to code assistance."},
    {L"DB Queries", L"Catalogue queries that Quorvane runs to read database objects."},
    {L"DB Type", L"Type of database the query is written for."},
    {L"Minimum Version", L"Lowest server version for which this query is used. Leave it empty for all versions."},
    {L"Query Type",
     L"Kind of information the query reads: databases, schemas, objects, columns, arguments and so "
     L"on."},
    {L"Query Text", L"Text of the SQL query. Edit it in the editor below."},
    {L"DB Connections", L"Saved database connections used by code assistance and the other database features."},
    {L"DB Connections", L"Saved database connections used by code assistance and the other database features."},
    {L"DB Type", L"Type of database of this connection."},
    {L"Connection Type",
     L"Client library or interface used for the connection: ODBC, OCI, ADO.NET or a native "
     L"client."},
    {L"DSN / Driver", L"ODBC data source name or driver used for the connection."},
    {L"Server Name", L"Name or address of the database server, or the database file for file-based databases."},
    {L"Server Port", L"TCP port of the database server. Leave it empty for the default port."},
    {L"Database", L"Database to open after connecting."},
    {L"Authentication",
     L"How you are authenticated: by the database with a user name and password, or by "
     L"Windows."},
    {L"User Name", L"User name for logging on to the database."},
    {L"User Password", L"Password for logging on to the database. It is stored encrypted."},
    {L"Connect Timeout", L"Number of seconds to wait for the connection to open before giving up."},
    {L"Command Timeout",
     L"Number of seconds a catalogue query may run before it is cancelled. Enter '0' to wait "
     L"without limit."},
    {L"Platform", L"Processor platform of the ADO.NET provider: any, x86 or x64."},
    {L"Highlighting Colour",
     L"Colour that marks editors using this connection, such as a red tint for production "
     L"servers."},
    {L"Encrypt Connection", L"Encrypt the data sent between Quorvane and the server."},
    {L"Custom Settings...", L"Additional name=value pairs added to the connection string."},
    {L"DB Connection Groups", L"Groups of connections used to run the same code on several servers at once."},
    {L"Stop Execution on Error", L"Stop running the code on the remaining connections when it fails on one."},
    {L"Show Connect Dialog", L"Show the connection dialog for each connection before the code runs."},
    {L"Parallel Execution",
     L"Run the code on all connections of the group at the same time instead of one after "
     L"another."},
    {L"Output to the Screen", L"Show the results and messages of each connection in the result window."},
    {L"Output to Files", L"Save the results to files: one file for all connections or a separate file for each."},
    {L"Output Directory", L"Folder where the result files are saved."},
    {L"Connections...", L"Connections that belong to this group."},
    {L"DB Type Mapping",
     L"How data types of one database type are translated to another when code or data is "
     L"copied between them."},
    {L"Formatting Rules", L"Code formatting styles and the rules of each style."},
    {L"Rule", L"Text of the formatting rule. Edit it in the editor below."},
    {L"", L""}, // 85
    {L"SQL Dialect", L"SQL dialect this formatting style applies to."},
    {L"Convert Keywords to", L"Letter case that keywords are converted to when code is formatted."},
    {L"Auto Indent Mode", L"Indent new lines automatically to match the code structure while you type."},
    {L"Auto Convert Upper-case Names", L"Convert names typed in upper case to the case used in the database."},
    {L"Spacing, Wrapping...", L"Line length, alignment, statement separation and spacing around operators."},
    {L"Parentheses...", L"How code inside parentheses is laid out."},
    {L"Commas...", L"Where commas are placed in lists when code is formatted."},
    {L"Logical Operators...", L"Where AND and OR are placed when conditions are formatted."},
    {L"Keywords...", L"Keywords that start a new line or are indented when code is formatted."},
    {L"Refactoring Rules", L"Code refactoring rules for each SQL dialect."},
    {L"DB Queries", L"Templates of the code that the refactoring generates."},
    {L"Minimum Version",
     L"Lowest server version for which this template is used. Leave it empty for all "
     L"versions."},
    {L"Rule", L"Text of the refactoring template. Edit it in the editor below."},
    {L"", L""}, // 99
    {L"SQL Dialect", L"SQL dialect these refactoring rules apply to."},
    {L"Qualify Object Names Refactoring Rule",
     L"How object names are qualified when the refactoring adds schema "
     L"and database names."},
    {L"Code Snippets", L"Code snippets: short names that expand into longer pieces of code."},
    {L"Key Char",
     L"Key that expands this snippet after its name is typed. \"(Default)\" uses the key set for the "
     L"whole snippet group."},
    {L"Case Sensitive", L"Whether the snippet name must be typed with the same letter case."},
    {L"Action",
     L"What happens when the snippet is expanded: its text is inserted, or it is executed and the "
     L"results are shown."},
    {L"Code Formatting Style", L"Formatting style applied to the snippet's code when it is inserted."},
    {L"Text", L"Text of the snippet. Edit it in the editor below."},
    {L"", L""}, // 108
    {L"SQL Dialect", L"SQL dialect these snippets apply to."},
    {L"Default Key Char", L"Key that expands the snippets of this group after their names are typed."},
    {L"Default Case Sensitivity",
     L"Whether snippet names must be typed with the same letter case, unless a "
     L"snippet says otherwise."},
    {L"Test Case Templates", L"Templates of the code generated for unit test cases."},
    {L"Initialization", L"Code that prepares the data before the test runs."},
    {L"Cleanup", L"Code that removes the test data after the test has run."},
    {L"Check", L"Code that checks the result of the test."},
    {L"Execute", L"Code that runs the tested object."},
    {L"", L""}, // 117
    {L"SQL Dialect", L"SQL dialect these test templates apply to."},
    {L"Object Type", L"Kind of database object the test template is for."},
    {L"", L""}, // 120
    {L"Stop Execution on Error", L"Stop running the code on the remaining connections when it fails on one."},
    {L"Show Connect Dialog", L"Show the connection dialog for each connection before the code runs."},
    {L"Parallel Execution",
     L"Run the code on all connections of the group at the same time instead of one after "
     L"another."},
    {L"Output to the Screen", L"Show the results and messages of each connection in the result window."},
    {L"Output to Files", L"Save the results to files: one file for all connections or a separate file for each."},
    {L"Output Directory", L"Folder where the result files are saved."},
    {L"Column Associations", L"Rules that link column names to the test data generated for them."},
    {L"Column Name Match Rule",
     L"How the column name is compared with the match text: equal to it, starting or "
     L"ending with it, or containing it."},
    {L"Column Name Match Text", L"Text that column names are compared with."},
    {L"Data Dictionary", L"Lists of values used to generate test data."},
    {L"Custom Character Set", L"Characters used to generate random text values."},
    {L"Dictionary", L"Values of the dictionary, one per line. Edit them in the editor below."},
    {L"", L""}, // 133
    {L"Task Name", L"Name of the Windows scheduled task that runs the code."},
    {L"Schedule", L"When and how often the scheduled task runs."},
    {L"Windows User", L"Windows account the scheduled task runs as."},
    {L"Password", L"Password of the Windows account the scheduled task runs as."},
    {L"Stop Execution On Error", L"Stop running the code on the remaining connections when it fails on one."},
    {L"Parallel Execution", L"Run the code on all connections at the same time instead of one after another."},
    {L"Output to Files", L"Save the results to files: one file for all connections or a separate file for each."},
    {L"Output Directory", L"Folder where the result files are saved."},
    {L"Email Output", L"When the results are sent by email: always or only when the run fails."},
    {L"Email To", L"Email addresses the results are sent to."},
    {L"SQL Code", L"Code that the scheduled task runs."},
    {L"SCS Projects", L"Source control projects whose database code is kept in a repository."},
    {L"System Type", L"Source control system of the project: Subversion, Team Foundation Server, Git or Perforce."},
    {L"Workspace Directory (workspace root)", L"Local folder that holds the working copy of the project."},
    {L"Repository Server URL", L"Address of the repository server."},
    {L"Project Path in Repository", L"Path of the project inside the repository."},
    {L"User Name", L"User name for the repository."},
    {L"Password", L"Password for the repository. It is stored encrypted."},
    {L"Limit Repository View to Project Path Only",
     L"Show only the project's folder when browsing the "
     L"repository."},
    {L"SCS Settings", L"Locations of the source control client programs and compare tools."},
    {L"SVN client", L"Path of the Subversion command line client (svn.exe)."},
    {L"TFS client", L"Path of the Team Foundation Server command line client (tf.exe)."},
    {L"Git client", L"Path of the Git command line client (git.exe)."},
    {L"Perforce client", L"Path of the Perforce command line client (p4.exe)."},
    {L"External Compare Tool", L"Program used to compare two versions of a file."},
    {L"External Merge Tool", L"Program used to merge changes from two versions of a file."},
    {L"Templates", L"Templates of the bulk code generator."},
    {L"Execution Mode",
     L"How the template runs: once for each selected object, or once for the whole group at "
     L"its start or end."},
    {L"Usage Mode", L"Whether the template must run, is suggested, or is optional when code is generated."},
    {L"Template", L"Text of the template. Edit it in the editor below."},
    {L"Variables", L"Values the user is asked for before the code is generated."},
    {L"Prompt", L"Text shown when the user is asked for the value."},
    {L"Edit Type",
     L"How the value is entered: simple text, a number, an editable or fixed drop-down list, or "
     L"options."},
    {L"Values", L"Values offered in the list, one per line."},
    {L"Default Value", L"Value filled in when the user is asked."},
    {L"Validation Query", L"Query that checks the entered value before the code is generated."},
    {L"", L""}, // 170
    {L"SQL Dialect", L"SQL dialect of this code generator."},
    {L"Abort Code Generation on Error", L"Stop generating code when a template fails."},
    {L"Save Log File", L"Write a log of the code generation to a file."},
    {L"Log File", L"File the code generation log is written to."},
    {L"Object Filter",
     L"Mask of the object names the generator is applied to, such as \"emp*\". Leave it empty "
     L"for all objects."},
    {L"Allow Change Filter", L"Let the user change the object filter before the code is generated."},
    {L"Object Types ...", L"Kinds of database objects the generator is applied to."},
    {L"Schema Compare Queries", L"Queries that read database objects and their attributes for schema comparison."},
    {L"Query Type", L"Whether the query reads objects or attributes of objects."},
    {L"Qualification Name Parts", L"Number of name parts used to qualify the objects the query returns."},
    {L"Target Type", L"Kind of object the query reads. Leave it empty to resolve it when the query runs."},
    {L"Loaded Objects", L"Kinds of objects loaded together with the query's objects."},
    {L"Minimum Version", L"Lowest server version for which this query is used. Leave it empty for all versions."},
    {L"Has Value", L"Whether the query returns a value that is compared."},
    {L"Match Method",
     L"How objects of the two databases are matched: by name, or by value with or without "
     L"renaming."},
    {L"Do not Compare", L"Read the objects but do not compare them."},
    {L"Hidden", L"Do not show these objects in the comparison results."},
    {L"Name Column", L"Column of the query's result that holds the object name."},
    {L"Query", L"Text of the query. Edit it in the editor below."},
    {L"Schema Compare Templates", L"Templates of the code that synchronises compared databases."},
    {L"Template Type", L"Kind of statement the template generates: ALTER, CREATE, DROP or RENAME."},
    {L"Target Type", L"Kind of object the template is for."},
    {L"Minimum Version",
     L"Lowest server version for which this template is used. Leave it empty for all "
     L"versions."},
    {L"Condition", L"Condition that must hold for the template to be used."},
    {L"Template", L"Text of the template. Edit it in the editor below."},
    {L"", L""}, // 196
    {L"DB Type", L"Type of database these schema comparison settings apply to."},
    {L"Use Assistance Queries",
     L"Read objects with the code assistance queries where no schema compare query "
     L"exists."},
    {L"Object Types", L"Kinds of objects that are compared."},
    {L"Show Code Assistance", L"Hot key for invoking Code Assistance."},
    {L"Show SQL Reference", L"Hot key for showing the SQL reference of the keyword at the caret."},
    {L"Show Code Structure", L"Hot key for showing the structure of the code in the editor."},
    {L"Show Bird's Eye View", L"Hot key for showing the bird's eye view of the whole script."},
    {L"Show Database Explorer", L"Hot key for showing the database explorer."},
    {L"Show Object DDL", L"Hot key for showing the DDL code of the object at the caret."},
    {L"Show Table/View Data", L"Hot key for showing the data of the table or view at the caret."},
    {L"Script Table/View Data...",
     L"Hot key for scripting the data of the table or view at the caret as INSERT "
     L"statements."},
    {L"Execute SQL Code", L"Hot key for executing the code in the editor."},
    {L"Execute Code (Multi-Server)...", L"Hot key for executing the code on several servers at once."},
    {L"Check SQL Syntax", L"Hot key for checking the syntax of the code in the editor."},
    {L"Check Spelling", L"Hot key for checking the spelling of object names and keywords."},
    {L"Format Code", L"Hot key for formatting the selected code, or all code when nothing is selected."},
    {L"Format Code Custom", L"Hot key for formatting the code with a style you choose."},
    {L"Compare Code", L"Hot key for comparing the code with another version of it."},
    {L"Jump to Matching Bracket", L"Hot key for moving the caret to the matching bracket or block keyword."},
    {L"Select to Matching Bracket", L"Hot key for selecting the code up to the matching bracket or block keyword."},
    {L"Comment Code with --", L"Hot key for commenting the selected lines with --."},
    {L"Comment Code with /**/", L"Hot key for enclosing the selected code in /* and */."},
    {L"Uncomment Code", L"Hot key for removing the comment marks from the selected code."},
    {L"Toggle Bookmark", L"Hot key for setting or removing a bookmark on the caret line."},
    {L"Jump to Bookmark", L"Hot key for jumping to a bookmark."},
    {L"Show Dependencies",
     L"Hot key for showing the objects that depend on the object at the caret and those it "
     L"depends on."},
    {L"Select Current Statement", L"Hot key for selecting the SQL statement at the caret."},
    {L"Execute Current SQL Statement", L"Hot key for executing only the SQL statement at the caret."},
    {L"Search Web For Help", L"Hot key for searching the web for the selected text or the last error message."},
    {L"Show SQL History", L"Hot key for showing the history of executed SQL statements."},
    {L"Search Code", L"Hot key for searching the code of database objects."},
    {L"Recent Documents", L"Hot key for showing the recently edited documents."},
    {L"Show Execution Plan", L"Hot key for showing the execution plan of the statement at the caret."},
    {L"Tab Manager", L"Hot key for showing the list of open editor tabs."},
    {L"Task Manager", L"Hot key for showing the background tasks."},
    {L"Session Monitor", L"Hot key for showing the sessions of the database server."},
    {L"Code Visualizer", L"Hot key for showing the code visualizer."},
    {L"Refresh Cache", L"Hot key for reloading the cached database catalogue."},
    {L"Close All Assistant Windows", L"Hot key for closing all Quorvane windows and panes of the editor."},
    {L"Modify Target Options", L"Hot key for opening the options of the current target."},
    {L"Execute Snippet Key",
     L"Key that expands code snippets in this target. \"(Default: )\" uses the key of the "
     L"snippet group."},
    {L"Target Exe Name", L"File name of the program the target belongs to, such as ssms.exe."},
    {L"Target Title",
     L"Text of the main window title that identifies the target. Leave it empty to match any "
     L"title."},
    {L"Target Window Class", L"Window class name of the target's editor control."},
    {L"Environment Integration",
     L"Where the Quorvane commands appear in the target: in the context menu, in the "
     L"main menu, in both, or nowhere."},
    {L"Handle Exceptions", L"Catch errors inside the target's editor so that they do not close the program."},
    {L"File Open Mode",
     L"How files dropped on the target are opened: not at all, by drag and drop into the "
     L"editor, or in a new program window."},
    {L"Commenting Method",
     L"How code is commented: by replacing the whole text block, or by inserting comment "
     L"marks line by line."},
    {L"Execute SQL Shortcut",
     L"Shortcut the target itself uses to execute code, so that Quorvane can run its own "
     L"steps before it."},
    {L"Auto Connection", L"When Quorvane connects to the database used by the target."},
    {L"Default Connection Type", L"Client library used for new connections of this target."},
    {L"Default Command Timeout (sec)",
     L"Number of seconds a catalogue query may run before it is cancelled. "
     L"Enter '0' to wait without limit."},
    {L"Show Connection Context (sec)",
     L"Number of seconds the current server and database are shown when you "
     L"switch to an editor. Enter '0' not to show them."},
    {L"Individual Connection per Editor",
     L"Give each editor window its own database connection instead of "
     L"sharing one."},
    {L"Command Icon Position", L"Corner of the editor where the Quorvane command icon is shown, or hidden."},
    {L"Register Quorvane Add-on",
     L"Register the Quorvane add-on with the target program so that it loads with "
     L"it."},
    {L"Highlight Matching Brackets",
     L"Highlight the bracket or block keyword that matches the one at the caret, "
     L"in the colour you choose."},
    {L"Highlight Matching Names",
     L"Highlight other occurrences of the name at the caret, in the colour you "
     L"choose."},
    {L"Highlight INSERT Column/Value Pair",
     L"In INSERT statements, highlight the column that belongs to the "
     L"value at the caret and the other way round."},
    {L"Jump to Matching Bracket",
     L"Show where the matching bracket is, in a tooltip and by highlighting the "
     L"text, or in a tooltip only."},
    {L"Use Ctrl+Click for Object Selection", L"Ctrl+click on an object name shows its code or definition."},
    {L"Display Mouse-over Hints", L"Show a hint with information about the object under the mouse."},
    {L"List Item Selection Key", L"Key that inserts the selected item of a completion list: Enter, Tab or both."},
    {L"Auto-select First List Item", L"Select the first item of a completion list as soon as it opens."},
    {L"Smart Undo", L"Undo an automatic insertion by Quorvane in one step, separately from your own typing."},
    {L"Smart Text Navigation",
     L"Home and End first move to the start and end of the text of the line, then of "
     L"the line itself."},
    {L"Replace Tabs with Spaces", L"Insert spaces instead of tab characters."},
    {L"Number of Spaces per Tab", L"Number of spaces inserted for one tab."},
    {L"Auto-close Results before Execute", L"Close the previous results before new code is executed."},
    {L"Enable Bookmarks", L"Allow bookmarks in this target's editors."},
    {L"Show Docked Icons", L"Show bookmark icons in a bar beside the editor."},
    {L"Show Screen Shots", L"Show a picture of the bookmarked code when you point at a bookmark."},
    {L"Highlight Lines", L"Highlight the lines that carry a bookmark."},
    {L"Allow One-click Create", L"Create a bookmark with one click in the bookmark bar."},
    {L"Allow One-click Remove", L"Remove a bookmark with one click on its icon."},
    {L"If an error occurs",
     L"What Quorvane does when an internal error occurs: show a notification or a message, "
     L"ignore it, or report it silently."},
    {L"Your email address (optional)", L"Email address sent with error reports so that support can reply to you."},
    {L"Real-time Spell-checker", L"Check the spelling of object names and keywords while you type."},
    {L"Auto-correct Misspelled Names",
     L"What to do with a misspelled object name: nothing, correct it "
     L"automatically, or ask first."},
    {L"Auto-correct Misspelled Qualified Names",
     L"What to do with a misspelled name that has a schema or "
     L"database part: nothing, correct it automatically, or ask first."},
    {L"Auto-correct Misspelled Keywords",
     L"What to do with a misspelled keyword: nothing, correct it "
     L"automatically, or ask first."},
    {L"List of Misspelled Keywords", L"Misspelled keywords and their corrections, one pair per line."},
    {L"Active", L"Use the document manager in this target."},
    {L"Managed Documents Mask", L"File name masks of the documents the document manager keeps, such as *.sql."},
    {L"Prompt to Restore Tabs on Startup",
     L"How you are asked whether to reopen the tabs of the last session: "
     L"not at all, with a message, or with a dialog."},
    {L"Recovery Backup Interval (min)", L"Minutes between automatic backups of open documents."},
    {L"File History Length (days)", L"Number of days the earlier revisions of a document are kept."},
    {L"Track Changes in Unsaved Documents", L"Keep revisions of documents that have never been saved."},
    {L"Restore Last Unsaved Revisions",
     L"Reopen unsaved documents with their last revision after the program was "
     L"closed or stopped."},
    {L"Save Dialog on Closing", L"Ask where to save a new document when its tab is closed."},
    {L"Use Document Manager to Open Files", L"Open files through the document manager's list of recent documents."},
    {L"Save Position and Selection", L"Remember the caret position and selection of each document."},
    {L"Save Bookmarks", L"Remember the bookmarks of each document."},
    {L"Save Tools", L"Remember which Quorvane tool windows were open with each document."},
    {L"Docking Context Tools to Main Window",
     L"Dock the tool windows of an editor to the program's main window "
     L"instead of the editor."},
    {L"Remember Docking State", L"Restore the tool windows where they were docked last time."},
    {L"", L""}, // 293
    {L"Visible", L"Show the Quorvane toolbar in this target."},
    {L"Select Quorvane Feature", L"Commands shown on the toolbar. Check the ones you want."},
    {L"", L""}, // 296
    {L"Maximum Number of Suggestions", L"Largest number of matching code fragments shown."},
    {L"Maximum Distance Between Tokens", L"Largest number of other tokens allowed between two matching tokens."},
    {L"Maximum Number of Tokens", L"Largest number of tokens of the current code that are searched for."},
    {L"Minimum Number of Tokens", L"Smallest number of matching tokens for a fragment to be suggested."},
    {L"Split Compound Tokens",
     L"Split names such as order_date or OrderDate into their words before comparing "
     L"them."},
    {L"Number of Tokens for Smart Search", L"Number of tokens before the caret that the search starts from."},
    {L"Minimal Token Length", L"Shortest token, in characters, that takes part in the search."},
    {L"Ignored Tokens", L"Tokens that the search never uses, one per line."},
    {L"", L""}, // 305
    {L"", L""}, // 306
    {L"Query \"Context\"", L"Query that reads the current server, database and schema of the connection."},
    {L"Query \"Databases\"", L"Query that reads the databases of the server."},
    {L"Query \"Schemas\"", L"Query that reads the schemas of a database."},
    {L"Query \"Objects\"", L"Query that reads the tables, views, procedures and other objects of a schema."},
    {L"Query \"Synonyms\"", L"Query that resolves synonyms to the objects they stand for."},
    {L"Query \"Columns\"", L"Query that reads the columns of a table or view."},
    {L"Query \"Arguments\"", L"Query that reads the parameters of a procedure or function."},
    {L"Query \"Joins\"", L"Query that reads the foreign keys used to suggest joins."},
    {L"Query \"DDL Code\"", L"Query that reads the DDL code of an object."},
    {L"Query \"Record Count\"", L"Query that counts the rows of a table."},
    {L"Query \"Object Info\"", L"Query that reads detailed information about an object."},
    {L"Query \"Table Objects\"", L"Query that reads the indexes, keys, constraints and triggers of a table."},
    {L"Query \"Current Session\"", L"Query that reads information about the current session."},
    {L"Query \"Session Monitor\"", L"Query that lists the sessions of the server for the session monitor."},
    {L"Query \"Triggers\"", L"Query that reads the triggers of a database."},
    {L"Query \"Server Objects\"", L"Query that reads the objects that belong to the server, such as logins."},
    {L"Query \"Database Objects\"",
     L"Query that reads the objects that belong to a database, such as users and "
     L"roles."},
    {L"Query \"Schema Objects\"", L"Query that reads further objects of a schema, such as sequences and types."},
    {L"Query \"Packages\"", L"Query that reads the members of a package."},
    {L"Query \"Object Types\"", L"Query that reads the user-defined types."},
    {L"History Cache Size (KB)", L"Largest size of the history of used names, in kilobytes."},
    {L"History Items Shown in Lists", L"Number of recently used names shown at the top of completion lists."},
    {L"Docked at the Bottom", L"Dock the SQL history window at the bottom of the editor."},
    {L"Cache Lookup Method",
     L"How the names of the completion lists are ordered by the history: most recently "
     L"used, most frequently used, or not at all."},
    {L"SQL History Items", L"Number of executed SQL statements kept in the history."},
    {L"Always Add Delimiters",
     L"When inserted names are enclosed in delimiters such as brackets or double "
     L"quotes."},
    {L"Always Fully Qualify Object Names", L"When inserted object names get their schema and database names."},
    {L"Auto Expand SQL Code", L"Expand * in SELECT statements and similar shortcuts into the full code."},
    {L"Auto Complete /* Comments", L"Insert the closing */ when you type /*."},
    {L"Auto Complete -- Comments", L"Continue a -- comment on the next line when you press Enter inside it."},
    {L"Action for Formatted Comments",
     L"What happens to a formatted comment block when code is generated: "
     L"nothing, it is selected, or it is deleted."},
    {L"Auto Expand Join Column-Level", L"Number of column levels expanded automatically in join suggestions."},
    {L"Context Tables Order", L"Order of the tables of the statement in the column lists."},
    {L"Name Matching Method",
     L"How typed text is matched with names in the completion lists and how the matches "
     L"are ordered."},
    {L"Highlight Matching Text",
     L"Highlight the part of each list item that matches the typed text, in the "
     L"colour you choose."},
    {L"Analyze Query Performance", L"Warn about statements that may run slowly while you type."},
    {L"Analyze Indexed Columns", L"Check whether the conditions of a query use indexed columns."},
    {L"Analyze Execution Plans", L"Read the execution plan of a query to find slow steps."},
    {L"TABLE SCAN - Row Count Threshold", L"Warn about full table scans of tables with more rows than this."},
    {L"IN - Row Count Threshold", L"Warn about IN lists and subqueries over tables with more rows than this."},
    {L"MERGE/JOIN - Row Count Threshold", L"Warn about merges and joins of tables with more rows than this."},
    {L"Auto Add Aliases", L"Add an alias when a table name is inserted, with or without the AS keyword."},
    {L"Ignore Name Prefixes", L"Prefixes left out when aliases are made from table names, such as tbl_."},
    {L"Aliases Character Case", L"Letter case of generated aliases."},
    {L"Custom Aliases",
     L"Whether your own aliases are given for table names or for regular expressions that "
     L"match them."},
    {L"", L""}, // 352
    {L"", L""}, // 353
    {L"", L""}, // 354
    {L"Text Length for In-line Parentheses",
     L"Code inside parentheses that is shorter than this stays on one "
     L"line."},
    {L"In-line Parentheses Spacing", L"Spaces added before and inside parentheses that stay on one line."},
    {L"Line Length for Code Wrapping", L"Lines longer than this are wrapped when code is formatted."},
    {L"Name Length for Aligning", L"Names longer than this are not aligned with the others."},
    {L"Align Datatypes", L"Align the data types of column and parameter declarations."},
    {L"Align Assignments", L"Align the = signs of consecutive assignments."},
    {L"Align Aliases", L"Align the aliases of columns and tables."},
    {L"Separate SQL Statements", L"Which statements are separated by an empty line when code is formatted."},
    {L"Operators Spacing", L"Spaces added around operators when code is formatted."},
    {L"Maximum Number of Rows per Table", L"Largest number of rows compared in each table."},
    {L"Name Matching Method", L"How typed text is matched with names in the explorer's filter."},
    {L"Show System Objects", L"Show the system schemas and objects of the database."},
    {L"Show Hints", L"Show a hint with information about the object under the mouse."},
    {L"Show Folders", L"Group the objects of a schema in folders by kind."},
    {L"Show Source Control Status", L"Show whether each object is checked in to source control."},
    {L"Show Column/Parameter Types", L"Show the data types next to columns and parameters."},
    {L"Show Linked Files", L"Show the script files linked to objects."},
    {L"Show Extended Properties", L"Show the extended properties of objects."},
    {L"Show Extended Set of Objects", L"Show more kinds of objects, such as logins, users and roles."},
    {L"Font", L"Font used in the database explorer."},
    {L"", L""}, // 375
    {L"", L""}, // 376
    {L"", L""}, // 377
    {L"", L""}, // 378
    {L"", L""}, // 379
    {L"", L""}, // 380
    {L"", L""}, // 381
};

} // namespace

// Gives the caption that belongs to a help number, which lets a caller compare the numbering with
// the rows it really has. An empty result has two meanings that the caller cannot tell apart: the
// number is outside the table, as 382 is, or it is a held place such as 85, whose row is never
// shown. Number 18 gives "Proxy Port" and 17 gives "Search URL", so neighbouring numbers need not
// follow the order of the rows on the screen.
std::wstring PrefsHintRowCaption(int index) {
    // The test has to come before the table is read, since a plain array does no checking of its
    // own. Numbers 0 to 381 pass; -1, which callers often use for no selection, and 382 both end
    // here with an empty string, so no caller needs a check of its own. The limit is the same
    // constant that sizes the table, so the two cannot drift apart.
    if (index < 0 || index >= kPrefsHintCount) return {};
    // The return type turns the pointer into a new std::wstring that the caller owns and may
    // change without touching the table. That conversion reads up to the terminating zero and does
    // not accept a null pointer, which is why an unused entry holds an empty string and not
    // nullptr.
    return kHintRows[index].row;
}

// Uses the same numbering as PrefsHintRowCaption, so calling both with one number gives the two
// halves of one entry: 68 gives "Connect Timeout" there and the sentence about waiting for the
// connection to open here. An empty string means there is no help to show, whether the number is
// out of range or its entry is blank.
std::wstring GetPrefsHintText(int index) {
    // This repeats the range test of the caption lookup because each function reads the table
    // directly. If the numbering ever gets a second range or an offset, both tests and both reads
    // must change together, or captions and texts would come from different entries.
    if (index < 0 || index >= kPrefsHintCount) return {};
    // The text is returned exactly as stored. Entry 17 still contains %MSG% and %LANG%, because
    // there they are words of the explanation and not places to fill in. Entry 31 contains two
    // line breaks in a row, so whoever measures or draws the text must cope with several
    // paragraphs and not assume a single line. A long text is written as several adjacent
    // literals, which the compiler joins without adding anything, so the space between two words
    // must stand inside one of the pieces.
    return kHintRows[index].text;
}

// Gives access to the single hint state of the program. It returns a reference, so whatever one
// caller writes is what the next caller reads; a caller that stores the result in a plain variable
// instead of a reference gets a separate copy, and changes to that copy are not seen here or by
// ClearPrefsHintData.
TPrefsHintData& PrefsHintData() {
    // A static inside the function is built on the first call and not at program start, so code
    // that runs during the start-up of another source file can already use it without depending on
    // the order in which files are initialised. The language makes that first construction safe
    // against two threads arriving together, but this covers the construction only: later reads
    // and writes of the fields have no lock, so callers on different threads would need their own.
    // The object then lives until the program's normal shutdown.
    static TPrefsHintData data;
    return data;
}

// Resets the state by assigning a freshly built value over it. The object itself stays where it
// is, so a reference obtained earlier from PrefsHintData remains valid and simply sees the default
// values from now on. Because the whole object is replaced, a field later added to the type is
// reset too, provided its default is set in the type, and this line needs no change. Calling it
// twice, or before any other use, is harmless: the first access creates the object and the
// assignment gives it the same defaults again.
void ClearPrefsHintData() { PrefsHintData() = TPrefsHintData(); }

// Turns the measured rectangle of the hint's content into the outer rectangle. Without a title, 0,
// 0, 200, 40 becomes 0, 0, 220, 58; with one it becomes 0, 0, 220, 78, so a title costs 20 more in
// height and nothing in width. An empty measurement still gives a rectangle 20 wide and 18 or 38
// high. The input is left as it was, so the caller has to use the returned value, and feeding a
// result back in would add the extra room a second time.
TRect PrefsHintSize(const TRect& m, bool hasTitle) {
    // Only the right and bottom edges move. The extra room is therefore all on those two sides,
    // and code that wants a margin on the left or above must shift its drawing inside the
    // rectangle itself. Since the additions are made to the edges and not to a width and height, a
    // rectangle that does not start at 0 keeps its position: 100, 50, 300, 90 with a title gives
    // 100, 50, 320, 128.
    return TRect{m.left, m.top, m.right + 20, m.bottom + (hasTitle ? 38 : 18)};
}

// Shifts a rectangle so that it does not pass the right or bottom edge of the desktop, and never
// changes its size. The desktop is taken to begin at 0, 0, and the left and top edges are not
// tested. The result lies wholly inside the desktop when the rectangle is no larger than the
// desktop and does not start at a negative position, so a caller has to provide for both. The work
// is done on a copy, and a rectangle that already fits comes back unchanged.
TRect PrefsHintPlacement(const TRect& r, int desktopWidth, int desktopHeight) {
    TRect p = r;
    // The size is taken from r before any edge is moved. Both shifts below rebuild the far edge
    // from the near edge plus this size, which is what keeps width and height the same.
    const int w = r.right - r.left, h = r.bottom - r.top;
    // A bottom exactly equal to desktopHeight passes without a shift, because bottom is the first
    // position after the rectangle: on a desktop 1080 high, the last row covered is then 1079.
    if (p.bottom > desktopHeight) {
        // The top is set first, since the new bottom is counted from it. With a height of 78 on a
        // desktop 1080 high, a rectangle from 1020 to 1098 moves up by 18 and ends up from 1002 to
        // 1080, its bottom flush with the edge. The shift is just as large as the overlap, so the
        // hint stays as near to the wanted place as it can.
        p.top = desktopHeight - h;
        p.bottom = p.top + h;
    }
    // The horizontal test does not depend on the vertical one, so near the lower right corner both
    // shifts apply and the rectangle moves diagonally. It can then cover the point it was placed
    // next to, because nothing here knows about that point; a caller that must keep it free has to
    // choose the other side before calling.
    if (p.right > desktopWidth) {
        // The same step as for the height: on a desktop 1920 wide, a rectangle of width 220 from
        // 1800 to 2020 moves left by 100 and ends up from 1700 to 1920.
        p.left = desktopWidth - w;
        p.right = p.left + w;
    }
    // Applying the function to its own result changes nothing, as long as the desktop size is the
    // same, since both far edges are now at or before their limits. It may therefore be called
    // again after each move of the hint.
    return p;
}

} // namespace qv

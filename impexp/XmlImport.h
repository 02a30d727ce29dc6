// The XML and JSON import into a project's tables. Each table names the XML path of the element
// that stands for one row (`name`), each selected column the path of its value below that
// element (`lookupCol`): an attribute, a child element's text, "<value>" for the element's own
// text; JSON members stand for elements, and the elements of an array each for one member of
// the array's name, so an array of objects (as json_agg writes it) is rows. A top-level array
// stands for members named "root".
//
// Values are kept as the texts the file holds and converted by the target column when the rows
// go in; a present empty value is an empty text, an absent one (or JSON null) is NULL. Only
// with type detection (a column of no type yet) are types guessed from the texts: integers in
// decimal, numbers with the point, ISO date-times, else text. A detail table's "F" column gets
// its master's current "P" value; "P" values continue after the largest key already stored (a
// key query that fails is logged). A row left without a value for a NOT NULL column is dropped
// and the drops are counted in the log.
//
// Bad input loses nothing: a file that is not well-formed, declares a document type, or is not
// JSON is refused with its reason before any table is touched. A JSON file that is not valid
// UTF-8 is read in the ANSI code page, and the log says so.
#pragma once
#include <string>

#include "datatools/ProcessHelper.h"

namespace pugi {
class xml_node;
}

namespace qv {

class TDBManager;
class TdgProject;
class TdgTable;

// The rows of the document's file in the tables (all, or only `only`), replacing what they held.
// dbm (may be null) answers the key queries. Throws std::runtime_error with the reason when
// the file cannot be read or parsed. log gets the notes of the read (may be empty).
void ImportDataNodesFromFile(TDBManager* dbm, TdgProject& project, const std::wstring& fileName, TdgTable* only,
                             bool detectTypes, const TDgLogProc& log);
// The same for a text already in memory (json: JSON, else XML).
void ImportDataNodes(TDBManager* dbm, TdgProject& project, const std::string& bytes, bool json, TdgTable* only,
                     bool detectTypes, const TDgLogProc& log);

// The command-line import: the file's rows into the tables, then the project's import run.
// False when the run had errors (logged).
bool ImportDataFile(TDBManager& dbm, TdgProject& project, const std::wstring& fileName, const TDgLogProc& log);

} // namespace qv

// The forms of extension units: read from their form file (text) or from their compact form
// (behind a resource header), with the event properties, whose handlers are routines of the
// unit's script and not methods of a class, handed out as lines "Path.Property=Handler"; and
// written back as text or compact form with those handler names. Path is the form's or a
// component's name, then ".Prop" per nested object property and ".Prop[i]" per collection item:
// "Form1.OnShow=FormShow", "ListView1.Columns[0].OnClick=ColClick".
#pragma once
#include <string>
#include <vector>

#include "script/ScriptStreams.h"
#include "ui/rtti/Classes.h"

namespace qv {

// Reads the form in stream (from its position) into the existing form, updating components
// that exist already by name and class; the top object's class name is not compared. With
// events: filled with the form's event lines (also when the read fails part way, before the
// error passes on); event properties stay empty. Throws fs::EScriptError "Unsupported resource
// format" for a stream that is neither form text nor a compact form, "Invalid stream format" for
// a compact form without its resource header, and the reader's errors (EFormTextError) as such.
void ReadFormStream(TStream& stream, TComponent& form, std::vector<std::wstring>* events);
// The same for a form file (opened for reading only).
void ReadFormFile(const std::wstring& fileName, TComponent& form, std::vector<std::wstring>* events);
// Writes the form as text (UTF-8) or as a compact form behind a resource header named with the
// form's class name; with events, each event property a line names is written with that line's
// handler name. The form is as before afterwards, also when writing fails.
void WriteFormStream(TStream& stream, TComponent& form, bool asText, const std::vector<std::wstring>* events);

} // namespace qv

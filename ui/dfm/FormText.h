// Form text: the text form of a component tree (object / inherited / inline blocks with
// their published properties), read through the reflection registry and written back.
// Portable. Reading either builds the whole tree or throws and leaves nothing behind.
#pragma once
#include <any>
#include <functional>
#include <stdexcept>
#include <string>
#include "ui/rtti/Classes.h"

namespace qv {

// Malformed text or a value the classes refuse; Line() is 1-based, Message() starts with
// "Line N: ".
class EFormTextError : public std::runtime_error {
public:
    EFormTextError(int line, const std::wstring& msg);
    int Line() const noexcept { return FLine; }
    const std::wstring& Message() const noexcept { return FMessage; }

private:
    int FLine;
    std::wstring FMessage;
};

// Finds the handler an event is bound to by name: std::function<Sig> in a std::any, empty
// when there is none. Without one, the reader asks the root's FindMethod.
using TMethodLookup = std::function<std::any(const std::wstring& methodName)>;

// Creates the top object by its class name (owned by owner, or by the caller when owner is
// null), its children owned by it, and applies the properties; references are fixed up and
// Loaded runs on every component read, in text order. Throws EFormTextError; then nothing
// created is left.
TComponent* ReadForm(const std::wstring& text, TComponent* owner = nullptr, TMethodLookup methods = {});

// Applies form text to an existing root, whose class must be the top object's class or
// derive from it: `object` children are created, `inherited` ones must exist already. The
// text is checked whole before anything changes; on a later error the components this call
// created are freed again, but properties already set stay set, so the caller should discard
// the root.
void ReadFormInto(TComponent& root, const std::wstring& text, TMethodLookup methods = {});

// What a tolerant read does with a part it cannot apply: it is told the error and reads on.
using TFormReadProblem = std::function<void(const EFormTextError& problem)>;

// Reads like ReadFormInto, but a part that cannot be applied is told to problem and left out:
// a property that is unknown or refuses its value (the object keeps its own), an object of a
// class that is not registered (with its children), a reference to a component that is not
// there. Throws EFormTextError only for malformed text or a top object that cannot be read into
// root; then nothing has changed. For files whose single parts may be damaged or come from a
// newer version (diagrams).
void ReadFormIntoTolerant(TComponent& root, const std::wstring& text, const TFormReadProblem& problem,
                          TMethodLookup methods = {});

struct TFtObject;

// How ReadFormInto treats a root and the components it has already.
struct TFormReadOptions {
    // The top object's class name is not compared with the root's (a form designed as a class
    // of its own is read into a general form).
    bool ignoreRootClass = false;
    // An "object" entry whose component exists already with that name and class name (ignoring
    // case) updates it instead of creating a second one.
    bool reuseExisting = false;
    // When set, event properties are handed here instead of being bound (the handlers are
    // another kind's, a script's): the event stays empty.
    std::function<void(TPersistent* target, const TPropInfo& prop, const std::wstring& handler)> onEvent;
};
// Applies a parsed tree to an existing root, as ReadFormInto above does with text.
void ReadFormInto(TComponent& root, const TFtObject& top, TMethodLookup methods, const TFormReadOptions& options);

// The form text of root and its children (GetChildren order): properties in declaration
// order, those equal to their default or not stored left out; components marked csAncestor
// are written as inherited, csInline as inline. Lines end with CR LF. Throws EReflectError for
// a value form text cannot hold (an enumeration value without a name, a float that is not finite).
std::wstring WriteForm(const TComponent& root);

// Properties only designers write (ExplicitLeft, PixelsPerInch, TextHeight ...): read and skipped.
bool IsDesignerOnlyProperty(const std::wstring& name);

} // namespace qv

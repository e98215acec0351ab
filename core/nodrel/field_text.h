// The text forms of a field value: the file form (what a field contributes
// to a plain Nodrel line), the display form (what the text view shows) and
// the reference text of a connection (instance name, hyphen, tag).
#pragma once

#include <string>

namespace morvelin {

class ModuleField;

struct FieldTextOptions {
    bool quote = false;        // quote texts that are not numeric-looking
    bool qualified = false;    // name sources by their qualified names
    bool applyHook = false;    // pass through the enclosing SuperModule's substitutions
    bool followNodes = false;  // look through pass-through ("NODE") modules
};

inline constexpr FieldTextOptions kFileForm{true, false, true, true};
inline constexpr FieldTextOptions kDisplayForm{true, true, false, false};

std::string FieldText(const ModuleField& field, const FieldTextOptions& options);
// Empty when the field has no source.
std::string SourceReference(const ModuleField& field, bool qualified, bool followNodes);
// The quoting of the file form: "" for the empty text, numeric-looking
// texts bare, others in double quotes (not doubled at either end).
std::string QuoteFieldText(const std::string& text);

}  // namespace morvelin

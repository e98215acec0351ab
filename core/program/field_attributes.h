// Field attributes as they apply to one field, the expression language of
// limits and defaults, range checks, repeated groups, visibility and
// unique instance names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/dbase/operator_field.h"
#include "core/settings/setting_names.h"

namespace morvelin {

class Module;
class ModuleField;

inline constexpr const char* kDataEntryErrorCaption = "Data Entry Error";
inline constexpr const char* kMinimumText = "Minimum";
inline constexpr const char* kMaximumText = "Maximum";
inline constexpr const char* kValueIsText = " value is: ";
// The stack of EvaluateExpression holds at most this many values.
inline constexpr int kExpressionStackSize = 10;

// The attribute text of the field's entry (empty without entry); with a
// repeat index other than 0 the last `~` and the character after it become
// the index in decimal.
std::string FieldAttribute(const ModuleField& field, AttributeCode code);
// The same appended to `out`.
void AppendFieldAttribute(const ModuleField& field, AttributeCode code, std::string& out);
// Whether FieldAttribute equals `text`, case ignored, without making the
// attribute text.
bool FieldAttributeIs(const ModuleField& field, AttributeCode code, std::string_view text);
// FieldAttribute with `=expression` evaluated and `@name` replaced by the
// value of that field of the module (empty when there is none).
std::string FieldAttributeValue(const ModuleField& field, AttributeCode code);

// Evaluates a `/`-separated postfix expression against the module's fields.
// An expression that overflows or underflows the stack, or leaves it
// empty, gives "0".
std::string EvaluateExpression(const std::string& expression, const Module* module);
// The number in general format with at most 10 significant digits.
std::string FormatNumber(double value);
// The sample mode: 0 normal rate, anything else high rate. Read from the
// settings ([Mode] SampleMode, 0 when absent) unless the application has
// told the value it holds with SetSampleMode.
int SampleMode();
void SetSampleMode(int mode);
void ClearSampleMode();  // back to reading the settings

// Tests the text against MINIMUM and MAXIMUM; a failed limit shows the box
// "Minimum value is: <limit>" or "Maximum value is: <limit>".
bool CheckRange(const ModuleField& field, const std::string& text);

// Changes the count held by a repeat-count field by `delta` within its
// limits (unless tryOnly); whether the change is allowed.
bool AdjustCount(int delta, bool tryOnly, ModuleField& countField);
// Adds the repetition after F's; the first new field or nullptr. New fields
// are appended to `added` when given.
ModuleField* AddRepetition(ModuleField& field, std::vector<ModuleField*>* added, Module& module);
// Deletes F's repetition from the module.
void DeleteRepetition(ModuleField& field, Module& module);

// The global visibility level (0 in an ordinary program window).
uint8_t GlobalVisibilityLevel();
void SetGlobalVisibilityLevel(uint8_t level);
// Always-hidden, or its level above the global level.
bool IsFieldHidden(const ModuleField& field);
// how: -1 one level down, 0 hide (global + 1), 1 reveal (global level).
void RevealField(int how, ModuleField& field);

// The instance names a new name must not clash with.
class NameSet {
public:
    virtual ~NameSet() = default;
    // Whether a field other than `self` has this name (case ignored).
    virtual bool Taken(const std::string& name, const ModuleField* self) const = 0;
    // `field` was renamed from `oldName` to its current value; `generation`
    // is ModelGeneration() just before the change.
    virtual void Renamed(const ModuleField& /*field*/, const std::string& /*oldName*/,
                         uint64_t /*generation*/) {}
    // The smallest m >= n for which prefix + m (in decimal) is not Taken.
    // The default tries each number in turn; an index may skip runs of
    // numbers it knows are taken.
    virtual uint64_t FirstFree(const std::string& prefix, uint64_t n, const ModuleField* self);
};

// A NameSet over a list of instance-name fields (their current values).
class ListNameSet : public NameSet {
public:
    explicit ListNameSet(const std::vector<ModuleField*>& fields);
    bool Taken(const std::string& name, const ModuleField* self) const override;
    void Renamed(const ModuleField& field, const std::string& oldName,
                 uint64_t generation) override;

private:
    std::unordered_map<std::string, std::vector<const ModuleField*>> m_ByName;
};

// Makes the module's own instance name unique (see the rules in the
// source); the new name is set with ChangeText and told to `names`.
void MakeUniqueName(Module& module, char separator, NameSet& names);
void MakeUniqueName(Module& module, char separator, const std::vector<ModuleField*>& names);

// ASCII lower case (names are compared ignoring case).
std::string FoldCase(const std::string& text);

}  // namespace morvelin

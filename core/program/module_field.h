// One field of a module: a value, or for an input a connection to an
// output field of another module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/archive/object_archive.h"
#include "core/dbase/ndr_dbase.h"
#include "core/dbase/operator_field.h"
#include "core/program/rect16.h"
#include "core/undo/live_ref.h"

namespace morvelin {

class Module;
class OperatorEntry;

// Field flags (16 bits).
inline constexpr uint16_t kFieldOutput = 0x01;        // type 11-13 with an entry
inline constexpr uint16_t kFieldAlwaysHidden = 0x04;  // never shown in the graphic
inline constexpr uint16_t kFieldExternal = 0x10;      // fed from outside a SuperModule being edited
inline constexpr uint16_t kFieldOutsideConnected = 0x20;
inline constexpr uint16_t kFieldUnresolved = 0x40;     // reference not found when read
inline constexpr uint16_t kFieldRepeatCount = 0x80;    // hidden repeat-count field
inline constexpr uint16_t kFieldCountLocked = 0x8000;  // the count cannot change
// View-flag bits a copy does not keep.
inline constexpr uint16_t kViewFlagsNotCopied = 0x10 | 0x20 | 0x40;

class ModuleField : public Persistent, public Trackable {
    // What a walk over a program reads of most fields (the entry, the
    // value, flags and level) shares the first 64 bytes with the object's
    // own pointers; the links and the views' members follow in the next 64.
    std::string m_Value;

public:
    // A field of no entry with the empty value (comment fields, hidden
    // repeat-count fields, and objects about to be loaded from an archive).
    ModuleField();
    // A field as BuildModule creates it: a text longer than one character
    // that begins with `"` loses its first and last characters; the output
    // flag is set for types 11-13.
    ModuleField(const OperatorEntry* entry, const std::string& text);
    // Unlinks the field from its source and clears the source of every
    // input still fed by it, so no reference is left dangling.
    ~ModuleField() override;
    ModuleField(const ModuleField&) = delete;
    ModuleField& operator=(const ModuleField&) = delete;

    // Fields come from a pool (core/program/object_pool.h): a program's
    // fields lie together in memory.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // The class name of the extended form; its items (value, repeat index,
    // flags and level) are written by core/nodrel (ndx_module.h), its
    // references with its module's.
    const char* ClassName() const override { return "ModuleField"; }

    // Records the step "ChangeText" (field, previous value) and sets the
    // value; nothing when the text equals the value. An ED_FLOAT field
    // drops a leading `+`.
    virtual void ChangeText(const std::string& text);

    // ---- value ----
    const std::string& value() const { return m_Value; }
    // Sets the value without recording anything (readers, undo steps).
    void SetValue(const std::string& text);

    // ---- description ----
    // The entry type, BAD_TYPE for a field without entry.
    FieldType Type() const { return m_Entry ? m_Entry->Type() : FieldType::BAD_TYPE; }
    bool IsOutput() const { return IsOutputType(Type()); }
    bool IsInput() const { return IsInputType(Type()); }
    // Hidden: always-hidden, or its level above the global visibility level.
    bool IsHidden() const;

    // ---- connection ----
    ModuleField* source() const { return m_Source; }
    // Sets the source without recording anything, keeping fan-outs and use
    // counts exact: the old source's fan-out and its owner's use count drop
    // by one, the new ones grow by one. Readers that restore stored counts
    // afterwards may overwrite m_FanOut / m_UseCount.
    void LinkSource(ModuleField* source);
    // LinkSource and SetValue in one step (what ChangeSource applies).
    void Relink(ModuleField* source, const std::string& value);
    // The inputs whose source is this field (as many as the links made).
    const std::vector<ModuleField*>& dependents() const {
        return m_Dependents ? *m_Dependents : NoDependents();
    }

    // ---- owner ----
    // The module that owns the field (it is set when a module adopts it;
    // use counts are not moved with it, the caller moves them, as
    // UpgradeHead does).
    Module* owner() const { return m_Owner; }

    // The serial counter: starts at 0, one more for every field created.
    static uint32_t NextSerial();

    // ---- members ----
    const OperatorEntry* m_Entry = nullptr;  // none: comment / repeat-count field
    uint16_t m_Flags = 0;
    int16_t m_RepeatIndex = 0;  // 0 outside groups, 1..count inside
    uint16_t m_ViewFlags = 0;   // owned by the graphic view
    uint8_t m_Level = 0;        // visibility level

private:
    ModuleField* m_Source = nullptr;
    Module* m_Owner = nullptr;
    // The inputs fed by this field; none until the first link (most fields
    // are inputs and never feed any).
    std::unique_ptr<std::vector<ModuleField*>> m_Dependents;

public:
    ModuleField* m_RepeatField = nullptr;  // the group's count field, same module
    Rect16 m_ConnRect;                     // written by the views
    uint32_t m_Serial = 0;
    // Where the field stands among the inputs that may wait to be
    // completed (NoteInputState), or -1.
    int32_t m_EmptyInputSlot = -1;

private:
    // Position of this input in its source's dependents list.
    int32_t m_DependentSlot = -1;

public:
    uint16_t m_FanOut = 0;  // inputs whose source is this field
    uint16_t m_Reserved = 0;
    uint16_t m_Users = 0;  // on a repeat-count field: dependants
    int16_t m_Slot = 0;    // graphic connector slot

private:
    friend class Module;
    void Unlink();                   // leaves the source's dependents list
    void Link(ModuleField* source);  // LinkSource without the input-state note
    static const std::vector<ModuleField*>& NoDependents();
};

// Text helpers shared by the model.
// Every character a digit, `.`, `-` or `+` (the empty text counts).
bool IsNumericLooking(const std::string& text);
// The leading numeric part read as a real number; 0 when there is none.
double ReadReal(const std::string& text);

}  // namespace morvelin

// The undo steps the program model records. Each Record function does
// nothing (and allocates nothing) while no undo group is current; the
// ones that take ownership then simply destroy what they were given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/undo/live_ref.h"

namespace morvelin {

class Module;
class ModuleField;
class NdrFile;

void RecordChangeText(ModuleField& field, const std::string& oldValue);
void RecordChangeSource(ModuleField& field, const std::string& oldValue, ModuleField* oldSource);
void RecordModuleCreation(Module& module);
void RecordAddField(Module& module, ModuleField& field);
void RecordRevealField(ModuleField& field, uint8_t oldLevel);
// A field of a repeated group was renumbered (adding or deleting a
// repetition); undoing puts the old index back.
void RecordRepeatIndex(ModuleField& field, int16_t oldIndex);
void RecordAddModule(NdrFile& program, Module& module);
// The module has left the program's list; the step owns it.
void RecordDeleteModule(NdrFile& program, std::unique_ptr<Module> module, int position,
                        const char* name = "DeleteModule");
// The module has left the list and belongs to the caller; the step only
// refers to it and puts it back when it can.
void RecordRemoveModuleRef(NdrFile& program, Module& module, int position);

// A step recorded before it owns what it puts back, so that it stands in
// its group before the changes the caller still has to make (deleting a
// module records "DeleteModule" before the inputs it fed are disconnected).
// The caller keeps the object alive meanwhile and then hands it over; when
// no step was kept (nothing records, or the step has been dropped), handing
// over destroys the object.
class StepClaim {
public:
    StepClaim() = default;
    explicit StepClaim(Trackable* step) : m_Step(step) {}
    Trackable* step() const { return m_Step.get(); }

private:
    LiveRef<Trackable> m_Step;
};
StepClaim ClaimDeleteModule(NdrFile& program, int position, const char* name = "DeleteModule");
void HandOver(const StepClaim& claim, std::unique_ptr<Module> module);
StepClaim ClaimDeleteField(Module& module, int position);
void HandOver(const StepClaim& claim, std::unique_ptr<ModuleField> field);

// Modules taken out of a program by undoing "AddModule" while a step may
// still put them back; kept here until then.
void KeepOrphan(std::unique_ptr<Module> module);
std::unique_ptr<Module> ReclaimOrphan(Module* module);
bool IsOrphan(const Module* module);
void DropOrphan(Module* module);  // deletes it when it is an orphan

}  // namespace morvelin

// The extended Nodrel form of modules and fields, beside the model: their
// own items, and the references (operator, sources, entries, repeat-count
// fields) that are written after every module of the program. The class
// registry hands "Module" and "ModuleField" objects to these functions
// (RegisterProgramClasses).
#pragma once

#include "core/nodrel/nodrel_reader.h"

namespace morvelin {

class Module;
class ModuleField;
class NdrDbase;
class NdrFile;
class ObjectArchive;

void StoreField(const ModuleField& field, ObjectArchive& ar);
void LoadField(ModuleField& field, ObjectArchive& ar);
// The items after a module's field list: marker word, box (left, top,
// right) and a zero byte; a SuperModule writes them too.
void StoreModuleBox(const Module& module, ObjectArchive& ar);
void LoadModuleBox(Module& module, ObjectArchive& ar);
void StoreModule(const Module& module, ObjectArchive& ar);
void LoadModule(Module& module, ObjectArchive& ar);
// Writes or reads (as the archive does) the module's references in file
// version `fileVersion`; a SuperModule's go through its registered form
// (group_form.h). An operator the database lacks is a note in `notes`
// (shown at once without it).
void ExchangeReferences(Module& module, ObjectArchive& ar, NdrFile& program, const NdrDbase& db,
                        int fileVersion, ReadNotes* notes = nullptr);

}  // namespace morvelin

// The Nodrel forms of a SuperModule (a group of modules). SuperModules are
// built above the forms (core/supermod), so they register the parts of the
// forms that know their members here; the reader and the writer call them
// for every module whose IsSuperModule() is true. The "SModule" class of
// the extended form is registered with the class registry beside them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/nodrel/nodrel_reader.h"

namespace morvelin {

// The most SuperModules nested inside one another that this system builds
// or reads; the stored forms cannot carry more.
inline constexpr int kMaxSModuleDepth = 200;

class Module;
class NdrDbase;
class NdrFile;
class ObjectArchive;

struct GroupForm {
    // The group line and the inner modules' lines, appended to `out`.
    void (*writeText)(const Module& group, std::string& out) = nullptr;
    // The group's references in the extended form (ExchangeReferences).
    void (*exchangeReferences)(Module& group, ObjectArchive& ar, NdrFile& program,
                               const NdrDbase& db, int fileVersion, ReadNotes* notes) = nullptr;
    // The SuperModule a group line of the plain form makes from its items:
    // the SuperModule's name, its instance name, the layout item (may be
    // empty) and the modules read after the line.
    std::unique_ptr<Module> (*makeGroup)(const std::string& name, const std::string& instance,
                                         const std::string& layout,
                                         std::vector<std::unique_ptr<Module>> modules) = nullptr;
};

// Installs the SuperModule's forms (core/supermod does, before any file is
// read or written).
void RegisterGroupForm(const GroupForm& form);
// The installed forms; every function is nullptr while none is installed.
const GroupForm& TheGroupForm();

}  // namespace morvelin

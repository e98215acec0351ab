// The Nodrel forms of SuperModules, installed into the reader and the
// writer (core/nodrel/group_form.h) and into the class registry.
//
// The extended form:
//   the Module items with an empty field list
//   the instance-name entry: an OperatorEntry's items (records, type)
//   list of objects   the inner modules ("Module" or "SModule")
//   strings           name, instance name, description
//   BYTE              substitution enable bits
//   4 × strings       replacement, key
// Its references: its own operator item (empty), then each inner module's.
#include <memory>
#include <string>
#include <vector>

#include "core/archive/object_archive.h"
#include "core/dbase/ndr_dbase.h"
#include "core/layout/module_layout.h"
#include "core/nodrel/group_form.h"
#include "core/nodrel/ndx_module.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/ndr_file.h"
#include "core/supermod/smodule.h"

namespace morvelin {

void StoreSModule(const SModule& smod, ObjectArchive& ar) {
    ar.WriteCount(0);
    StoreModuleBox(smod, ar);
    if (smod.NameEntry()) {
        smod.NameEntry()->Store(ar);
    } else {
        OperatorEntry empty;
        empty.Store(ar);
    }
    ar.WriteObjectList(smod.inner().modules());
    ar.WriteString(smod.m_Name);
    ar.WriteString(InstanceName(smod));
    ar.WriteString(smod.m_Description);
    ar.WriteByte(smod.m_Subs.bits);
    for (int i = 0; i < 4; ++i) {
        ar.WriteString(smod.m_Subs.replacements[i]);
        ar.WriteString(smod.m_Subs.keys[i]);
    }
}

void LoadSModule(SModule& smod, ObjectArchive& ar) {
    if (ar.ReadCount(2) != 0) ar.SetError(ArchiveError::BadData);
    LoadModuleBox(smod, ar);
    auto entry = std::make_unique<OperatorEntry>();
    entry->Load(ar);
    std::vector<std::unique_ptr<Module>> inner;
    ar.ReadObjectList(inner);
    smod.m_Name = ar.ReadString();
    const std::string inst = ar.ReadString();
    smod.m_Description = ar.ReadString();
    smod.m_Subs.bits = ar.ReadByte() & 0x0F;
    for (int i = 0; i < 4; ++i) {
        smod.m_Subs.replacements[i] = ar.ReadString();
        smod.m_Subs.keys[i] = ar.ReadString();
    }
    // The field list is rebuilt: the own instance-name field, then every
    // field of the inner modules, which take this SuperModule as parent.
    for (auto& m : inner) smod.TakeInner(std::move(m));
    smod.m_NameEntry = std::move(entry);
    auto f = std::make_unique<ModuleField>(smod.m_NameEntry.get(), std::string());
    f->SetValue(inst);
    smod.InsertFieldAt(0, std::move(f));
}

namespace {

void ExchangeSModuleReferences(Module& module, ObjectArchive& ar, NdrFile& program,
                               const NdrDbase& db, int fileVersion, ReadNotes* notes) {
    SModule& smod = static_cast<SModule&>(module);
    if (ar.IsStoring()) {
        if (fileVersion >= 2)
            ar.WriteString("");
        else
            ar.WriteShort(-1);
    } else {
        if (fileVersion >= 2)
            ar.ReadString();
        else
            ar.ReadShort();
    }
    for (size_t i = 0; i < smod.InnerCount() && ar.Ok(); ++i)
        ExchangeReferences(*smod.InnerAt(i), ar, program, db, fileVersion, notes);
}

// ---- plain form ----
//   ";Ss=GROUP " count name instance [layout trailer without fields]
// then the inner modules' lines. Pass-through nodes are not written and so
// are not counted. A SuperModule with nothing to write writes no group
// line: a count of 0 would not read back.
void WriteSModuleText(const Module& module, std::string& out) {
    const SModule& smod = static_cast<const SModule&>(module);
    size_t count = 0;
    for (size_t i = 0; i < smod.InnerCount(); ++i)
        if (WritesText(*smod.InnerAt(i))) ++count;
    if (count == 0) return;
    out += kGroupPrefix;
    out +=
        std::to_string(count) + " " + GroupItem(smod.m_Name) + " " + GroupItem(InstanceName(smod));
    out += LayoutTrailer(smod, false);
    out += "\r\n";
    WriteModules(out, smod.inner());
}

// The SuperModule of a group line, built as combining builds one: the
// name in upper case, the instance name (the SuperModule's name where the
// line gives none) in lower case, the inner boxes moved so that their
// smallest left and top are 0. What the editor writes reads back
// unchanged, as it is already so.
std::unique_ptr<Module> MakeGroup(const std::string& name, const std::string& inst,
                                  const std::string& layout,
                                  std::vector<std::unique_ptr<Module>> collected) {
    auto smod = std::make_unique<SModule>();
    smod->AddModules(name, std::move(collected), inst.empty() ? nullptr : inst.c_str(), true);
    if (!layout.empty()) ParseLayout(layout.c_str(), *smod);
    return smod;
}

}  // namespace

void RegisterSuperModuleForms() {
    RegisterProgramClasses();
    ClassRegistry& r = ClassRegistry::Global();
    if (!r.Find("SModule")) {
        r.Register<SModule>("SModule");
        r.SetForm(
            "SModule",
            [](const Persistent& p, ObjectArchive& ar) {
                StoreSModule(static_cast<const SModule&>(p), ar);
            },
            [](Persistent& p, ObjectArchive& ar) { LoadSModule(static_cast<SModule&>(p), ar); });
    }
    GroupForm form;
    form.writeText = &WriteSModuleText;
    form.exchangeReferences = &ExchangeSModuleReferences;
    form.makeGroup = &MakeGroup;
    RegisterGroupForm(form);
}

namespace {
// Every program that links SuperModules can read and write them: the
// forms are installed before main (the library's link options keep this
// object in every link, see CMakeLists.txt).
const bool g_FormsInstalled = (RegisterSuperModuleForms(), true);
}  // namespace

}  // namespace morvelin

// Referenced by the link options of core_supermod, so that this object
// and its registration are part of every program linking the library.
extern "C" {
extern const int morvelin_supermod_forms;
const int morvelin_supermod_forms = 1;
}

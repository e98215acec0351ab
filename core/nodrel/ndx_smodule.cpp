// The extended Nodrel form of SuperModules.
//
//   the Module items with an empty field list
//   the instance-name entry: an OperatorEntry's items (records, type)
//   list of objects   the inner modules ("Module" or "SModule")
//   strings           name, instance name, description
//   BYTE              substitution enable bits
//   4 × strings       replacement, key
// Its references: its own operator item (empty), then each inner module's.
#include <memory>
#include <vector>

#include "core/archive/object_archive.h"
#include "core/dbase/ndr_dbase.h"
#include "core/program/ndr_file.h"
#include "core/supermod/smodule.h"

namespace morvelin {

void SModule::Store(ObjectArchive& ar) const {
    ar.WriteCount(0);
    ar.WriteWord(m_Marker);
    ar.WriteShort(m_Box.left);
    ar.WriteShort(m_Box.top);
    ar.WriteShort(m_Box.right);
    ar.WriteByte(0);
    if (m_NameEntry) {
        m_NameEntry->Store(ar);
    } else {
        OperatorEntry empty;
        empty.Store(ar);
    }
    ar.WriteObjectList(m_Inner.modules());
    ar.WriteString(m_Name);
    ar.WriteString(InstanceName(*this));
    ar.WriteString(m_Description);
    ar.WriteByte(m_Subs.bits);
    for (int i = 0; i < 4; ++i) {
        ar.WriteString(m_Subs.replacements[i]);
        ar.WriteString(m_Subs.keys[i]);
    }
}

void SModule::Load(ObjectArchive& ar) {
    if (ar.ReadCount(2) != 0) ar.SetError(ArchiveError::BadData);
    m_Marker = ar.ReadWord();
    m_Box.left = ar.ReadShort();
    m_Box.top = ar.ReadShort();
    m_Box.right = ar.ReadShort();
    m_Box.bottom = 0;
    ar.ReadByte();
    m_UseCount = 0;
    auto entry = std::make_unique<OperatorEntry>();
    entry->Load(ar);
    std::vector<std::unique_ptr<Module>> inner;
    ar.ReadObjectList(inner);
    m_Name = ar.ReadString();
    const std::string inst = ar.ReadString();
    m_Description = ar.ReadString();
    m_Subs.bits = ar.ReadByte() & 0x0F;
    for (int i = 0; i < 4; ++i) {
        m_Subs.replacements[i] = ar.ReadString();
        m_Subs.keys[i] = ar.ReadString();
    }
    // The field list is rebuilt: the own instance-name field, then every
    // field of the inner modules, which take this SuperModule as parent.
    for (auto& m : inner) TakeInner(std::move(m));
    m_NameEntry = std::move(entry);
    auto f = std::make_unique<ModuleField>(m_NameEntry.get(), std::string());
    f->SetValue(inst);
    InsertFieldAt(0, std::move(f));
}

void SModule::ExchangeReferences(ObjectArchive& ar, NdrFile& program, const NdrDbase& db,
                                 int fileVersion) {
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
    for (size_t i = 0; i < m_Inner.Count() && ar.Ok(); ++i)
        m_Inner.At(i)->ExchangeReferences(ar, program, db, fileVersion);
}

}  // namespace morvelin

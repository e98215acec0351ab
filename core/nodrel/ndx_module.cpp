// The extended Nodrel form of modules and fields: their own items, and the
// references (operator, sources, entries, repeat-count fields) that are
// written after every module of the program.
#include "core/nodrel/ndx_module.h"

#include <memory>
#include <vector>

#include "core/archive/object_archive.h"
#include "core/dbase/ndr_dbase.h"
#include "core/nodrel/group_form.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"
#include "core/ui/ui.h"

namespace morvelin {

namespace {
// Bits of a field's flags that belong to one editing session only.
constexpr uint16_t kSessionFlags = kFieldExternal | kFieldOutsideConnected | kFieldUnresolved;
constexpr uint8_t kShortForm = 0xFF;
constexpr uint8_t kNoEntry = 255;
}  // namespace

// ---- ModuleField ----
//   string  value
//   repeat index: BYTE 0xFF for index 1; otherwise BYTE low, BYTE high
//   flags and level: BYTE 0xFF when both are 0 (session flags aside);
//                    otherwise BYTE 0, BYTE level, WORD flags

void StoreField(const ModuleField& field, ObjectArchive& ar) {
    ar.WriteString(field.value());
    // Index 1 takes the short form. Every other index is written in full,
    // so that index 0 (outside any group) reads back as 0; the second byte,
    // always 0 for indexes below 256, carries the high byte. An index whose
    // low byte is 0xFF cannot be told from the short form.
    if (field.m_RepeatIndex == 1) {
        ar.WriteByte(kShortForm);
    } else {
        const uint16_t idx = static_cast<uint16_t>(field.m_RepeatIndex);
        if ((idx & 0xFF) == kShortForm) {
            ar.SetError(ArchiveError::BadData);
            return;
        }
        ar.WriteByte(uint8_t(idx & 0xFF));
        ar.WriteByte(uint8_t(idx >> 8));
    }
    const uint16_t flags = field.m_Flags & uint16_t(~kSessionFlags);
    if (flags || field.m_Level) {
        ar.WriteByte(0);
        ar.WriteByte(field.m_Level);
        ar.WriteWord(flags);
    } else {
        ar.WriteByte(kShortForm);
    }
}

void LoadField(ModuleField& field, ObjectArchive& ar) {
    field.SetValue(ar.ReadString());
    const uint8_t lo = ar.ReadByte();
    if (lo == kShortForm) {
        field.m_RepeatIndex = 1;
    } else {
        const uint8_t hi = ar.ReadByte();
        field.m_RepeatIndex = static_cast<int16_t>(lo | (uint16_t(hi) << 8));
    }
    const uint8_t marker = ar.ReadByte();
    if (marker == kShortForm) {
        field.m_Level = 0;
        field.m_Flags = 0;
    } else if (marker == 0) {
        field.m_Level = ar.ReadByte();
        field.m_Flags = ar.ReadWord();
    } else {
        ar.SetError(ArchiveError::BadData);
    }
    field.m_FanOut = 0;
}

// ---- Module ----
//   list of objects  the fields ("ModuleField")
//   WORD             marker word
//   WORD ×3          box left, top, right (the bottom is not stored)
//   BYTE             0

void StoreModuleBox(const Module& module, ObjectArchive& ar) {
    ar.WriteWord(module.m_Marker);
    ar.WriteShort(module.m_Box.left);
    ar.WriteShort(module.m_Box.top);
    ar.WriteShort(module.m_Box.right);
    ar.WriteByte(0);
}

void LoadModuleBox(Module& module, ObjectArchive& ar) {
    module.m_Marker = ar.ReadWord();
    module.m_Box.left = ar.ReadShort();
    module.m_Box.top = ar.ReadShort();
    module.m_Box.right = ar.ReadShort();
    module.m_Box.bottom = 0;
    ar.ReadByte();
    module.m_UseCount = 0;
}

void StoreModule(const Module& module, ObjectArchive& ar) {
    ar.WriteObjectList(module.fields());
    StoreModuleBox(module, ar);
}

void LoadModule(Module& module, ObjectArchive& ar) {
    std::vector<std::unique_ptr<ModuleField>> fields;
    ar.ReadObjectList(fields);
    for (auto& f : fields) module.AppendField(std::move(f));
    LoadModuleBox(module, ar);
}

// References of a module (file version v):
//   operator: v >= 2 a string (its name, empty for none); v <= 1 a WORD
//             (its position in the database)
//   per field: WORD position of the top module holding the source (-1:
//             none), then WORD position of the source in that module's
//             field list; BYTE entry position (255: none); WORD position of
//             the repeat-count field (-1: none)
void ExchangeReferences(Module& module, ObjectArchive& ar, NdrFile& program, const NdrDbase& db,
                        int fileVersion, ReadNotes* notes) {
    if (module.IsSuperModule()) {
        if (const auto exchange = TheGroupForm().exchangeReferences)
            exchange(module, ar, program, db, fileVersion, notes);
        else
            ar.SetError(ArchiveError::CannotStore);
        return;
    }
    if (ar.IsStoring()) {
        if (fileVersion >= 2)
            ar.WriteString(module.m_Operator ? module.m_Operator->Name() : std::string());
        else
            ar.WriteShort(int16_t(module.m_Operator ? db.OperatorIndex(module.m_Operator) : -1));
        for (const ModuleField* f : module.fields()) {
            int top = -1, pos = -1;
            if (const ModuleField* src = f->source()) {
                const Module* t = TopModule(src->owner());
                top = t ? program.IndexOf(t) : -1;
                pos = top >= 0 ? t->FieldIndex(src) : -1;
                if (pos < 0) top = -1;  // a source outside the program is not kept
            }
            ar.WriteShort(int16_t(top));
            if (top != -1) ar.WriteShort(int16_t(pos));
            int entry = kNoEntry;
            if (module.m_Operator && f->m_Entry) {
                entry = module.m_Operator->EntryIndex(f->m_Entry);
                if (entry < 0 || entry >= kNoEntry) entry = kNoEntry;
            }
            ar.WriteByte(uint8_t(entry));
            ar.WriteShort(int16_t(f->m_RepeatField ? module.FieldIndex(f->m_RepeatField) : -1));
        }
        return;
    }

    // Loading.
    auto missing = [notes](std::string text) {
        ReadNotes one{ReadNote{std::move(text), kCannotFindModuleCaption, {}, BoxIcon::Warning}};
        if (notes)
            notes->push_back(std::move(one.front()));
        else
            ShowReadNotes(one);
    };
    const OperatorDesc* op = nullptr;
    if (fileVersion >= 2) {
        const std::string name = ar.ReadString();
        if (!ar.Ok()) return;
        if (!name.empty()) {
            op = db.FindOperator(name);
            if (!op) missing(name);
        }
    } else {
        const int16_t index = ar.ReadShort();
        if (!ar.Ok()) return;
        if (index >= 0) {
            op = db.OperatorAt(index);
            if (!op) missing(std::to_string(index));
        }
    }
    module.m_Operator = op;
    for (ModuleField* f : module.fields()) {
        if (!ar.Ok()) return;
        ModuleField* src = nullptr;
        const int16_t top = ar.ReadShort();
        if (top != -1) {
            const int16_t pos = ar.ReadShort();
            Module* t = top >= 0 ? program.At(size_t(top)) : nullptr;
            src = t && pos >= 0 ? t->FieldAt(size_t(pos)) : nullptr;
            if (!src) {
                ar.SetError(ArchiveError::BadIndex);
                return;
            }
        }
        const uint8_t entry = ar.ReadByte();
        const int16_t repeat = ar.ReadShort();
        if (!ar.Ok()) return;
        if (module.m_Operator && entry != kNoEntry) {
            const OperatorEntry* e = module.m_Operator->EntryAt(entry);
            if (!e) {
                ar.SetError(ArchiveError::BadData);
                return;
            }
            f->m_Entry = e;
            if (IsOutputType(e->Type())) f->m_Flags |= kFieldOutput;
        } else {
            f->m_Entry = nullptr;
        }
        if (repeat != -1) {
            ModuleField* rf = repeat >= 0 ? module.FieldAt(size_t(repeat)) : nullptr;
            if (!rf) {
                ar.SetError(ArchiveError::BadIndex);
                return;
            }
            f->m_RepeatField = rf;
            ++rf->m_Users;
        }
        // Linking keeps the source's fan-out and its owner's use count.
        if (src) f->LinkSource(src);
    }
}

}  // namespace morvelin

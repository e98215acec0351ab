// Upgrading what older programs hold as they are read: a head of an older
// operator becomes the database's head.

#include "core/nodrel/head_upgrade.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/dbase/ndr_dbase.h"
#include "core/program/clamp16.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"

namespace morvelin {

int ResolveConnections(NdrFile& program, bool report) {
    const int count = program.LinkTextConnections(report);
    UpgradeHead(program);
    return count;
}

void UpgradeHead(NdrFile& program) {
    program.FindHeadTail();
    Module* H = program.m_Head;
    if (!H) return;
    const std::string D = program.database().HeadOperatorName();
    if (EqualsIgnoreCase(H->TypeName(), D)) return;
    std::unique_ptr<Module> made = NewModule(D, InstanceName(*H).c_str(), program.database());
    if (!made) return;
    Module* N = made.get();

    // Old programs list "right" anywhere; the new head wants it after "left".
    if (EqualsIgnoreCase(H->TypeName(), kHeadOperator)) {
        ModuleField* left = FindFieldByAttribute("left", AttributeCode::NAME, *H);
        ModuleField* right = FindFieldByAttribute("right", AttributeCode::NAME, *H);
        if (left && right)
            if (std::unique_ptr<ModuleField> r = H->TakeField(right)) H->InsertFieldAfter(left, r);
    }

    // The first entry of each of N's repeated groups: each repetition
    // holds it once.
    std::unordered_map<const ModuleField*, const OperatorEntry*> firstEntry;
    for (const ModuleField* f : N->fields())
        if (f->m_RepeatField) firstEntry.try_emplace(f->m_RepeatField, f->m_Entry);

    std::unordered_set<const ModuleField*> moved;
    ModuleField* lastRF = nullptr;
    int lastIndex = 0;
    const std::vector<ModuleField*> hfields = H->fields();
    for (ModuleField* p : hfields) {
        const FieldType t = p->Type();
        if (!(IsOutputType(t) || t == FieldType::ED_SIGNAL || t == FieldType::ED_USEROBJ)) continue;
        const bool pNull = IsNullName(FieldAttribute(*p, AttributeCode::NAME));
        int found = -1;
        for (size_t k = 0; k < N->FieldCount(); ++k) {
            const ModuleField* o = N->FieldAt(k);
            if (!moved.count(o) && o->Type() == t &&
                IsNullName(FieldAttribute(*o, AttributeCode::NAME)) == pNull) {
                found = int(k);
                break;
            }
        }
        if (found >= 0) {
            const ModuleField* o = N->FieldAt(size_t(found));
            p->m_Entry = o->m_Entry;
            p->m_RepeatField = o->m_RepeatField;
            p->m_RepeatIndex = o->m_RepeatIndex;
            // p moves from H into o's place; o ends here.
            std::unique_ptr<ModuleField> replaced =
                N->ReplaceFieldAt(size_t(found), H->TakeField(p));
            replaced.reset();
            moved.insert(p);
            if (ModuleField* rf = p->m_RepeatField) {
                if (rf != lastRF) {
                    lastRF = rf;
                    lastIndex = 1;
                    rf->m_Users = 1;
                } else {
                    ++lastIndex;
                    ++rf->m_Users;
                }
                p->m_RepeatIndex = int16_t(lastIndex);
            }
        } else if (t == FieldType::ED_USEROBJ && N->FieldCount() > 0 && lastRF) {
            // An extra field is written as one more value, which reads back
            // only as one more repetition of a group of that one field
            // ending the list; any other extra field stays behind and the
            // inputs it feeds are disconnected below.
            const ModuleField* last = N->FieldAt(N->FieldCount() - 1);
            const auto first = firstEntry.find(lastRF);
            if (last->m_RepeatField == lastRF && first != firstEntry.end() &&
                first->second == last->m_Entry && last->Type() == t) {
                p->m_Entry = last->m_Entry;
                N->AppendField(H->TakeField(p));
                moved.insert(p);
                p->m_RepeatField = lastRF;
                ++lastRF->m_Users;
                p->m_RepeatIndex = int16_t(++lastIndex);
            }
        }
        if (lastRF) lastRF->ChangeText(std::to_string(lastIndex));
    }

    // The new head keeps its own repetitions beyond those the old head
    // filled, so each count is set to the repetitions present, or the head
    // would be written with a count that does not match its fields and
    // would not read back. Each repetition holds the group's first entry
    // once; the repeat indices follow the repetitions in list order.
    {
        std::unordered_map<ModuleField*, std::pair<const OperatorEntry*, int>> groups;
        for (ModuleField* f : N->fields()) {
            ModuleField* rf = f->m_RepeatField;
            if (!rf) continue;
            auto [it, added] = groups.try_emplace(rf, f->m_Entry, 0);
            if (added) rf->m_Users = 0;
            if (it->second.first == f->m_Entry) ++it->second.second;
            ++rf->m_Users;
            f->m_RepeatIndex = int16_t(std::max(1, it->second.second));
        }
        for (auto& [rf, g] : groups)
            if (rf->value() != std::to_string(g.second)) rf->ChangeText(std::to_string(g.second));
    }

    const std::string title = program.Title();
    ModuleField* oldTag = FindFieldByAttribute(kTagField, AttributeCode::NAME, *H);
    const std::string tag = oldTag ? oldTag->value() : std::string();
    const int pos = std::max(0, program.IndexOf(H));
    std::unique_ptr<Module> old = program.Take(H);
    program.InsertAt(size_t(pos), std::move(made));
    program.FindHeadTail();
    program.SetTitle(title);
    // The tag is the program's too; it is not among the moved fields.
    if (oldTag) SetFieldByName(kTagField, tag, AttributeCode::NAME, *N);

    // The fields left behind in H (the moved ones have left its list):
    // its list is emptied, the inputs they feed are disconnected, then
    // they die.
    std::vector<std::unique_ptr<ModuleField>> leftBehind = H->ReleaseFields();
    program.DisconnectFrom(H, false);
    // An input fed by a null output that found no place in N is not
    // disconnected above; it loses that source when the field dies here,
    // before H's uses are counted on N (they are then the uses of the
    // moved fields only), and is completed like any empty input.
    leftBehind.clear();
    N->m_UseCount = SaturatingAdd16(N->m_UseCount, H->m_UseCount);
    old.reset();
    program.DisconnectFrom(nullptr, false);
}

}  // namespace morvelin

/*
 * Compares two programs and reports how the second differs from the first, as entries that can be
 * printed as lines or JSON, or in part applied to the first program. Both programs are flattened
 * into item lists, and items are paired by name and then by their connections. The pairs are
 * compared, what is left over is reported as added or removed, and the entries are sorted into the
 * first program's order. Module names from the second program are translated through the pairs, so
 * pairing has to be finished before anything is compared.
 */
#include "core/diff/program_diff.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "core/nodrel/field_text.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/module_field.h"
#include "core/program/ndr_file.h"
#include "core/supermod/smodule.h"

namespace morvelin {

namespace {

// Folds ASCII letters only and does not depend on the locale; other bytes stay as they are. Names
// that differ only in ASCII case therefore count as the same name.
std::string Folded(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// A module of one program, flattened: top-level modules and the modules
// inside SuperModules, in the order the plain form writes them.
struct Item {
    Module* module = nullptr;
    std::string name;    // instance name as written
    std::string folded;  // its matching key
    bool comment = false;
    int order = 0;
    int match = -1;  // index of the counterpart in the other side's items
};

// One program's items together with the way back from a module to its item. An item's order is
// also its index in items, and match holds such an index into the other side's list.
struct Side {
    NdrFile* program = nullptr;
    std::vector<Item> items;
    std::unordered_map<const Module*, int> index;
};

// Appends to side.items depth first: a SuperModule gets its own item, followed directly by the
// items of its inner modules. side.program has to be set before the call, because the head and
// tail are recognized through it.
void Flatten(Side& side, const ModuleList& list) {
    for (const auto& slot : list.modules()) {
        Module* m = slot.get();
        Item item;
        item.module = m;
        item.comment = m->IsComment() && !m->IsSuperModule();
        item.name = item.comment ? std::string() : InstanceName(*m);
        // Head and tail get fixed keys, so they pair with their counterparts whatever they are
        // called. The leading \x01 also marks them for MatchRenamed, which leaves them out.
        if (m == side.program->m_Head)
            item.folded = "\x01head";
        else if (m == side.program->m_Tail)
            item.folded = "\x01tail";
        else
            item.folded = Folded(item.name);
        item.order = int(side.items.size());
        side.index[m] = item.order;
        side.items.push_back(std::move(item));
        if (m->IsSuperModule()) Flatten(side, static_cast<const SModule&>(*m).inner());
    }
}

std::string CommentText(const Module& m) { return m.FieldCount() ? m.FieldAt(0)->value() : ""; }

// The fields of a module that a difference can speak of, keyed by name,
// repeat index and occurrence, in the module's order.
struct FieldKey {
    std::string label;  // "name" or "name[2]"
    std::string key;
};

std::vector<std::pair<FieldKey, ModuleField*>> KeyedFields(const Module& m) {
    std::vector<std::pair<FieldKey, ModuleField*>> out;
    std::map<std::string, int> seen;
    for (ModuleField* f : m.fields()) {
        if (f->owner() != &m) continue;  // a SuperModule lists its inner modules' fields
        if (f->m_Flags & kFieldRepeatCount) continue;
        if (f->IsOutput()) continue;  // connections are spoken of at the inputs
        const std::string name = FieldAttribute(*f, AttributeCode::NAME);
        if (name == kInstanceNameField) continue;
        // A repeated field's name carries its repetition ("in3").
        const std::string key = name + "[" + std::to_string(f->m_RepeatIndex) + "]";
        // Fields that share a name and repeat index are told apart by occurrence: two fields "x"
        // with index 0 become "x[0]" and "x[0]#1". They are thus compared first with first and
        // second with second.
        const int n = seen[key]++;
        FieldKey k{name, key + (n ? "#" + std::to_string(n) : std::string())};
        out.emplace_back(std::move(k), f);
    }
    return out;
}

class Differ {
public:
    Differ(NdrFile& a, NdrFile& b, const DiffOptions& options) : m_Options(options) {
        // The program pointers come before the Flatten calls, which read m_Head and m_Tail through
        // them.
        m_A.program = &a;
        m_B.program = &b;
        Flatten(m_A, a);
        Flatten(m_B, b);
    }

    // The order of the steps matters. Names pair the certain cases, MatchRenamed works on what
    // they leave, and the two reporting steps rely on the final match values. Entries are then
    // sorted by place in the first program and, within one place, by sub.
    std::vector<DiffEntry> Run() {
        MatchByName();
        MatchRenamed();
        CompareMatched();
        ReportUnmatched();
        std::stable_sort(m_Out.begin(), m_Out.end(), [](const Keyed& x, const Keyed& y) {
            return x.order != y.order ? x.order < y.order : x.sub < y.sub;
        });
        std::vector<DiffEntry> result;
        result.reserve(m_Out.size());
        for (auto& k : m_Out) result.push_back(std::move(k.entry));
        return result;
    }

private:
    struct Keyed {
        double order;
        int sub;
        DiffEntry entry;
    };

    void MatchByName() {
        std::unordered_map<std::string, int> byName;
        // emplace keeps the first of several items with the same folded name, so later duplicates
        // in the second program are not found by name.
        for (const Item& it : m_B.items)
            if (!it.comment && !it.folded.empty()) byName.emplace(it.folded, it.order);
        for (Item& it : m_A.items) {
            if (it.comment || it.folded.empty()) continue;
            auto found = byName.find(it.folded);
            // The counterpart may already be taken by an earlier item of the same name. The later
            // one stays unmatched here and is left to MatchRenamed.
            if (found == byName.end() || m_B.items[size_t(found->second)].match >= 0) continue;
            it.match = found->second;
            m_B.items[size_t(found->second)].match = it.order;
        }
    }

    // The name a module of the second program has in the first one's terms.
    std::string NameInA(const Module* owner) const {
        // A matched module goes by its counterpart's name in the first program, an unmatched one
        // by its own. A module outside the flattened list also gives its own name, and a null
        // owner gives an empty string.
        auto at = m_B.index.find(owner);
        if (at == m_B.index.end()) return owner ? InstanceName(*owner) : std::string();
        const Item& it = m_B.items[size_t(at->second)];
        return it.match >= 0 ? m_A.items[size_t(it.match)].name : it.name;
    }
    static std::string NameOf(const Module* owner) {
        return owner ? InstanceName(*owner) : std::string();
    }

    // A connection in a form both sides share: the feeding module's name
    // in the first program's terms, a hyphen and the output's tag.
    std::string Reference(const ModuleField& f, bool second) const {
        // If "Osc" in the second program is paired with "Main" in the first, a field fed by its
        // output tagged "out" reads "main-out" on both sides. An unconnected field gives an empty
        // string.
        const ModuleField* src = f.source();
        if (!src) return std::string();
        const std::string owner = second ? NameInA(src->owner()) : NameOf(src->owner());
        return Folded(owner) + "-" + FieldAttribute(*src, AttributeCode::CONNECT_TAG);
    }

    // Connections of a module, for matching a renamed one: its inputs'
    // sources and the inputs its outputs feed.
    std::vector<std::string> Signature(const Item& it, bool second) const {
        // Inputs are written as "<name=source" and outputs as ">tag=user.field", so the two
        // directions cannot be confused. The texts use the pairs found so far, so the signature of
        // an item in the second program can change from one pass to the next.
        std::vector<std::string> sig;
        for (const ModuleField* f : it.module->fields()) {
            if (f->owner() != it.module) continue;
            if (f->IsInput() && f->source()) {
                const Module* o = f->source()->owner();
                // What the head feeds does not count as evidence that two modules are the same.
                if (o == (second ? m_B.program : m_A.program)->m_Head) continue;
                sig.push_back("<" + FieldAttribute(*f, AttributeCode::NAME) + "=" +
                              Reference(*f, second));
            }
            if (f->IsOutput())
                for (const ModuleField* d : f->dependents()) {
                    const std::string user = second ? NameInA(d->owner()) : NameOf(d->owner());
                    sig.push_back(">" + FieldAttribute(*f, AttributeCode::CONNECT_TAG) + "=" +
                                  Folded(user) + "." + FieldAttribute(*d, AttributeCode::NAME));
                }
        }
        // Shared walks two signatures side by side and needs both in sorted order.
        std::sort(sig.begin(), sig.end());
        return sig;
    }

    // Counts the common entries of two sorted lists, repeated ones as often as both sides have
    // them: {a, a, b} and {a, b, b} share 2.
    static int Shared(const std::vector<std::string>& x, const std::vector<std::string>& y) {
        int n = 0;
        size_t i = 0, j = 0;
        while (i < x.size() && j < y.size()) {
            if (x[i] == y[j]) {
                ++n;
                ++i;
                ++j;
            } else if (x[i] < y[j]) {
                ++i;
            } else {
                ++j;
            }
        }
        return n;
    }

    // Counts the fields that have the same key and equal text and are unconnected on both sides.
    // Connected fields are left out, since the signatures already cover them.
    static int SharedValues(const Module& a, const Module& b) {
        const auto fa = KeyedFields(a), fb = KeyedFields(b);
        std::map<std::string, std::string> values;
        for (const auto& [k, f] : fa)
            if (!f->source()) values[k.key] = f->value();
        int n = 0;
        for (const auto& [k, f] : fb) {
            auto v = values.find(k.key);
            n += !f->source() && v != values.end() && v->second == f->value();
        }
        return n;
    }

    // Left-over modules of the same operator: the pair whose connections
    // agree most is the same module renamed. Passes repeat while they find
    // pairs, since each found pair makes more connections comparable.
    void MatchRenamed() {
        // A further pass runs only after one that found a pair, and a paired item is not
        // considered again, so the loop ends.
        for (bool found = true; found;) {
            found = false;
            for (Item& a : m_A.items) {
                if (a.match >= 0 || a.comment || a.folded.empty() || a.folded[0] == '\x01')
                    continue;
                const auto sa = Signature(a, false);
                const std::string type = a.module->TypeName();
                int best = -1, bestScore = 0;
                for (const Item& b : m_B.items) {
                    if (b.match >= 0 || b.comment || b.folded.empty() || b.folded[0] == '\x01')
                        continue;
                    if (b.module->TypeName() != type) continue;
                    const auto sb = Signature(b, true);
                    const int shared = Shared(sa, sb);
                    // Connections decide; values only break ties between
                    // modules that agree in every connection.
                    if (shared == 0 || shared * 2 < int(std::max(sa.size(), sb.size()))) continue;
                    // One shared connection weighs as much as 1000 equal values: 3 connections
                    // with 12 values score 3012 and beat 2 connections with 40 values at 2040.
                    const int score = shared * 1000 + SharedValues(*a.module, *b.module);
                    // The strict comparison lets the earliest candidate win when scores are equal.
                    if (score > bestScore) {
                        best = b.order;
                        bestScore = score;
                    }
                }
                if (best >= 0) {
                    // Both sides are linked at once, so the signatures built for the next items
                    // already use this pair.
                    a.match = best;
                    m_B.items[size_t(best)].match = a.order;
                    m_Renamed.push_back(a.order);
                    found = true;
                }
            }
        }
    }

    void Add(double order, int sub, DiffEntry entry) {
        m_Out.push_back(Keyed{order, sub, std::move(entry)});
    }

    // Describes the entry from the first program's side: name and operator are those of `a`, even
    // when the module was renamed. Without `b` the second module is null.
    DiffEntry Base(DiffKind kind, const Item& a, const Item* b) const {
        DiffEntry e;
        e.kind = kind;
        e.module = a.name;
        e.operatorName = a.module->TypeName();
        e.first = a.module;
        e.second = b ? b->module : nullptr;
        return e;
    }

    // What an input or value field shows, as the plain form writes it.
    static std::string Shown(const ModuleField& f) {
        // This text is for display only. Whether two fields differ is decided on Reference or on
        // the raw value, not on what is returned here.
        if (f.source()) return SourceReference(f, false, false);
        return QuoteFieldText(f.value());
    }

    // Writes the entries for each pair. The counter sub rises with each entry, so the sort keeps a
    // module's rename first, then its operator or field differences, then its position.
    void CompareMatched() {
        for (const Item& a : m_A.items) {
            if (a.match < 0) continue;
            const Item& b = m_B.items[size_t(a.match)];
            const double order = a.order;
            int sub = 0;
            // Only pairs made by MatchRenamed are reported as renamed. A pair made by name may
            // differ in ASCII case without an entry.
            if (std::find(m_Renamed.begin(), m_Renamed.end(), a.order) != m_Renamed.end()) {
                DiffEntry e = Base(DiffKind::kRenamed, a, &b);
                e.newModule = b.name;
                Add(order, sub++, std::move(e));
            }
            if (a.module->IsSuperModule() != b.module->IsSuperModule() ||
                a.module->TypeName() != b.module->TypeName()) {
                DiffEntry e = Base(DiffKind::kOperator, a, &b);
                e.oldText = a.module->TypeName();
                e.newText = b.module->TypeName();
                Add(order, sub++, std::move(e));
                continue;  // fields of another operator do not compare
            }
            // Only the membership of a SuperModule is compared here. Its inner modules have items
            // of their own in the flattened list and are compared there, so their fields would
            // otherwise be reported twice.
            if (a.module->IsSuperModule()) {
                CompareStructure(a, b, order, sub);
                continue;
            }
            CompareFields(a, b, order, sub);
            // Places are compared only when the option asks for it and the first program's module
            // is its own m_Parent.
            if (m_Options.positions && a.module->m_Parent == a.module &&
                (a.module->m_Box.left != b.module->m_Box.left ||
                 a.module->m_Box.top != b.module->m_Box.top)) {
                DiffEntry e = Base(DiffKind::kPosition, a, &b);
                e.oldText = Place(*a.module);
                e.newText = Place(*b.module);
                Add(order, sub++, std::move(e));
            }
        }
    }

    static std::string Place(const Module& m) {
        return std::to_string(m.m_Box.left) + "," + std::to_string(m.m_Box.top);
    }

    // Goes through the first program's fields in their order and then adds those that only the
    // second has. If the first has in1 and in2 and the second in1 to in3, in3 comes last, with no
    // first field.
    void CompareFields(const Item& a, const Item& b, double order, int& sub) {
        const auto fa = KeyedFields(*a.module), fb = KeyedFields(*b.module);
        std::map<std::string, ModuleField*> inB;
        for (const auto& [k, f] : fb) inB[k.key] = f;
        std::map<std::string, bool> taken;
        for (const auto& [k, f] : fa) {
            auto other = inB.find(k.key);
            ModuleField* g = other == inB.end() ? nullptr : other->second;
            if (g) taken[k.key] = true;
            AddFieldDifference(a, b, k.label, f, g, order, sub);
        }
        for (const auto& [k, g] : fb)
            if (!taken.count(k.key)) AddFieldDifference(a, b, k.label, nullptr, g, order, sub);
    }

    // Either field may be null, but not both. One pair can yield two entries, one for its value or
    // connection and one for its visibility, which is why sub is passed by reference and advanced
    // here.
    void AddFieldDifference(const Item& a, const Item& b, const std::string& label, ModuleField* f,
                            ModuleField* g, double order, int& sub) {
        auto entry = [&](DiffKind kind) {
            DiffEntry e = Base(kind, a, &b);
            e.field = label;
            e.firstField = f;
            e.secondField = g;
            return e;
        };
        // The null field pointer is what marks the missing side later: FormatDiffLine prints
        // "(none)" for it, FormatDiffJson writes null, and CanTakeDifference refuses the entry.
        if (!f || !g) {
            // A repeated group grew or shrank.
            DiffEntry e = entry(DiffKind::kValue);
            e.oldText = f ? Shown(*f) : std::string();
            e.newText = g ? Shown(*g) : std::string();
            Add(order, sub++, std::move(e));
            return;
        }
        const bool connected = f->source() || g->source();
        if (connected) {
            // A connection on one side only is always a difference. With two connections the
            // references are compared in the first program's names, so renaming the feeding module
            // does not report each field it feeds.
            if (!f->source() || !g->source() || Reference(*f, false) != Reference(*g, true)) {
                DiffEntry e = entry(f->IsInput() ? DiffKind::kConnection : DiffKind::kValue);
                e.oldText = Shown(*f);
                e.newText = Shown(*g);
                // The source is recorded under its name in the first program, because
                // TakeDifference looks it up there. When the second field is unconnected, these
                // two members are not set.
                if (const ModuleField* src = g->source()) {
                    e.sourceModule = NameInA(src->owner());
                    e.sourceTag = FieldAttribute(*src, AttributeCode::CONNECT_TAG);
                }
                Add(order, sub++, std::move(e));
            }
        } else if (f->value() != g->value()) {
            DiffEntry e = entry(DiffKind::kValue);
            e.oldText = Shown(*f);
            e.newText = Shown(*g);
            Add(order, sub++, std::move(e));
        }
        // Checked independently of the value, so a field with equal content can still give an
        // entry. Both fields exist here, since a missing one has returned above.
        if (m_Options.visibility && f->m_Level != g->m_Level) {
            DiffEntry e = entry(DiffKind::kVisibility);
            e.oldText = std::to_string(f->m_Level);
            e.newText = std::to_string(g->m_Level);
            Add(order, sub++, std::move(e));
        }
    }

    // Lists direct members only; a nested SuperModule appears by its name and not by its contents.
    // For the second program the names are translated, so a renamed member does not look like a
    // change of structure.
    std::string Members(const SModule& s, bool second) const {
        std::string out;
        for (const auto& slot : s.inner().modules()) {
            if (slot->IsComment() && !slot->IsSuperModule()) continue;
            if (!out.empty()) out += ", ";
            out += second ? NameInA(slot.get()) : InstanceName(*slot);
        }
        return out;
    }

    void CompareStructure(const Item& a, const Item& b, double order, int& sub) {
        const std::string ma = Members(static_cast<const SModule&>(*a.module), false);
        const std::string mb = Members(static_cast<const SModule&>(*b.module), true);
        // The comparison is on the joined text, so order counts: "a, b" and "b, a" are reported as
        // different.
        if (Folded(ma) == Folded(mb)) return;
        DiffEntry e = Base(DiffKind::kStructure, a, &b);
        e.oldText = ma;
        e.newText = mb;
        Add(order, sub++, std::move(e));
    }

    // The place of an item of the second program in the first one's order:
    // just before the nearest matched module after it (so what replaced a
    // removed line follows it), or after the last one.
    double OrderOfSecond(int bOrder) const {
        // With p, q, r in the first program and p, x, r in the second, x gets 2 - 0.5 = 1.5. That
        // puts it after the removed q at 1 and before r at 2.
        for (size_t i = size_t(bOrder) + 1; i < m_B.items.size(); ++i)
            if (m_B.items[i].match >= 0) return m_B.items[i].match - 0.5;
        return double(m_A.items.size()) - 0.5;
    }

    // Reports comments by text and other items by their match. A comment that only moved gives no
    // entry, while two equal comments against one give a single removal.
    void ReportUnmatched() {
        // Comment lines: each comment of one side consumes an equal one of
        // the other; the rest came or went.
        std::multimap<std::string, int> commentsB;
        for (const Item& it : m_B.items)
            if (it.comment) commentsB.emplace(CommentText(*it.module), it.order);
        std::vector<bool> commentUsed(m_B.items.size(), false);
        for (const Item& a : m_A.items) {
            if (a.comment) {
                auto found = commentsB.find(CommentText(*a.module));
                if (found != commentsB.end()) {
                    commentUsed[size_t(found->second)] = true;
                    // An erased comment cannot answer for a second equal one, and commentUsed
                    // keeps it from being reported as added below.
                    commentsB.erase(found);
                    continue;
                }
                DiffEntry e = Base(DiffKind::kComment, a, nullptr);
                e.oldText = CommentText(*a.module);
                Add(a.order, 0, std::move(e));
                continue;
            }
            if (a.match >= 0) continue;
            DiffEntry e = Base(DiffKind::kRemoved, a, nullptr);
            Add(a.order, 0, std::move(e));
        }
        for (const Item& b : m_B.items) {
            if (b.comment ? commentUsed[size_t(b.order)] : b.match >= 0) continue;
            // No first module is set for what only the second program has. FormatDiffLine tells an
            // added comment from a removed one by that.
            DiffEntry e;
            e.kind = b.comment ? DiffKind::kComment : DiffKind::kAdded;
            e.module = b.name;
            e.operatorName = b.comment ? std::string() : b.module->TypeName();
            e.second = b.module;
            if (b.comment) e.newText = CommentText(*b.module);
            // Several additions can share one half place; using the second program's order as sub
            // keeps them in sequence. Half places never coincide with the whole numbers of the
            // first program's items.
            Add(OrderOfSecond(b.order), b.order, std::move(e));
        }
    }

    DiffOptions m_Options;
    Side m_A, m_B;
    std::vector<int> m_Renamed;
    std::vector<Keyed> m_Out;
};

std::string Quoted(const std::string& text, bool json) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += json ? "\\u00" : "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

}  // namespace

// Both output forms use these words, so changing one alters the text lines and the JSON alike.
// kStructure is written as "supermodule".
const char* DiffKindName(DiffKind kind) {
    switch (kind) {
    case DiffKind::kAdded: return "added";
    case DiffKind::kRemoved: return "removed";
    case DiffKind::kRenamed: return "renamed";
    case DiffKind::kOperator: return "operator";
    case DiffKind::kValue: return "value";
    case DiffKind::kConnection: return "connection";
    case DiffKind::kComment: return "comment";
    case DiffKind::kStructure: return "supermodule";
    case DiffKind::kPosition: return "position";
    case DiffKind::kVisibility: return "visibility";
    }
    return "?";
}

// The entries hold plain pointers to modules and fields of both programs, so they may be used only
// while those objects exist.
std::vector<DiffEntry> DiffPrograms(NdrFile& first, NdrFile& second, const DiffOptions& options) {
    return Differ(first, second, options).Run();
}

std::string FormatDiffLine(const DiffEntry& e) {
    const std::string kind = DiffKindName(e.kind);
    const std::string name = Quoted(e.module, false);
    // Separates a field that does not exist, shown as (none), from one whose text is empty, shown
    // as a pair of quotes.
    auto side = [&](const std::string& text, const ModuleField* f) {
        return (e.kind == DiffKind::kValue || e.kind == DiffKind::kConnection) && !f
                   ? std::string("(none)")
                   : Quoted(text, false);
    };
    switch (e.kind) {
    case DiffKind::kAdded:
    case DiffKind::kRemoved: return kind + " " + name + " (" + e.operatorName + ")";
    case DiffKind::kRenamed:
        return kind + " " + name + " -> " + Quoted(e.newModule, false) + " (" + e.operatorName +
               ")";
    case DiffKind::kComment:
        return kind + (e.first ? " removed " + Quoted(e.oldText, false)
                               : " added " + Quoted(e.newText, false));
    case DiffKind::kValue:
    case DiffKind::kConnection:
    case DiffKind::kVisibility:
        return kind + " " + name + " " + e.field + ": " + side(e.oldText, e.firstField) + " -> " +
               side(e.newText, e.secondField);
    case DiffKind::kOperator:
    case DiffKind::kStructure:
    case DiffKind::kPosition:
        return kind + " " + name + ": " + Quoted(e.oldText, false) + " -> " +
               Quoted(e.newText, false);
    }
    return kind;
}

// Writes one object per line inside an array; no entries give "[]". Members that do not apply to a
// kind are left out, such as the module name of a comment.
std::string FormatDiffJson(const std::vector<DiffEntry>& entries) {
    std::string out = "[";
    bool firstEntry = true;
    for (const DiffEntry& e : entries) {
        out += firstEntry ? "\n  {" : ",\n  {";
        firstEntry = false;
        out += "\"kind\": " + Quoted(DiffKindName(e.kind), true);
        if (e.kind != DiffKind::kComment) out += ", \"module\": " + Quoted(e.module, true);
        if (!e.operatorName.empty()) out += ", \"operator\": " + Quoted(e.operatorName, true);
        if (e.kind == DiffKind::kRenamed) out += ", \"renamed_to\": " + Quoted(e.newModule, true);
        if (!e.field.empty()) out += ", \"field\": " + Quoted(e.field, true);
        const bool fieldKind = e.kind == DiffKind::kValue || e.kind == DiffKind::kConnection ||
                               e.kind == DiffKind::kVisibility;
        const bool hasOld = fieldKind ? e.firstField != nullptr
                                      : (e.kind == DiffKind::kComment
                                             ? e.first != nullptr
                                             : !e.oldText.empty() || e.kind >= DiffKind::kOperator);
        const bool hasNew = fieldKind ? e.secondField != nullptr
                                      : (e.kind == DiffKind::kComment
                                             ? e.second != nullptr
                                             : !e.newText.empty() || e.kind >= DiffKind::kOperator);
        // Relies on the order in which DiffKind is declared: kinds before kOperator get no old or
        // new text. Among the others, null appears only for a missing field or a missing comment
        // side; otherwise an empty text is written as an empty string.
        if (e.kind >= DiffKind::kOperator) {
            out += ", \"old\": " + (hasOld ? Quoted(e.oldText, true) : std::string("null"));
            out += ", \"new\": " + (hasNew ? Quoted(e.newText, true) : std::string("null"));
        }
        out += "}";
    }
    out += entries.empty() ? "]\n" : "\n]\n";
    return out;
}

bool CanTakeDifference(const DiffEntry& e) {
    switch (e.kind) {
    case DiffKind::kValue:
    case DiffKind::kConnection: return e.firstField && e.secondField;
    default: return false;
    }
}

// Makes the first program's field like the second's. It returns false before changing anything if
// the kind cannot be taken or the source is not found in the first program.
bool TakeDifference(NdrFile& first, const DiffEntry& e) {
    if (!CanTakeDifference(e)) return false;
    ModuleField& f = *e.firstField;
    const ModuleField& g = *e.secondField;
    if (!g.source()) {
        // The second field is unconnected here. A connected first field has to lose its source as
        // it gets the text, while an unconnected one only needs the new text.
        if (f.source())
            ChangeSource(f, nullptr, g.value().c_str());
        else
            ChangeText(f, g.value());
        return true;
    }
    Module* feeding = first.FindModule(e.sourceModule);
    // The head is also tried by its name, ignoring ASCII case, when FindModule gives nothing. A
    // source module that only the second program has usually ends in the false below.
    if (!feeding && first.m_Head && Folded(InstanceName(*first.m_Head)) == Folded(e.sourceModule))
        feeding = first.m_Head;
    if (!feeding) return false;
    ModuleField* target = FindFieldByAttribute(e.sourceTag, AttributeCode::CONNECT_TAG, *feeding);
    // The tag has to lead to an output of the feeding module; otherwise the existing connection
    // stays as it is.
    if (!target || !target->IsOutput()) return false;
    ChangeSource(f, target, nullptr);
    return true;
}

}  // namespace morvelin

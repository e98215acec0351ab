// The module help window's content.
#include "core/edit/module_help.h"

#include "core/dbase/ndr_dbase.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/supermod/smodule.h"

namespace morvelin {

namespace {

// Fills a ModuleHelp with a title, a class, a description and one row per field, along two paths.
// An operator's rows come from its database entries through HelpOf, which also takes a module,
// when there is one, to evaluate limits; a SuperModule's rows come from its own live fields. Both
// paths reset the result before filling it, so a reused ModuleHelp keeps no old rows.
std::string TypeText(FieldType t) {
    const char* k = FieldTypeKeyword(t);
    return k ? k : "";
}

// One empty side still shows the dots: "" and "10" give " .. 10". Only two empty sides give "",
// which LimitsText takes as no limits at all.
std::string Limits(const std::string& lo, const std::string& hi) {
    if (lo.empty() && hi.empty()) return {};
    return lo + " .. " + hi;
}

// A limit as the editor checks it now: evaluated for the module's field
// when there is one, otherwise only an expression of constants (which
// needs no field); "" when it cannot be known without a module.
std::string LimitNow(const OperatorEntry& e, AttributeCode code, const ModuleField* field) {
    if (field) return FieldAttributeValue(*field, code);
    const std::string text = e.FieldText(code);
    // This test must come before the one for '=', because an expression such as "=@n" has both
    // signs and must not be evaluated without a field.
    if (text.empty() || text.find('@') != std::string::npos) return std::string();
    if (text[0] == '=') return EvaluateExpression(text.substr(1), nullptr);
    return text;
}

// The written limits, and beside them the numbers they give now when
// those read otherwise ("@lo .. @hi (now 0 .. 10)").
std::string LimitsText(const OperatorEntry& e, const ModuleField* field) {
    const std::string written =
        Limits(e.FieldText(AttributeCode::MINIMUM), e.FieldText(AttributeCode::MAXIMUM));
    if (written.empty()) return written;
    // For "@lo .. 10" without a module, lo comes back empty although its written text is not; the
    // check below then returns the written form, not a misleading " .. 10".
    const std::string lo = LimitNow(e, AttributeCode::MINIMUM, field);
    const std::string hi = LimitNow(e, AttributeCode::MAXIMUM, field);
    // Only when every written side is known now.
    if (lo.empty() != e.FieldText(AttributeCode::MINIMUM).empty() ||
        hi.empty() != e.FieldText(AttributeCode::MAXIMUM).empty())
        return written;
    const std::string now = Limits(lo, hi);
    // Texts are compared, not numbers, so an equal limit that is spelled differently still gets
    // the "now" part.
    if (now == written) return written;
    return written + " (now " + now + ")";
}

const ModuleField* FieldOfEntry(const Module* module, const OperatorEntry* entry) {
    if (!module) return nullptr;
    // Matches by the address of the entry, not by name; if several fields share an entry, the
    // first in the module's list supplies the limits.
    for (const ModuleField* f : module->fields())
        if (f->m_Entry == entry) return f;
    return nullptr;
}

// Declared ahead because OperatorHelp calls it before its body appears.
bool HelpOf(const OperatorDesc* op, const Module* module, ModuleHelp& help);

}  // namespace

bool OperatorHelp(const OperatorDesc* op, ModuleHelp& help) { return HelpOf(op, nullptr, help); }

namespace {

bool HelpOf(const OperatorDesc* op, const Module* module, ModuleHelp& help) {
    help = ModuleHelp{};
    if (!op) return false;
    help.title = op->Name();
    help.className = op->OperatorClass();
    help.description = op->AttributeText(FieldType::OPERATOR, AttributeCode::DESCRIPTION);
    // Works as a stack: MULTIPLE pushes a label, MULTIPLEEND pops it, and a row takes the
    // innermost one.
    std::vector<std::string> groups;  // open repeated groups
    for (const auto& e : op->Entries()) {
        const FieldType t = e->Type();
        if (t == FieldType::OPERATOR || t == FieldType::OPERATOREND) continue;
        if (t == FieldType::MULTIPLE) {
            std::string g = e->FieldText(AttributeCode::NAME);
            const std::string count = e->FieldText(AttributeCode::ACTION_SPECIFIER);
            // A group "chan" with count "@n" is labelled "chan (count n)"; without a name the
            // label is "(count n)".
            if (!count.empty())
                g += (g.empty() ? "" : " ") + std::string("(count ") +
                     (count[0] == '@' ? count.substr(1) : count) + ")";
            // A group with neither name nor count is pushed too, so that its MULTIPLEEND does not
            // pop the label of the group around it.
            groups.push_back(g.empty() ? std::string("repeated") : g);
            continue;
        }
        if (t == FieldType::MULTIPLEEND) {
            if (!groups.empty()) groups.pop_back();
            continue;
        }
        HelpFieldRow r;
        r.name = e->FieldText(AttributeCode::NAME);
        r.type = TypeText(t);
        r.limits = LimitsText(*e, FieldOfEntry(module, e.get()));
        r.defaultValue = e->FieldText(AttributeCode::DEFAULT);
        r.description = e->FieldText(AttributeCode::DESCRIPTION);
        if (!groups.empty()) r.group = groups.back();
        help.fields.push_back(std::move(r));
    }
    return true;
}

}  // namespace

bool ModuleHelpFor(const Module& module, ModuleHelp& help) {
    if (module.IsSuperModule()) {
        // The cast relies on the IsSuperModule test just above.
        const auto& s = static_cast<const SModule&>(module);
        help = ModuleHelp{};
        help.title = s.TypeName();
        help.className = "SuperModule";
        help.description = s.m_Description;
        for (const ModuleField* f : s.fields()) {
            if (IsFieldHidden(*f) || !(f->IsInput() || f->IsOutput())) continue;
            HelpFieldRow r;
            r.name = FieldAttribute(*f, AttributeCode::NAME);
            r.type = TypeText(f->Type());
            // These limits are evaluated directly, so no written form or "now" part appears here.
            r.limits = Limits(FieldAttributeValue(*f, AttributeCode::MINIMUM),
                              FieldAttributeValue(*f, AttributeCode::MAXIMUM));
            r.description = FieldAttribute(*f, AttributeCode::DESCRIPTION);
            // For a SuperModule the group column names the module that owns the connector, not a
            // repeated group.
            if (const Module* o = f->owner()) r.group = InstanceName(*o);
            help.fields.push_back(std::move(r));
        }
        return true;
    }
    // A module without an operator passes null here and gets false with an empty help.
    return HelpOf(module.m_Operator, &module, help);
}

}  // namespace morvelin

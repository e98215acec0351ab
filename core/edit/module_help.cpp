// The module help window's content.
#include "core/edit/module_help.h"

#include "core/dbase/ndr_dbase.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/supermod/smodule.h"

namespace morvelin {

namespace {

std::string TypeText(FieldType t) {
    const char* k = FieldTypeKeyword(t);
    return k ? k : "";
}

std::string Limits(const std::string& lo, const std::string& hi) {
    if (lo.empty() && hi.empty()) return {};
    return lo + " .. " + hi;
}

}  // namespace

bool OperatorHelp(const OperatorDesc* op, ModuleHelp& help) {
    help = ModuleHelp{};
    if (!op) return false;
    help.title = op->Name();
    help.className = op->OperatorClass();
    help.description = op->AttributeText(FieldType::OPERATOR, AttributeCode::DESCRIPTION);
    std::vector<std::string> groups;  // open repeated groups
    for (const auto& e : op->Entries()) {
        const FieldType t = e->Type();
        if (t == FieldType::OPERATOR || t == FieldType::OPERATOREND) continue;
        if (t == FieldType::MULTIPLE) {
            std::string g = e->FieldText(AttributeCode::NAME);
            const std::string count = e->FieldText(AttributeCode::ACTION_SPECIFIER);
            if (!count.empty())
                g += (g.empty() ? "" : " ") + std::string("(count ") +
                     (count[0] == '@' ? count.substr(1) : count) + ")";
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
        r.limits =
            Limits(e->FieldText(AttributeCode::MINIMUM), e->FieldText(AttributeCode::MAXIMUM));
        r.defaultValue = e->FieldText(AttributeCode::DEFAULT);
        r.description = e->FieldText(AttributeCode::DESCRIPTION);
        if (!groups.empty()) r.group = groups.back();
        help.fields.push_back(std::move(r));
    }
    return true;
}

bool ModuleHelpFor(const Module& module, ModuleHelp& help) {
    if (module.IsSuperModule()) {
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
            r.limits = Limits(FieldAttributeValue(*f, AttributeCode::MINIMUM),
                              FieldAttributeValue(*f, AttributeCode::MAXIMUM));
            r.description = FieldAttribute(*f, AttributeCode::DESCRIPTION);
            if (const Module* o = f->owner()) r.group = InstanceName(*o);
            help.fields.push_back(std::move(r));
        }
        return true;
    }
    return OperatorHelp(module.m_Operator, help);
}

}  // namespace morvelin

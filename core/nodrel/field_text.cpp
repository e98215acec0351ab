// Field texts: file form, display form and connection references.
#include "core/nodrel/field_text.h"

#include "core/dbase/ndr_dbase.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/ui/ui.h"

namespace morvelin {

namespace {

// Pass-through chains longer than this are taken for a loop of nodes.
constexpr int kMaxNodeChain = 4096;

bool IsNodeModule(const Module* m) {
    return m && m->m_Operator && m->m_Operator->OperatorClass() == "NODE";
}

}  // namespace

std::string QuoteFieldText(const std::string& textIn) {
    if (textIn.empty()) return "\"\"";
    if (IsNumericLooking(textIn)) return textIn;
    // The plain form has no escape for a double quote inside a value: one
    // there would end the token early and shift every value after it. Such
    // quotes become single quotes; a text that only begins and / or ends
    // with one keeps those.
    std::string text = textIn == "\"" ? std::string("'") : textIn;
    if (text.size() > 2)
        for (size_t i = 1; i + 1 < text.size(); ++i)
            if (text[i] == '"') text[i] = '\'';
    std::string out;
    if (text.front() != '"') out += '"';
    out += text;
    if (text.back() != '"') out += '"';
    return out;
}

std::string SourceReference(const ModuleField& field, bool qualified, bool followNodes) {
    const ModuleField* src = field.source();
    if (!src) return std::string();
    if (followNodes) {
        for (int steps = 0; IsNodeModule(src->owner()); ++steps) {
            const ModuleField* in = FindFieldByAttribute("in", AttributeCode::NAME, *src->owner());
            if (!in) break;
            if (!in->source() || steps >= kMaxNodeChain) {
                if (field.Type() == FieldType::ED_CONTROL) return in->value();
                return kNullSourceText;
            }
            src = in->source();
        }
    }
    const Module* owner = src->owner();
    if (!owner) return std::string();
    const std::string name = qualified ? QualifiedName(*owner) : InstanceName(*owner);
    return name + "-" + FieldAttribute(*src, AttributeCode::CONNECT_TAG);
}

std::string FieldText(const ModuleField& field, const FieldTextOptions& options) {
    const FieldType type = field.Type();
    if (IsOutputType(type)) return FieldAttribute(field, AttributeCode::CONNECT_TAG);

    std::string text;
    bool reference = false;
    if (IsInputType(type)) {
        if (const ModuleField* src = field.source()) {
            // A source always belongs to a module of the program: one that
            // does not is a fault of whatever left the link behind.
            if (!src->owner()) assertionFailed("source->owner()", __LINE__, __FILE__);
            text = SourceReference(field, options.qualified, options.followNodes);
            reference = !text.empty();
        } else {
            // An input with neither source nor value is unconnected: its
            // text is "", which reads back as an unconnected input.
            text = field.value();
        }
    } else {
        text = field.value();
    }

    if (options.applyHook && field.owner()) {
        const Module* parent = field.owner()->m_Parent;
        if (parent) parent->TransformText(text);
    }

    if (options.quote) {
        // A reference is an instance name and a tag: quoted only when it
        // holds a character that would split it or start a comment.
        if (reference) {
            bool bare = true;
            for (unsigned char c : text)
                if (c <= 32 || c >= 128 || c == ';' || c == '"') bare = false;
            return bare ? text : QuoteFieldText(text);
        }
        return QuoteFieldText(text);
    }
    return text;
}

}  // namespace morvelin

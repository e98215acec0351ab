// The plain Nodrel form of a module: one line, the operator name followed
// by the file form of every field that is not an output, then the layout
// trailer. A comment line is a space and the comment.
#include <algorithm>

#include "core/dbase/ndr_dbase.h"
#include "core/nodrel/field_text.h"
#include "core/nodrel/group_form.h"
#include "core/nodrel/nodrel_reader.h"
#include "core/nodrel/nodrel_writer.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"

namespace morvelin {

std::string LayoutTrailer(const Module& module, bool withFields) {
    std::string t;
    const Rect16& b = module.m_Box;
    // A box with a width is placed. Its height follows from the layout and
    // is not written; it is not known at all after an extended read, and
    // the position must not be dropped for that.
    if (b.width() > 0)
        t = " ;=" + std::to_string(b.left) + "," + std::to_string(b.top) + "," +
            std::to_string(b.width()) + ",0";
    if (!withFields) return t;
    const uint8_t global = GlobalVisibilityLevel();
    bool first = true;
    const auto& fields = module.fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const ModuleField* f = fields[i];
        if (f->m_Level <= global || (f->m_Flags & kFieldAlwaysHidden)) continue;
        if (t.empty()) t = " ;=";
        t += first ? " f= " : ",";
        first = false;
        t += std::to_string(i) + ",1";
    }
    return t;
}

bool WritesText(const Module& module) {
    if (module.IsSuperModule()) {
        // A SuperModule writes when a module anywhere inside it does.
        std::vector<Module*> nested;
        const_cast<Module&>(module).CollectModules(nested);
        return std::any_of(nested.begin(), nested.end(), [&module](const Module* m) {
            return m != &module && !m->IsSuperModule() && WritesText(*m);
        });
    }
    // Pass-through nodes exist only inside the editor.
    return !(module.m_Operator && module.m_Operator->OperatorClass() == "NODE");
}

void WriteModuleText(const Module& module, std::string& out) {
    if (module.IsSuperModule()) {
        if (const auto write = TheGroupForm().writeText) write(module, out);
        return;
    }
    if (!WritesText(module)) return;
    const size_t begin = out.size();
    out += module.TypeName();
    for (const ModuleField* f : module.fields()) {
        if (f->m_Flags & kFieldOutput) continue;
        out += ' ';
        if (f->m_Flags & kFieldRepeatCount) continue;
        if (!f->m_Entry) {
            // A comment runs to the end of its line: it is written as it
            // is (quotes would become part of it when read back), on one
            // line.
            std::string c = FieldText(*f, FieldTextOptions{false, false, true, false});
            for (char& ch : c)
                if (ch == '\r' || ch == '\n') ch = ' ';
            // A comment that begins like a layout item or a group line
            // would read back as one; a space in front keeps it a comment.
            if (!c.empty() && (c[0] == '=' || c.rfind(kGroupPrefix + 1, 0) == 0)) c.insert(0, " ");
            out += ';';
            out += c;
            continue;
        }
        // A value that begins with ';' would be skipped as a comment when
        // read back, shifting every later value; a space in front keeps it
        // a value.
        std::string t = FieldText(*f, kFileForm);
        if (t.size() > 1 && t[0] == '"' && t[1] == ';') t.insert(1, " ");
        out += t;
    }
    // A comment runs to the end of its line, so a trailer there would
    // become part of the comment text when read back.
    if (!module.IsComment()) out += LayoutTrailer(module, true);
    // The text ends at a zero byte when it is read; a value taken from an
    // extended file may hold one.
    std::replace(out.begin() + long(begin), out.end(), '\0', ' ');
    out += "\r\n";
}

}  // namespace morvelin

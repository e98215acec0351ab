// A small module database written as description text, a token source
// over a string, and a printable snapshot of a program, shared by the
// model tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "core/dbase/ndr_dbase.h"
#include "core/nodrel/token_source.h"
#include "core/program/module.h"
#include "core/program/ndr_file.h"

namespace morvelin::testing {

// One description: entries separated by '|', lines inside an entry by ';'.
inline std::string Desc(const std::string& compact) {
    // Neither separator can be escaped, so a value may not hold '|' or ';'. "A:1;B:2|C:3" gives an
    // outer brace pair around two inner ones, the first with the lines A:1 and B:2, the second
    // with C:3. An empty entry between two bars still gives an empty pair, while a bar at the very
    // end adds nothing.
    std::string out = "{\n";
    std::stringstream entries(compact);
    std::string entry;
    while (std::getline(entries, entry, '|')) {
        out += "   {\n";
        std::stringstream lines(entry);
        std::string line;
        while (std::getline(lines, line, ';')) out += "   " + line + "\n";
        out += "   }\n";
    }
    return out + "}\n";
}

// Tests reach fields by index, so the order of entries matters. The OPERATOR entry is not a field:
// in FILT, opstart_name is 0, out 1, in 2, freq 3 and gain 4. HEAD has its outputs in another
// order than HEADM and an additional "aux", which the head conversion tests need. NOITER lacks its
// ACTION_SPECIFIER, UNBAL its MULTIPLEEND and NOEND its OPERATOREND on purpose.
inline const char* kTestDatabase[] = {
    "TYPE:OPERATOR;OPERATOR_NAME:HEADM|TYPE:ED_STRING;NAME:opstart_name|"
    "TYPE:ED_STRING;NAME:obj_desription|TYPE:ED_STRING;NAME:obj_tag|"
    "TYPE:SIGNAL;NAME:null;CONNECT_TAG:null|TYPE:CONTROL;NAME:zero;CONNECT_TAG:zero|"
    "TYPE:USEROBJ;NAME:nullobj;CONNECT_TAG:nullobj|"
    "TYPE:SIGNAL;NAME:left;CONNECT_TAG:left|TYPE:SIGNAL;NAME:right;CONNECT_TAG:right|"
    "TYPE:ED_SIGNAL;NAME:outl|TYPE:ED_SIGNAL;NAME:outr|TYPE:ED_USEROBJ;NAME:obj|"
    "TYPE:OPERATOREND;NAME:opend",
    "TYPE:OPERATOR;OPERATOR_NAME:HEAD|TYPE:ED_STRING;NAME:opstart_name|"
    "TYPE:ED_STRING;NAME:obj_desription|TYPE:ED_STRING;NAME:obj_tag|"
    "TYPE:SIGNAL;NAME:right;CONNECT_TAG:right|TYPE:SIGNAL;NAME:null;CONNECT_TAG:null|"
    "TYPE:SIGNAL;NAME:left;CONNECT_TAG:left|TYPE:SIGNAL;NAME:aux;CONNECT_TAG:aux|"
    "TYPE:CONTROL;NAME:zero;CONNECT_TAG:zero|"
    "TYPE:USEROBJ;NAME:nullobj;CONNECT_TAG:nullobj|TYPE:ED_SIGNAL;NAME:outl|"
    "TYPE:OPERATOREND;NAME:opend",
    "TYPE:OPERATOR;OPERATOR_NAME:TAIL|TYPE:ED_STRING;NAME:opstart_name|TYPE:OPERATOREND",
    "TYPE:OPERATOR;OPERATOR_NAME:FILT|TYPE:ED_STRING;NAME:opstart_name|"
    "TYPE:SIGNAL;NAME:out;CONNECT_TAG:out|TYPE:ED_SIGNAL;NAME:in|"
    "TYPE:ED_CONTROL;NAME:freq;DEFAULT:0.5|"
    "TYPE:ED_FLOAT;NAME:gain;DEFAULT:1.0;MINIMUM:0;MAXIMUM:1|TYPE:OPERATOREND",
    "TYPE:OPERATOR;OPERATOR_NAME:CTL|TYPE:ED_STRING;NAME:opstart_name|"
    "TYPE:CONTROL;NAME:out;CONNECT_TAG:out|TYPE:ED_CONTROL;NAME:in|TYPE:OPERATOREND",
    "TYPE:OPERATOR;OPERATOR_NAME:TAPS|TYPE:ED_STRING;NAME:opstart_name|"
    "TYPE:ED_INT;NAME:taps;DEFAULT:2;MINIMUM:1;MAXIMUM:8|"
    "TYPE:MULTIPLE;ACTION_SPECIFIER:@taps|TYPE:ED_FLOAT;NAME:time~1;DEFAULT:1|"
    "TYPE:SIGNAL;NAME:out~1;CONNECT_TAG:out~1|TYPE:MULTIPLEEND|TYPE:ED_SIGNAL;NAME:in|"
    "TYPE:OPERATOREND",
    "TYPE:OPERATOR;OPERATOR_NAME:FIXED4|TYPE:ED_STRING;NAME:opstart_name|"
    "TYPE:MULTIPLE;ACTION_SPECIFIER:4|TYPE:ED_INT;NAME:v~1|TYPE:MULTIPLEEND|TYPE:OPERATOREND",
    "TYPE:OPERATOR;OPERATOR_NAME:NOITER|TYPE:ED_STRING;NAME:opstart_name|"
    "TYPE:MULTIPLE|TYPE:ED_INT;NAME:v~1|TYPE:MULTIPLEEND|TYPE:OPERATOREND",
    "TYPE:OPERATOR;OPERATOR_NAME:UNBAL|TYPE:ED_STRING;NAME:opstart_name|"
    "TYPE:ED_INT;NAME:n;DEFAULT:2|TYPE:MULTIPLE;ACTION_SPECIFIER:@n|TYPE:ED_INT;NAME:v~1|"
    "TYPE:OPERATOREND",
    "TYPE:OPERATOR;OPERATOR_NAME:NOEND|TYPE:ED_STRING;NAME:opstart_name|TYPE:ED_INT;NAME:x",
    "TYPE:OPERATOR;OPERATOR_NAME:EXPR|TYPE:ED_STRING;NAME:opstart_name|"
    "TYPE:ED_INT;NAME:taps;DEFAULT:8|TYPE:ED_FLOAT;NAME:half;DEFAULT:=@taps/2/#div;"
    "MINIMUM:=@taps/#neg;MAXIMUM:@taps|TYPE:ED_INT;NAME:odd|TYPE:OPERATOREND",
};

inline void LoadTestDatabase(NdrDbase& db) {
    // The descriptions are joined first and parsed in a single call, in array order.
    std::string text;
    for (const char* d : kTestDatabase) text += Desc(d);
    db.ParseText(text);
}

// Tokens separated by blanks; no quoting.
class StringTokens : public TokenSource {
public:
    // Splitting is by whitespace alone, so quote marks stay in the token and the code under test
    // has to remove them.
    explicit StringTokens(const std::string& text) {
        std::stringstream in(text);
        std::string t;
        while (in >> t) m_Tokens.push_back(t);
    }
    // The pointer leads into m_Tokens, which does not change after construction, so it stays valid
    // as long as this object lives. At the end the position does not move.
    const char* NextToken() override {
        if (m_Pos >= m_Tokens.size()) return nullptr;
        return m_Tokens[m_Pos++].c_str();
    }
    // The check keeps the unsigned position from wrapping below zero.
    void PushBack() override {
        if (m_Pos) --m_Pos;
    }
    void SkipBlanks() override {}
    bool AtEnd() const override { return m_Pos >= m_Tokens.size(); }
    int LineNumber() const override { return 1; }

private:
    std::vector<std::string> m_Tokens;
    // Index of the next token to hand out, from 0 up to the number of tokens.
    size_t m_Pos = 0;
};

// Everything the editing operations keep exact, one line per module.
inline std::string Snapshot(const NdrFile& p) {
    // Tests compare this text before an edit and after its undo. Boxes, flags and view state are
    // left out, so a difference in those goes unnoticed.
    std::ostringstream out;
    for (const auto& m : p.modules()) {
        out << m->TypeName() << " use=" << m->m_UseCount << " [";
        for (const ModuleField* f : m->fields()) {
            out << "'" << f->value() << "'";
            // A source is written as the owner's name and the field's index, not as an address, so
            // the text stays the same from run to run. A source without an owner appears as
            // "?#-1".
            if (f->source()) {
                const Module* o = f->source()->owner();
                out << "<" << (o ? InstanceName(*o) : "?") << "#"
                    << (o ? o->FieldIndex(f->source()) : -1);
            }
            out << " f" << f->m_FanOut << " r" << f->m_RepeatIndex << " l" << int(f->m_Level)
                << ", ";
        }
        out << "]\n";
    }
    return out.str();
}

// Adds a module of `op` named `name` after `after`.
inline Module* Add(NdrFile& p, const std::string& op, const std::string& name, Module* after) {
    // The raw pointer is taken first because a successful AddModule leaves m empty. When the
    // module is refused, m still owns it and destroys it on return, so the caller gets null and
    // nothing to free.
    std::unique_ptr<Module> m = NewModule(op, name.c_str(), p.database());
    Module* raw = m.get();
    if (!p.AddModule(m, after, false)) return nullptr;
    return raw;
}

}  // namespace morvelin::testing

/*
 * Turns a module's repeated string fields into one running text for editing, and an edited text
 * back into fields. For display the fields are read, joined and wrapped; for storing, SplitLines
 * wraps the text afresh and cuts it, and StoreTextLines writes the pieces back. Both directions
 * depend on telling two breaks apart: CR LF is a hard break the text owns, CR CR LF a soft one
 * that every wrap drops and places anew. Only StoreTextLines changes the module; the other
 * functions work on copies, apart from caret lists, which are rewritten in place.
 */
#include "core/moduleeditors/text_block.h"

#include <algorithm>

#include "core/dbase/ndr_dbase.h"
#include "core/moduleeditors/point_table.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/ui/ui.h"

namespace morvelin {

namespace {

// A string field outside any group has no repeat-count field or an index of 0, so it is never
// taken for a text line.
bool IsTextRepeat(const ModuleField& f) {
    return f.Type() == FieldType::ED_STRING && f.m_RepeatIndex > 0 && f.m_RepeatField;
}

bool IsWordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Blanks, control characters and bytes from 128 up end a word when its length is measured.
    return u >= '!' && u <= 127;
}

// A soft break starts at i: CR not followed by LF.
bool SoftBreakAt(const std::string& t, size_t i) {
    // CR CR LF matches at its first CR, because another CR follows it, but not at its second. A CR
    // that ends the text matches too.
    return t[i] == '\r' && !(i + 1 < t.size() && t[i + 1] == '\n');
}

// Maps every caret equal to `from` .. `to` - 1 onto `out`.
void MapCarets(std::vector<size_t>* carets, const std::vector<size_t>& original, size_t from,
               size_t to, size_t out) {
    if (!carets) return;
    // Compares with the untouched copy, not the list being written: a caret already moved could
    // otherwise fall into a later range and be moved twice.
    for (size_t k = 0; k < original.size(); ++k)
        if (original[k] >= from && original[k] < to) (*carets)[k] = out;
}

// The repeat-count field of the module's repeated text group, found from
// the operator's description (there may be no repeat left to ask).
ModuleField* TextCountField(Module& module) {
    // Follows the group's opening entry, whose specifier "@name" gives the name of the counting
    // field; a group without the "@" is passed over.
    if (!module.m_Operator) return nullptr;
    std::string counter;
    bool open = false;
    for (const auto& e : module.m_Operator->Entries()) {
        const FieldType t = e->Type();
        if (t == FieldType::MULTIPLE) {
            open = true;
            counter = e->FieldText(AttributeCode::ACTION_SPECIFIER);
        } else if (t == FieldType::MULTIPLEEND) {
            open = false;
        } else if (open && t == FieldType::ED_STRING && !counter.empty() && counter[0] == '@') {
            return FindFieldByAttribute(counter.substr(1), AttributeCode::NAME, module);
        }
    }
    return nullptr;
}

// The text field of a repeat just added, starting from its first field.
ModuleField* TextFieldOfRepeat(Module& module, ModuleField* first) {
    const int pos = module.FieldIndex(first);
    if (pos < 0) return nullptr;
    for (size_t i = size_t(pos); i < module.FieldCount(); ++i) {
        ModuleField* f = module.FieldAt(i);
        // Leaving this repetition ends the search, so the text field of a neighbouring repeat is
        // never returned.
        if (f->m_RepeatField != first->m_RepeatField || f->m_RepeatIndex != first->m_RepeatIndex)
            break;
        if (IsTextRepeat(*f)) return f;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> ReadTextLines(const Module& module) {
    std::vector<std::string> lines;
    for (const ModuleField* f : module.fields()) {
        if (!IsTextRepeat(*f)) continue;
        if (lines.size() >= size_t(kMaxTextLines)) break;
        lines.push_back(f->value());
    }
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        out += line;
        if (i + 1 == lines.size()) break;
        if (!line.empty() && line.back() == ' ') continue;
        // The length of a line tells why it ended. Under 32 characters, an empty line included, it
        // closed a paragraph and gets a hard break; 32 to 38 means the next word did not fit, so
        // the blank trimmed on storing is put back.
        if (line.size() < size_t(kParagraphLineLength))
            out += "\r\n";
        else if (line.size() < size_t(kTextWrapWidth))
            out += ' ';
    }
    return out;
}

std::string WrapText(const std::string& text, std::vector<size_t>* carets) {
    const std::vector<size_t> original = carets ? *carets : std::vector<size_t>();
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    int column = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            MapCarets(carets, original, i, i + 2, out.size());
            out += "\r\n";
            column = 0;
            i += 2;
            continue;
        }
        if (SoftBreakAt(text, i)) {
            // Clamped because a CR at the very end has fewer than three characters left to skip.
            const size_t end = std::min(text.size(), i + 3);
            MapCarets(carets, original, i, end, out.size());
            i = end;
            continue;
        }
        MapCarets(carets, original, i, i + 1, out.size());
        out += text[i];
        ++column;
        if (text[i] == ' ') {
            // The word that follows, looking past an old soft break (which
            // always follows a space and is dropped next).
            size_t j = i + 1;
            while (j < text.size() && SoftBreakAt(text, j)) j = std::min(text.size(), j + 3);
            int length = 0;
            while (j < text.size() && IsWordChar(text[j])) {
                ++length;
                ++j;
            }
            // The column already counts the space just written. At column 35 a word of 4 ends at
            // 39 and stays, while a word of 5 would reach 40 and moves to the next line. Breaks go
            // in only after a space, so a longer unbroken word is left whole.
            if (length > 0 && column + length > kTextWrapWidth) {
                out += "\r\r\n";
                column = 0;
            }
        }
        ++i;
    }
    // A caret behind the last character matches no range in the loop, so it is moved to the new
    // end here.
    MapCarets(carets, original, text.size(), text.size() + 1, out.size());
    return out;
}

std::string UnwrapText(const std::string& text, bool toCr, std::vector<size_t>* carets) {
    const std::vector<size_t> original = carets ? *carets : std::vector<size_t>();
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // Needs the exact three characters, so a hard CR LF is copied through unchanged.
        if (i + 3 <= text.size() && text.compare(i, 3, "\r\r\n") == 0) {
            MapCarets(carets, original, i, i + 3, out.size());
            if (toCr) out += '\r';
            i += 3;
            continue;
        }
        MapCarets(carets, original, i, i + 1, out.size());
        out += text[i];
        ++i;
    }
    MapCarets(carets, original, text.size(), text.size() + 1, out.size());
    return out;
}

std::vector<std::string> SplitLines(const std::string& boxText) {
    // With each soft break reduced to one CR, both kinds of break hold a single CR to cut at; the
    // LF of a hard break is dropped below.
    const std::string text = UnwrapText(WrapText(boxText), true);
    std::vector<std::string> lines;
    std::string current;
    bool any = false;  // text after the last CR
    auto finish = [&lines](std::string line) {
        while (!line.empty() && static_cast<unsigned char>(line.back()) < '!') line.pop_back();
        lines.push_back(std::move(line));
    };
    for (char c : text) {
        if (c == '\r') {
            finish(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before reuse.
            current.clear();
            any = false;
        } else if (c != '\n') {
            current += c;
            any = true;
        }
    }
    // A closing break adds no empty line: "a" CR LF gives one line, while an empty line between
    // two others is kept.
    if (any) finish(std::move(current));
    return lines;
}

std::string TextBlockDisplayText(const Module& module) {
    return WrapText(JoinLines(ReadTextLines(module)));
}

bool StoreTextLines(Module& module, const std::vector<std::string>& lines) {
    // Checked before any field is touched, so a refusal leaves the module as it was.
    if (lines.size() > size_t(kMaxTextLines)) {
        messageBox(kTooManyLinesText, kTextBlockCaption, BoxIcon::Warning, BoxButtons::Ok);
        return false;
    }
    std::vector<ModuleField*> repeats;
    for (ModuleField* f : module.fields())
        if (IsTextRepeat(*f)) repeats.push_back(f);
    const size_t n = lines.size();
    for (size_t k = 0; k < repeats.size() && k < n; ++k) repeats[k]->ChangeText(lines[k]);
    // Surplus repeats go from the last, so the numbering of those before
    // stays as it is.
    for (size_t k = repeats.size(); k-- > n;) DeleteRepetition(*repeats[k], module);
    if (n > repeats.size()) {
        // With no repeat to extend, the first one is added through the count field at index 0;
        // each later one follows the repeat just added.
        ModuleField* last = repeats.empty() ? nullptr : repeats.back();
        ModuleField* count = last ? last->m_RepeatField : TextCountField(module);
        int index = last ? last->m_RepeatIndex : 0;
        for (size_t k = repeats.size(); k < n && count; ++k) {
            ModuleField* first = last ? AddRepetition(*last, nullptr, module)
                                      : AddRepeatAfter(module, *count, index);
            ModuleField* text = first ? TextFieldOfRepeat(module, first) : nullptr;
            if (!text) break;
            text->ChangeText(lines[k]);
            last = text;
            index = text->m_RepeatIndex;
        }
    }
    module.m_LayoutDirty = 1;
    return true;
}

}  // namespace morvelin

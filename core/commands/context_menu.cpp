/*
 * Decides which rows the program views' pop-up menu has for the current selection.
 * ContextMenuState turns the selection into state bits and ModuleSpecificText gives the one
 * computed caption. BuildContextMenuItems takes both as plain arguments, filters the static table
 * against them and tidies the separators, without looking at a selection itself. Bits and caption
 * must come from the same selection, or the rows will not agree with each other.
 */
#include "core/commands/context_menu.h"

#include "core/commands/commands.h"
#include "core/dbase/ndr_dbase.h"
#include "core/program/module.h"
#include "core/textview/module_selection.h"

namespace morvelin {

const std::vector<ContextMenuEntry>& ContextMenuTable() {
    using namespace cmd;
    constexpr unsigned both = kMaskBothViews;
    // 0x3 | 0x80 | 0x10 = 0x93. The SuperModule bit looks only at the first selected module, so
    // the One bit is what keeps these rows out of a multiple selection.
    constexpr unsigned oneSM = both | kMaskOne | kMaskSuperModule;
    static const std::vector<ContextMenuEntry> table = {
        {kViewAsGraphic, "View as Graphic", kMaskTextView},
        {kViewAsNodrel, "View as Nodrel", kMaskGraphicView},
        {kSeparator, nullptr, both},
        {kHideField, "Hide/Reveal Connection", both | kMaskField},
        {kAddRepeatingField, nullptr, both | kMaskField | kMaskRepeating},
        {kDeleteRepeatingField, nullptr, both | kMaskField | kMaskRepeating},
        {kSeparator, nullptr, both | kMaskField},
        {kZoomIn, "Zoom In", both},
        {kZoomOut, "Zoom Out", both},
        {kZoomToFit, "Zoom to fit", both},
        {kZoomSelected, "Zoom Selection", kMaskGraphicView | kMaskModule},
        {kSeparator, nullptr, both},
        {kEditCut, nullptr, both | kMaskModule},
        {kEditCopy, nullptr, both | kMaskModule},
        {kEditPaste, nullptr, both | kMaskModule | kMaskPaste},
        {kSeparator, nullptr, both | kMaskModule},
        {kAddModule, nullptr, both},
        {kCombineModules, nullptr, both | kMaskMany},
        {kOnModules, "Module Info", both | kMaskOne},
        {kModuleSpecific, nullptr, 0},
        {kSeparator, nullptr, both | kMaskModule},
        {kEditSuperModule, nullptr, oneSM},
        {kRename, nullptr, oneSM},
        {kBreakApart, nullptr, oneSM},
        {kHideInternals, nullptr, oneSM},
        {kSeparator, nullptr, oneSM},
        {kAlignTop, "Align top", kMaskGraphicView | kMaskMany},
        {kAlignLeft, "Align left", kMaskGraphicView | kMaskMany},
        {kSeparator, nullptr, kMaskGraphicView | kMaskNothing},
        {kReposition, nullptr, kMaskGraphicView | kMaskNothing},
    };
    return table;
}

// One selected module gives 0x8 | 0x80 = 0x88, three give 0x8 | 0x20 = 0x28, and 0x10 is added if
// the first is a SuperModule. The field bit is set apart from the module count, so kMaskNothing
// has to check both.
unsigned ContextMenuState(const ModuleSelection& selection, bool pastePossible) {
    unsigned state = 0;
    const int n = selection.Count();
    if (const ModuleField* f = selection.SelectedField()) {
        state |= kMaskField;
        if (f->m_RepeatField && !(f->m_RepeatField->m_Flags & kFieldRepeatCount))
            state |= kMaskRepeating;
    }
    if (n >= 1) state |= kMaskModule;
    if (n == 1) state |= kMaskOne;
    if (n > 1) state |= kMaskMany;
    if (const Module* first = selection.First(); first && first->IsSuperModule())
        state |= kMaskSuperModule;
    if (pastePossible) state |= kMaskPaste;
    if (n == 0 && !selection.SelectedField()) state |= kMaskNothing;
    return state;
}

std::string ModuleSpecificText(const ModuleSelection& selection) {
    if (selection.Count() != 1) return std::string();
    const Module* m = selection.First();
    static const char* const kTypes[] = {"TEXTBLOCK", "WAVEFORM",  "CURVE",
                                         "C_CURVE",   "M_CURVE",   "M_UCURVE",
                                         "MULTITAP",  "MULTIKNOB", "MULTITAP2"};
    const std::string type = m->TypeName();
    for (const char* t : kTypes) {
        if (type != t) continue;
        std::string text = "edit " + type;
        if (type == "MULTITAP" || type == "MULTITAP2") {
            std::string suffix;
            const ModuleField* f = selection.SelectedField();
            if (f && f->m_RepeatField && f->m_Entry) {
                const std::string name = f->m_Entry->Name();
                // Splits at the first underscore only: an entry named A_B_C gives "edit
                // MULTITAP(B_C)". Without a repeating field or an underscore the suffix is empty
                // and the brackets are still written.
                const size_t us = name.find('_');
                if (us != std::string::npos) suffix = name.substr(us + 1);
            }
            text += "(" + suffix + ")";
        }
        return text;
    }
    return std::string();
}

std::vector<ContextMenuItem> BuildContextMenuItems(unsigned viewKind, unsigned state,
                                                   const std::string& moduleSpecificText,
                                                   const std::function<bool(int)>& available) {
    std::vector<ContextMenuItem> items;
    for (const ContextMenuEntry& e : ContextMenuTable()) {
        bool show;
        if (e.command == cmd::kModuleSpecific) {
            // Its mask 0 would fail the view test below, so the text alone decides, in either
            // view.
            show = !moduleSpecificText.empty();
        } else {
            const unsigned stateBits = e.mask & ~kMaskBothViews;
            // One shared view bit is enough, but every state bit the row names must be set.
            // kAddRepeatingField has mask 0x107 and so needs 0x104; a state of 0x4 gives 0x4 &
            // 0x104 = 0x4, and the row is hidden.
            show = (e.mask & viewKind) != 0 && (state & stateBits) == stateBits;
        }
        if (!show) continue;
        if (e.command == cmd::kSeparator) {
            // Looks at the rows kept so far, not at the table, so a group emptied by the state or
            // by `available` leaves one separator instead of two. One left at the end is removed
            // after the loop.
            if (items.empty() || items.back().command == cmd::kSeparator) continue;
            items.push_back({cmd::kSeparator, std::string()});
            continue;
        }
        // An empty function counts as everything being available.
        if (available && !available(e.command)) continue;
        std::string text = e.text ? e.text : "";
        if (e.command == cmd::kModuleSpecific) text = moduleSpecificText;
        items.push_back({e.command, text});
    }
    while (!items.empty() && items.back().command == cmd::kSeparator) items.pop_back();
    return items;
}

}  // namespace morvelin

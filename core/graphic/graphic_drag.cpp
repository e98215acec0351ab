/*
 * Carries a drag from press to release: a Begin method notes the start and the kind of drag, the
 * move methods change boxes or the target, and a finishing method ends it. For modules and I/O
 * boxes the undo steps gather from the start in m_Group, which Finish hands to the history if
 * something moved. A connection changes nothing until the drop, so its group is made there. Both
 * finishing methods end in Abandon, which clears the state for the next drag.
 */
#include "core/graphic/graphic_drag.h"

#include "core/graphic/graphic_edit.h"
#include "core/graphic/graphic_geometry.h"
#include "core/graphic/graphic_layout.h"
#include "core/graphic/placement.h"
#include "core/program/field_attributes.h"
#include "core/program/module.h"
#include "core/program/module_field.h"
#include "core/undo/undo.h"

namespace morvelin {

namespace {

// An I/O box moved along its column: undoing puts its rectangle back.
class MoveIoBoxStep : public UndoStep {
public:
    explicit MoveIoBoxStep(ModuleField& f)
        : UndoStep(kMoveIoBoxStep), m_Field(&f), m_Rect(f.m_ConnRect) {}
    void Undo() override {
        if (ModuleField* f = m_Field.get()) {
            // The place for Redo is read only here, at the undo, so a step made before the first
            // move still brings back the box's final place.
            m_Moved = f->m_ConnRect;
            f->m_ConnRect = m_Rect;
        }
    }
    void Redo() override {
        if (ModuleField* f = m_Field.get()) f->m_ConnRect = m_Moved;
    }

private:
    LiveRef<ModuleField> m_Field;
    Rect16 m_Rect;
    Rect16 m_Moved;
};

}  // namespace

GraphicDrag::GraphicDrag() = default;
GraphicDrag::~GraphicDrag() { Abandon(); }

void GraphicDrag::open(UndoGroup* history) {
    Abandon();
    m_History = LiveRef<UndoGroup>(history);
    m_Moved = false;
    // Without a history m_Group stays null, which the methods below test before they record.
    if (!history) return;
    // Opened in the history but not made current: a key pressed during
    // the drag records its own command, not into this one.
    HistoryScope scope(history);
    m_Group = std::make_unique<UndoGroup>(kMoveGroup, false);
}

void GraphicDrag::BeginModules(std::vector<Module*> modules, LPoint grab, UndoGroup* history) {
    open(history);
    m_Kind = Kind::Modules;
    m_Modules = std::move(modules);
    if (m_Modules.empty()) return;
    const Rect16& b = m_Modules.front()->m_Box;
    // Grabbing a box at (100, 50) with the pointer at (130, 60) keeps (30, 10); a pointer at (180,
    // 90) then puts its top-left at (150, 80).
    m_GrabOffset = LPoint{grab.x - b.left, grab.y - b.top};
    if (m_Group) {
        // The boxes are recorded once, before the first move, so the pointer moves that follow add
        // no steps.
        HistoryScope into(m_Group.get());
        for (Module* m : m_Modules) RecordMoveModule(*m);
    }
}

bool GraphicDrag::MoveModulesTo(LPoint pointer, GraphicLayout* layout,
                                const GraphicOptions& options) {
    if (m_Kind != Kind::Modules || m_Modules.empty()) return false;
    const Rect16 before = m_Modules.front()->m_Box;
    DragSelectionTo(m_Modules, pointer.x - m_GrabOffset.x, pointer.y - m_GrabOffset.y);
    const Rect16& after = m_Modules.front()->m_Box;
    if (after.left == before.left && after.top == before.top) return false;
    m_Moved = true;
    if (layout) layout->ModulesMoved(m_Modules, options);
    return true;
}

void GraphicDrag::BeginIoBox(ModuleField& field, UndoGroup* history) {
    open(history);
    m_Kind = Kind::IoBox;
    m_IoField = LiveRef<ModuleField>(&field);
    if (m_Group) m_Group->Record(std::make_unique<MoveIoBoxStep>(field));
}

bool GraphicDrag::MoveIoBoxTo(int y) {
    ModuleField* f = m_IoField.get();
    if (m_Kind != Kind::IoBox || !f) return false;
    Rect16& r = f->m_ConnRect;
    const int height = r.height();
    // The clamp comes after the snap and takes the height into account, so both top and top +
    // height fit the int16_t casts below.
    const int top = ClampTop(IoDragTop(y, height), height);
    if (top == r.top) return false;
    r.top = int16_t(top);
    r.bottom = int16_t(top + height);
    m_Moved = true;
    return true;
}

void GraphicDrag::BeginConnection(ModuleField& from, UndoGroup* history) {
    Abandon();
    m_Kind = Kind::Connection;
    m_History = LiveRef<UndoGroup>(history);
    m_IoField = LiveRef<ModuleField>(&from);
    m_WantedType = ComplementType(int(from.Type()));
}

bool GraphicDrag::HoverConnection(ModuleField* hit) {
    ModuleField* from = m_IoField.get();
    if (m_Kind != Kind::Connection || hit == from || hit == m_Target.get()) return false;
    ModuleField* before = m_Target.get();
    m_Target = LiveRef<ModuleField>();
    if (hit && int(hit->Type()) == m_WantedType) m_Target = LiveRef<ModuleField>(hit);
    return m_Target.get() != before;
}

bool GraphicDrag::FinishConnection(NdrFile& program, bool addRepetition) {
    ModuleField* from = m_IoField.get();
    ModuleField* target = m_Target.get();
    bool connected = false;
    if (m_Kind == Kind::Connection && from && target) {
        HistoryScope scope(m_History.get());
        ScopedUndoGroup group(kConnectGroup);
        // The new repetition and the connection go into the same group; a null result here means
        // no repetition was added, and nothing is connected.
        if (addRepetition && target->m_RepeatField) target = AddRepetitionForDrop(*target, program);
        connected = target && ConnectDropped(*from, *target, program);
        // The steps decide, not `connected`: a repetition that was added can be undone even if the
        // connection then fails.
        if (group.group()->HasSteps()) group.commit();
    }
    Abandon();
    return connected;
}

bool GraphicDrag::Finish(NdrFile& program) {
    bool shifted = false;
    if (m_Kind == Kind::Modules && m_Moved) {
        // The snap and the shift are steps of the same command.
        if (m_Group) {
            HistoryScope into(m_Group.get());
            shifted = FinishModuleDrag(m_Modules, program);
        } else {
            SuppressUndo quiet;
            shifted = FinishModuleDrag(m_Modules, program);
        }
    }
    UndoGroup* history = m_History.get();
    if (m_Moved && m_Group && history) {
        HistoryScope scope(history);
        // Moving the group out leaves m_Group null, so the Abandon below has nothing to destroy.
        // After a drag that moved nothing the group is still there, and Abandon drops it with its
        // steps.
        m_Group->Close();
        history->Record(std::move(m_Group));
    }
    Abandon();
    return shifted;
}

void GraphicDrag::Abandon() {
    if (m_Group) {
        // Destroying the open group makes its parent current; the scope
        // gives back whatever was current before.
        HistoryScope scope(m_History.get());
        m_Group.reset();
    }
    // m_Moved is left alone, so Moved() still answers for the drag after its release, until open()
    // resets it.
    m_Kind = Kind::None;
    m_Modules.clear();
    m_IoField.reset();
    m_Target.reset();
    m_WantedType = -1;
    m_History.reset();
}

}  // namespace morvelin

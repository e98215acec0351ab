// A drag with the graphic view's left button, from the first move to the
// release, without a window: the selected modules follow the pointer, one
// of the program's I/O boxes moves along its column, or a connection is
// drawn from a connector to one of the other direction. The drag records
// its own steps: everything one drag changes is one command of the
// document's history ("Move": each module's box, the snap at the end, the
// shift of the whole program when a box went past the top or left edge,
// or the I/O box's place; "Connect": the repetition a Ctrl-drop adds and
// the connection), so one Undo puts it all back.
#pragma once

#include <memory>
#include <vector>

#include "core/program/rect16.h"
#include "core/textview/scroll_geometry.h"
#include "core/undo/live_ref.h"

namespace morvelin {

class GraphicLayout;
class Module;
class ModuleField;
class NdrFile;
class UndoGroup;
struct GraphicOptions;

inline constexpr const char* kMoveIoBoxStep = "MoveIoBox";

class GraphicDrag {
public:
    GraphicDrag();
    ~GraphicDrag();
    GraphicDrag(const GraphicDrag&) = delete;
    GraphicDrag& operator=(const GraphicDrag&) = delete;

    // Starts moving `modules` (the first is the one grabbed) with the
    // pointer at `grab`; the command goes into `history` (none: nothing
    // is recorded). Notes where every box stands now.
    void BeginModules(std::vector<Module*> modules, LPoint grab, UndoGroup* history);
    // The pointer is at `pointer`: the modules move by the same amount,
    // the first one's top-left keeping its distance to the pointer. When
    // a layout is given, it follows (only the moved modules and their
    // wires). Whether anything moved.
    bool MoveModulesTo(LPoint pointer, GraphicLayout* layout, const GraphicOptions& options);

    // Starts moving the I/O box of `field` (a field of the program's head).
    void BeginIoBox(ModuleField& field, UndoGroup* history);
    // The pointer is at `y`: the box comes to the grid place nearest it.
    // Whether it moved.
    bool MoveIoBoxTo(int y);

    // Starts drawing a connection from `from`; it will go into `history`.
    void BeginConnection(ModuleField& from, UndoGroup* history);
    // The pointer is over `hit` (the field a hit-test found, or null): it
    // becomes the target when its type is the complement of the dragged
    // field's, else there is none. Whether the target changed.
    bool HoverConnection(ModuleField* hit);
    ModuleField* Target() const { return m_Target.get(); }
    // The release of a connection drag: with `addRepetition` (Ctrl) on a
    // repeated group a repetition is added first and its field takes the
    // target's place; then the dragged field and the target are connected,
    // as one "Connect" command. Whether a connection was made.
    bool FinishConnection(NdrFile& program, bool addRepetition);

    // The release: snaps the modules to the grid and shifts the program
    // when one went off the top or left edge, then records the drag as one
    // "Move" command. Nothing is recorded when nothing moved. Whether the
    // whole program was shifted.
    bool Finish(NdrFile& program);
    // Ends the drag with nothing recorded, leaving the boxes where they are.
    void Abandon();

    bool Active() const { return m_Kind != Kind::None; }
    bool Moved() const { return m_Moved; }
    bool DraggingModules() const { return m_Kind == Kind::Modules; }
    bool DrawingConnection() const { return m_Kind == Kind::Connection; }
    const std::vector<Module*>& Modules() const { return m_Modules; }

private:
    enum class Kind { None, Modules, IoBox, Connection };
    void open(UndoGroup* history);

    Kind m_Kind = Kind::None;
    bool m_Moved = false;
    std::vector<Module*> m_Modules;
    LPoint m_GrabOffset;
    LiveRef<ModuleField> m_IoField;  // the I/O box, or where a connection starts
    LiveRef<ModuleField> m_Target;
    int m_WantedType = -1;
    LiveRef<UndoGroup> m_History;
    std::unique_ptr<UndoGroup> m_Group;  // the drag's command while it lasts
};

}  // namespace morvelin

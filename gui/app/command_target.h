// Command routing: menu, toolbar and accelerator actions carry command
// ids (core/commands/commands.h); the frame offers each command to the active view, its document,
// the frame and the application, in that order, until one handles it.
#pragma once

#include <QString>

namespace morvelin {

struct CommandState {
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    QString text;  // empty: keep the menu's text
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Runs the command; false when this target does not handle it.
    virtual bool OnCommand(int id) = 0;
    // Fills the command's state; false when this target does not handle it.
    virtual bool OnUpdateCommand(int id, CommandState& state) = 0;
};

}  // namespace morvelin

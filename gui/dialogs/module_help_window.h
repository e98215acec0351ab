// The module help window: an operator's own description from the module
// database and a table of its fields (name, type, limits, default,
// description, repeated group); for a SuperModule its description and its
// visible connectors. Opened by "on Modules", "Module Info" and the Add
// Operator dialog's "Info".
#pragma once

#include <QDialog>

#include "core/edit/module_help.h"

class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace morvelin {

class Module;
class OperatorDesc;

class ModuleHelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit ModuleHelpWindow(const ModuleHelp& help, QWidget* parent = nullptr);

    // Opens a window (deleted when closed) and returns it; without help to
    // give the box "Modules Help" ("No help available on this module") is
    // shown instead and nullptr returned.
    static ModuleHelpWindow* ShowOperator(const OperatorDesc* op, QWidget* parent);
    static ModuleHelpWindow* ShowModule(const Module& module, QWidget* parent);

    QTableWidget* FieldTable() const { return m_Table; }

private:
    static ModuleHelpWindow* open(bool ok, const ModuleHelp& help, QWidget* parent);

    QTableWidget* m_Table;
};

}  // namespace morvelin

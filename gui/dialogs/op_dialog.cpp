/*
 * Lets the user pick an operator class or library group, then an entry of it, or search across
 * them, and give a count. The choice object decides what the lists hold, while the dialog mirrors
 * its rows and reports the user's selections. accept() freezes the outcome in m_Number, m_Chosen
 * and m_Component, and CreateModule() builds a module from those, so it is meant to be called
 * after the dialog was accepted.
 */
#include "gui/dialogs/op_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dbase/ndr_dbase.h"
#include "core/edit/module_help.h"
#include "core/library/library.h"
#include "core/program/module.h"
#include "core/settings/setting_names.h"
#include "core/supermod/smodule.h"
#include "core/ui/ui.h"
#include "gui/app/qt_ui.h"
#include "gui/app/ui_texts.h"
#include "gui/dialogs/module_help_window.h"
#include "gui/prefs/window_placement.h"

namespace morvelin {

OpDialog::OpDialog(const NdrDbase& db, QWidget* parent)
    : QDialog(parent), m_Choice(db, &LibraryIndex::Global()) {
    setObjectName(QStringLiteral("OpDialog"));
    setWindowTitle(QStringLiteral("Add Operator"));
    setSizeGripEnabled(true);
    m_Groups = new QListWidget(this);
    m_Groups->setObjectName(QStringLiteral("groupList"));
    // The two lists have no label on screen: their names say what they list.
    m_Groups->setAccessibleName(Tr("Operator groups"));
    m_Groups->setWhatsThis(
        Tr("The classes of operators of the module database, then the groups of the SuperModule "
           "library. Choose one to list what it holds."));
    m_Operators = new QListWidget(this);
    m_Operators->setObjectName(QStringLiteral("operatorList"));
    m_Operators->setAccessibleName(Tr("Operators"));
    m_Operators->setWhatsThis(
        Tr("The operators of the chosen class, or the components of the chosen library group. "
           "Double-click one to add it."));
    m_Search = new QLineEdit(this);
    m_Search->setObjectName(QStringLiteral("search"));
    m_Search->setPlaceholderText(Tr("Search operators and components"));
    m_Search->setAccessibleName(Tr("Search"));
    m_Search->setWhatsThis(
        Tr("Type part of a name or description: the list shows the operators and library "
           "components that hold it, whatever class is chosen."));
    m_Num = new QLineEdit(QStringLiteral("1"), this);
    m_Num->setObjectName(QStringLiteral("Num"));
    m_Num->setWhatsThis(Tr("How many modules of the chosen operator to add, one after the other."));
    // The validator limits typing to 16-bit values but still lets unfinished text such as a lone
    // "-" stand, so accept() has to check again.
    m_Num->setValidator(new QIntValidator(-32768, 32767, m_Num));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    m_Info = buttons->addButton(QStringLiteral("Info"), QDialogButtonBox::HelpRole);
    m_Info->setObjectName(QStringLiteral("Info"));
    m_Info->setWhatsThis(
        Tr("Describes the chosen operator: its fields, their limits and what they do."));
    connect(buttons, &QDialogButtonBox::accepted, this, &OpDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OpDialog::reject);
    connect(m_Info, &QPushButton::clicked, this, &OpDialog::showInfo);

    auto* lists = new QHBoxLayout;
    lists->addWidget(m_Groups, 1);
    lists->addWidget(m_Operators, 1);
    auto* num = new QHBoxLayout;
    auto* numLabel = new QLabel(QStringLiteral("Num"), this);
    numLabel->setBuddy(m_Num);
    num->addWidget(numLabel);
    num->addWidget(m_Num);
    num->addStretch(1);
    auto* col = new QVBoxLayout(this);
    col->addWidget(m_Search);
    col->addLayout(lists, 1);
    col->addLayout(num);
    col->addWidget(buttons);
    resize(420, 320);

    // The library's groups follow the operator classes.
    for (const std::string& g : m_Choice.Groups()) m_Groups->addItem(toQ(g));
    m_Filling = true;
    m_Groups->setCurrentRow(m_Choice.SelectedGroup());
    m_Filling = false;
    // Called by hand because the group list's signal is connected only below.
    fillOperators();
    connect(m_Groups, &QListWidget::currentRowChanged, this, &OpDialog::groupChanged);
    // Rows set while the list is being refilled come from m_Choice itself and must not be sent
    // back to it.
    connect(m_Operators, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_Filling) m_Choice.SelectOperator(row);
    });
    // The filter has to be set before the refill, since OperatorNames() follows it. Selecting row
    // 0 afterwards happens with m_Filling off, so m_Choice learns of it and Enter can take the
    // first hit. A cleared search keeps the selection m_Choice gives.
    connect(m_Search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_Choice.SetFilter(text.trimmed().toStdString());
        fillOperators();
        if (!text.trimmed().isEmpty() && m_Operators->count() > 0) m_Operators->setCurrentRow(0);
    });
    connect(m_Groups, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(m_Operators, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    new WindowPlacement(this, kOpDialogPlacementKey);
    // Typing searches at once; Tab reaches the lists.
    setTabOrder(m_Search, m_Groups);
    m_Search->setFocus();
}

OpDialog::~OpDialog() = default;

// Goes by the row marked in the group list. During a search that row says nothing about the
// entries shown, so showInfo() asks this only when the filter is empty.
bool OpDialog::libraryGroup() const { return m_Choice.IsLibraryGroup(m_Groups->currentRow()); }

void OpDialog::groupChanged(int row) {
    if (m_Filling) return;
    m_Choice.SelectGroup(row);
    fillOperators();
}

// Empties and refills the list under m_Filling; otherwise clear() could report a row of -1 and
// wipe the selection that is read back just after.
void OpDialog::fillOperators() {
    m_Filling = true;
    m_Operators->clear();
    for (const std::string& n : m_Choice.OperatorNames()) m_Operators->addItem(toQ(n));
    m_Operators->setCurrentRow(m_Choice.SelectedOperator());
    m_Filling = false;
}

void OpDialog::accept() {
    bool ok = false;
    const int n = m_Num->text().trimmed().toInt(&ok);
    // An empty box fails here as well. The dialog stays open with the text selected for retyping.
    if (!ok) {
        messageBox("Please enter an integer.", "", BoxIcon::Warning, BoxButtons::Ok);
        m_Num->setFocus();
        m_Num->selectAll();
        return;
    }
    m_Number = n;
    // Accept() comes first, because ChosenComponent() is asked about the choice just made. Both
    // results are kept for CreateModule().
    m_Chosen = m_Choice.Accept(m_Operators->currentRow());
    m_Component = m_Choice.ChosenComponent();
    QDialog::accept();
}

// Builds a new module at each call and gives it to the caller, so adding several means calling it
// several times. A component index of 0 or more selects the library; a negative one means a
// database operator.
std::unique_ptr<Module> OpDialog::CreateModule() const {
    if (m_Component >= 0) {
        std::unique_ptr<SModule> s =
            LibraryIndex::Global().LoadComponent(size_t(m_Component), m_Choice.database());
        // A component that cannot be loaded gives a null module, which the caller has to expect.
        if (!s) return nullptr;
        // Its instance name is its type name in lower case; inserting it
        // makes that unique.
        std::string name = s->TypeName();
        // Only the letters A to Z change, whatever the locale: "MyFilter2" becomes "myfilter2",
        // and other bytes stay.
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (ModuleField* f = s->NameField()) f->SetValue(name);
        return s;
    }
    return CreateOperatorModule(m_Chosen, m_Choice.database());
}

void OpDialog::showInfo() {
    const int row = m_Operators->currentRow();
    const auto& ops = m_Choice.Operators();
    // In a search the operators come first and the library components after them. With 3 operators
    // and 2 components found, rows 0 to 2 have help, while rows 3 and 4 bring up this box. Without
    // a search the chosen group decides.
    if (m_Choice.Filter().empty() ? libraryGroup() : row >= int(ops.size())) {
        messageBox(kNoLibraryHelpText, "", BoxIcon::Information, BoxButtons::Ok);
        return;
    }
    // With nothing selected the row is -1, which passes the test above during a search and must
    // not be used as an index.
    if (row < 0 || size_t(row) >= ops.size()) return;
    ModuleHelpWindow::ShowOperator(ops[size_t(row)], this);
}

}  // namespace morvelin

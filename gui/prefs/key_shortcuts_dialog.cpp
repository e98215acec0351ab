/*
 * Lists commands with their keys in a table and lets the user give the chosen one another key. The
 * dialog edits m_Keys, its own copy of the bindings, so the caller has to fetch the result with
 * Bindings() after OK. Each edit changes m_Keys first and then calls fill, which rebuilds the
 * table, reloads the key editor through rowChosen and lets showConflicts decide whether OK is
 * enabled. Table row r stands for command m_Ids[r] throughout.
 */
#include "gui/prefs/key_shortcuts_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/commands/commands.h"

namespace morvelin {

namespace {

// Cuts a menu text down to its readable name: the part from the tab on and the mnemonic marks go,
// so "&Undo", a tab and "Ctrl+Z" give "Undo".
QString MenuText(const char* text) {
    QString t = QString::fromUtf8(text);
    if (const qsizetype tab = t.indexOf(QLatin1Char('\t')); tab >= 0) t.truncate(tab);
    t.remove(QLatin1Char('&'));
    return t;
}

QString KeysText(const KeyList& keys) {
    QStringList out;
    for (const QKeySequence& k : KeySequencesOf(keys)) out << k.toString(QKeySequence::NativeText);
    return out.join(QStringLiteral(", "));
}

}  // namespace

// A list holding just one standard name yields every key the desktop binds to it. In a longer list
// a standard name counts as one entry among others and yields its primary key only. Order is kept,
// and an empty list gives an empty result.
QList<QKeySequence> KeySequencesOf(const KeyList& keys) {
    static const QHash<QString, QKeySequence::StandardKey> standard = {
        {QStringLiteral("<New>"), QKeySequence::New},
        {QStringLiteral("<Open>"), QKeySequence::Open},
        {QStringLiteral("<Close>"), QKeySequence::Close},
        {QStringLiteral("<SaveAs>"), QKeySequence::SaveAs},
        {QStringLiteral("<Quit>"), QKeySequence::Quit},
        {QStringLiteral("<ZoomIn>"), QKeySequence::ZoomIn},
        {QStringLiteral("<ZoomOut>"), QKeySequence::ZoomOut},
        {QStringLiteral("<NextChild>"), QKeySequence::NextChild},
    };
    if (keys.size() == 1)
        if (auto it = standard.find(QString::fromStdString(keys.front())); it != standard.end()) {
            const QList<QKeySequence> bound = QKeySequence::keyBindings(*it);
            // A desktop that names no key for leaving a program (no
            // desktop at all, say) still gets the usual one.
            if (bound.isEmpty() && *it == QKeySequence::Quit)
                return {QKeySequence(Qt::CTRL | Qt::Key_Q)};
            return bound;
        }
    QList<QKeySequence> out;
    for (const std::string& k : keys) {
        const QString name = QString::fromStdString(k);
        QKeySequence seq;
        if (auto it = standard.find(name); it != standard.end())
            seq = QKeySequence(*it);
        else
            seq = QKeySequence::fromString(name, QKeySequence::PortableText);
        // Text that cannot be parsed gives an empty sequence or Key_unknown. The empty test has to
        // come first because seq[0] needs at least one key.
        if (!seq.isEmpty() && seq[0].key() != Qt::Key_unknown) out << seq;
    }
    return out;
}

// Builds the path from the lowest menu bit set in the command's mask: with menus = 6 the menu of
// bit 2 is used and bit 4 is not looked at. At most one parent menu is put in front. An unknown id
// gives an empty string.
QString CommandDisplayName(int id) {
    const CommandInfo* c = FindCommand(id);
    if (!c) return QString();
    const QString name = MenuText(c->text);
    // The shift finally pushes the bit out of the unsigned value, and the resulting 0 ends the
    // loop. A command in no menu therefore reaches the "(key)" form below, as does one whose
    // lowest bit has no menu entry.
    for (unsigned bit = 1; bit; bit <<= 1) {
        if (!(c->menus & bit)) continue;
        const MenuInfo* m = FindMenuInfo(MenuId(bit));
        if (!m) break;
        QString path = MenuText(m->title);
        if (const MenuInfo* parent = m->parent != kMenuNone ? FindMenuInfo(m->parent) : nullptr)
            path = MenuText(parent->title) + QStringLiteral(" ▸ ") + path;
        return path + QStringLiteral(" ▸ ") + name;
    }
    return name + QStringLiteral(" (key)");
}

KeyShortcutsDialog::KeyShortcutsDialog(const KeyBindings& keys, QWidget* parent)
    : QDialog(parent), m_Keys(keys), m_Ids(KeyBindings::Commands()) {
    setObjectName(QStringLiteral("KeyShortcuts"));
    setWindowTitle(tr("Keyboard Shortcuts"));
    auto* layout = new QVBoxLayout(this);
    m_Table = new QTableWidget(int(m_Ids.size()), 2, this);
    m_Table->setHorizontalHeaderLabels({tr("Command"), tr("Keys")});
    m_Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_Table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are not edited in place; keys change through m_Edit and the buttons.
    m_Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_Table->verticalHeader()->hide();
    m_Table->setAccessibleName(tr("Commands and their keys"));
    m_Table->setWhatsThis(tr("Every command with its keys; choose one to give it other keys."));
    m_Table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_Table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    layout->addWidget(m_Table, 1);

    auto* editRow = new QHBoxLayout;
    editRow->addWidget(new QLabel(tr("Keys of the chosen command:"), this));
    m_Edit = new QKeySequenceEdit(this);
    m_Edit->setAccessibleName(tr("Keys"));
    m_Edit->setWhatsThis(tr("Press the keys for the chosen command."));
    editRow->addWidget(m_Edit, 1);
    auto* clear = new QPushButton(tr("No Key"), this);
    editRow->addWidget(clear);
    layout->addLayout(editRow);

    m_Conflicts = new QLabel(this);
    m_Conflicts->setWordWrap(true);
    m_Conflicts->setAccessibleName(tr("Keys given twice"));
    m_Conflicts->setStyleSheet(QStringLiteral("color: #c00000"));
    layout->addWidget(m_Conflicts);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* habits = box->addButton(tr("Desktop Habits"), QDialogButtonBox::ResetRole);
    habits->setToolTip(
        tr("Save Ctrl+S, Send Ctrl+Shift+S, Select All Ctrl+A, Add Module Insert, "
           "Zoom In and Out Ctrl++ and Ctrl+-"));
    auto* defaults = box->addButton(tr("Defaults"), QDialogButtonBox::ResetRole);
    m_Ok = box->button(QDialogButtonBox::Ok);
    layout->addWidget(box);

    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(habits, &QPushButton::clicked, this, [this] {
        m_Keys.SetDesktopHabits();
        fill();
    });
    connect(defaults, &QPushButton::clicked, this, [this] {
        m_Keys.ResetAll();
        fill();
    });
    // Clearing the editor from code does not emit editingFinished, so keyTyped is called directly
    // to store the empty choice.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_Edit->clear();
        keyTyped();
    });
    connect(m_Table, &QTableWidget::currentCellChanged, this, [this] { rowChosen(); });
    connect(m_Edit, &QKeySequenceEdit::editingFinished, this, &KeyShortcutsDialog::keyTyped);
    // Must come after the widgets are made and m_Ok is set, since fill reaches m_Table, m_Edit,
    // m_Conflicts and m_Ok. With no row chosen yet it leaves the key editor disabled.
    fill();
    resize(560, 520);
}

// Rebuilds the whole table from m_Keys. The table owns the items and deletes the old ones when
// setItem replaces them. m_Filling makes rowChosen ignore signals during the loop; it is then
// called once when the rows are complete.
void KeyShortcutsDialog::fill() {
    m_Filling = true;
    for (int r = 0; r < int(m_Ids.size()); ++r) {
        const int id = m_Ids[size_t(r)];
        auto* name = new QTableWidgetItem(CommandDisplayName(id));
        auto* keys = new QTableWidgetItem(KeysText(m_Keys.Keys(id)));
        QFont f = keys->font();
        // Bold marks keys that differ from the command's default.
        f.setBold(!m_Keys.IsDefault(id));
        keys->setFont(f);
        m_Table->setItem(r, 0, name);
        m_Table->setItem(r, 1, keys);
    }
    m_Filling = false;
    rowChosen();
    showConflicts();
}

void KeyShortcutsDialog::rowChosen() {
    if (m_Filling) return;
    const int r = m_Table->currentRow();
    m_Edit->setEnabled(r >= 0);
    const QList<QKeySequence> seqs =
        r >= 0 ? KeySequencesOf(m_Keys.Keys(m_Ids[size_t(r)])) : QList<QKeySequence>{};
    // The editor holds one sequence, so a command with several keys shows its first. Setting it
    // from code does not emit editingFinished, so this does not run back into keyTyped.
    m_Edit->setKeySequence(seqs.isEmpty() ? QKeySequence() : seqs.front());
}

void KeyShortcutsDialog::keyTyped() {
    const int r = m_Table->currentRow();
    if (r < 0) return;
    const QKeySequence k = m_Edit->keySequence();
    KeyList keys;
    // The typed sequence replaces the command's whole key list, and an empty one leaves it without
    // keys. The portable form is the one KeySequencesOf parses; the native form is for display.
    if (!k.isEmpty()) keys.push_back(k.toString(QKeySequence::PortableText).toStdString());
    m_Keys.Set(m_Ids[size_t(r)], keys);
    fill();
    // Puts the selection back on the edited row after the rebuild.
    m_Table->setCurrentCell(r, 1);
}

void KeyShortcutsDialog::showConflicts() {
    QStringList lines;
    for (const KeyConflict& c : m_Keys.Conflicts()) {
        QStringList names;
        for (int id : c.commands) names << CommandDisplayName(id);
        const QList<QKeySequence> k = KeySequencesOf({c.key});
        // A conflict key that yields no sequence is shown by its raw text, so the message still
        // names it.
        const QString key = k.isEmpty() ? QString::fromStdString(c.key)
                                        : k.front().toString(QKeySequence::NativeText);
        lines << tr("%1 is given to %2").arg(key, names.join(QStringLiteral(", ")));
    }
    m_Conflicts->setText(lines.isEmpty() ? QString()
                                         : lines.join(QLatin1Char('\n')) +
                                               tr("\nA key given twice works for neither."));
    // OK stays disabled while any key is shared, so bindings with a conflict cannot be accepted.
    m_Ok->setEnabled(lines.isEmpty());
}

}  // namespace morvelin

#include "gui/app/ui_texts.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QSet>
#include <QTranslator>

#include "core/io/program_folder.h"
#include "core/ui/translate.h"
#include "gui/app/qt_ui.h"
#include "gui/app/title_fit.h"

namespace morvelin {

namespace {

// One catalog context for the whole editor: the texts are the system's
// own, the same wherever they show.
constexpr const char* kContext = "morvelin";
// Set on a widget whose texts were translated (never twice).
constexpr const char* kDoneProperty = "morvelinTextsDone";

// Every translation handed out: a text already translated (by a Tr of
// the code that made the widget) is not looked up again when it shows.
QSet<QString>& handedOut() {
    static QSet<QString> texts;
    return texts;
}

QString remember(QString t) {
    handedOut().insert(t);
    return t;
}

QString translated(const QString& text) {
    if (text.isEmpty() || handedOut().contains(text)) return text;
    if (const auto t = Translate(text.toStdString()))
        return remember(QString::fromUtf8(t->c_str()));
    return text;
}

QString plain(QString text) {
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':'))) text.chop(1);
    return text.trimmed();
}

// The label that stands for `field`: its buddy, the label in front of it
// in its row of a form, grid or box layout.
QLabel* labelOf(QWidget* field) {
    QWidget* window = field->window();
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy() == field) return l;
    QWidget* parent = field->parentWidget();
    if (!parent) return nullptr;
    for (QLayout* layout : parent->findChildren<QLayout*>()) {
        const int index = layout->indexOf(field);
        if (index < 0) continue;
        if (auto* form = qobject_cast<QFormLayout*>(layout))
            return qobject_cast<QLabel*>(form->labelForField(field));
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(index, &row, &column, &rows, &columns);
            for (int c = column - 1; c >= 0; --c)
                if (QLayoutItem* item = grid->itemAtPosition(row, c))
                    if (auto* l = qobject_cast<QLabel*>(item->widget())) return l;
            // A label above the field, in the same column.
            if (row > 0)
                if (QLayoutItem* item = grid->itemAtPosition(row - 1, column))
                    return qobject_cast<QLabel*>(item->widget());
            return nullptr;
        }
        if (qobject_cast<QBoxLayout*>(layout)) {
            for (int i = index - 1; i >= 0; --i) {
                QWidget* before = layout->itemAt(i)->widget();
                if (!before) continue;
                return qobject_cast<QLabel*>(before);
            }
            return nullptr;
        }
    }
    return nullptr;
}

// A name for an input control without one: its label, the group it
// stands in, or its tool tip.
void nameControl(QWidget* w) {
    if (!w->accessibleName().isEmpty() || w->focusPolicy() == Qt::NoFocus) return;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (!b->text().isEmpty()) return;  // the button's text names it
        if (!b->toolTip().isEmpty()) w->setAccessibleName(plain(b->toolTip()));
        return;
    }
    QString name;
    if (QLabel* l = labelOf(w)) name = plain(l->text());
    if (name.isEmpty())
        for (QWidget* p = w->parentWidget(); p && name.isEmpty(); p = p->parentWidget())
            if (auto* g = qobject_cast<QGroupBox*>(p)) name = plain(g->title());
    if (name.isEmpty()) name = plain(w->toolTip());
    if (!name.isEmpty()) w->setAccessibleName(name);
}

bool isInputControl(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
           qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w) ||
           w->inherits("QAbstractItemView") || w->inherits("QPlainTextEdit") ||
           w->inherits("QTextEdit") || w->inherits("QAbstractSlider");
}

void prepareOne(QWidget* w) {
    if (w->property(kDoneProperty).toBool()) return;
    w->setProperty(kDoneProperty, true);
    if (w->isWindow()) w->setWindowTitle(translated(w->windowTitle()));
    if (auto* l = qobject_cast<QLabel*>(w)) {
        // Rich text and plain text alike: the catalog holds them as shown.
        if (!l->text().isEmpty()) l->setText(translated(l->text()));
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(translated(b->text()));
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(translated(g->title()));
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setPlaceholderText(translated(e->placeholderText()));
    }
    if (!w->toolTip().isEmpty()) w->setToolTip(translated(w->toolTip()));
}

}  // namespace

QString Tr(const char* text) { return translated(QString::fromUtf8(text)); }
QString Tr(const QString& text) { return translated(text); }
QString Tr(const std::string& text) {
    if (const auto t = Translate(text)) return remember(QString::fromUtf8(t->c_str()));
    return toQ(text);
}

bool LoadTranslations() {
    auto* translator = new QTranslator(qApp);
    const QString folder =
        QString::fromLocal8Bit(JoinPath(CurrentDataFolders().shipped, "translations").c_str());
    if (!translator->load(QLocale(), QStringLiteral("morvelin"), QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

void PrepareTexts(QWidget* w) {
    prepareOne(w);
    for (QWidget* child : w->findChildren<QWidget*>()) prepareOne(child);
    // Names come once every label is translated.
    if (isInputControl(w)) nameControl(w);
    for (QWidget* child : w->findChildren<QWidget*>())
        if (isInputControl(child)) nameControl(child);
}

UiTexts::UiTexts(QObject* parent) : QObject(parent) {
    SetTranslateHook([](const std::string& text) -> std::optional<std::string> {
        const QString source = QString::fromUtf8(text.c_str());
        const QString t = QCoreApplication::translate(kContext, text.c_str());
        if (t == source) return std::nullopt;
        return t.toStdString();
    });
    qApp->installEventFilter(this);
}

UiTexts::~UiTexts() {
    if (qApp) qApp->removeEventFilter(this);
    SetTranslateHook({});
}

bool UiTexts::eventFilter(QObject* watched, QEvent* event) {
    // A window about to show for the first time: its texts, and those of
    // the widgets it holds by then. Every time a window shows, it is then
    // made as wide as its (translated) title needs, before it is mapped;
    // a message box fixes its own size when it shows, and the editor's own
    // fits itself then.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && !w->property(kDoneProperty).toBool()) PrepareTexts(w);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && !qobject_cast<QMessageBox*>(w) &&
            (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool))
            FitTitle(w);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace morvelin

// Every text the user sees goes through the one translation call, and the
// input controls of the dialogs have accessible names. A translator that
// marks every text it is asked for shows what passed through it.
#include "gui/app/ui_texts.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QTranslator>
#include <memory>

#include "core/ui/translate.h"
#include "gui/app/qt_ui.h"
#include "gui/comms/comms_type_dialog.h"
#include "gui/comms/serial_dialog.h"
#include "gui/dialogs/about_dialog.h"
#include "gui/dialogs/op_dialog.h"
#include "gui/dialogs/program_name_dialog.h"
#include "gui/dialogs/save_to_library_dialog.h"
#include "gui/prefs/user_setup_dialog.h"
#include "tests/gui/cut_texts.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/when_modal.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

// Marks each text of the editor's catalog context: "«text»".
class MarkingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char* = nullptr,
                      int = -1) const override {
        if (qstrcmp(context, "morvelin") != 0 || !source || !*source) return QString();
        return QStringLiteral("\u00ab") + QString::fromUtf8(source) + QStringLiteral("\u00bb");
    }
    bool isEmpty() const override { return false; }
};

bool marked(const QString& text) { return text.startsWith(QChar(0xab)); }

// Every text of the dialog's labels, buttons, group boxes and title was
// translated.
QStringList untranslated(QWidget* d) {
    QStringList out;
    if (!marked(d->windowTitle())) out << QStringLiteral("title ") + d->windowTitle();
    for (QLabel* l : d->findChildren<QLabel*>())
        if (!l->text().isEmpty() && !marked(l->text())) out << l->text();
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
        if (!b->text().isEmpty() && !marked(b->text())) out << b->text();
    for (QGroupBox* g : d->findChildren<QGroupBox*>())
        if (!g->title().isEmpty() && !marked(g->title())) out << g->title();
    return out;
}

// Input controls that tell assistive technology nothing about themselves.
QStringList unnamed(QWidget* d) {
    QStringList out;
    for (QWidget* w : d->findChildren<QWidget*>()) {
        const bool input = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                           qobject_cast<QComboBox*>(w) || qobject_cast<QListWidget*>(w);
        // A spin box's or a combo box's own line edit is named by its owner.
        if (!input || !w->isVisibleTo(d) || qobject_cast<QAbstractSpinBox*>(w->parentWidget()) ||
            qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        if (w->accessibleName().isEmpty())
            out << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                       w->objectName();
    }
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(d) && b->text().isEmpty() && b->accessibleName().isEmpty() &&
            b->focusPolicy() != Qt::NoFocus)
            out << QStringLiteral("button ") + b->objectName();
    return out;
}

}  // namespace

class UiTextsTest : public QObject {
    Q_OBJECT
    GuiFixture f;
    std::unique_ptr<MarkingTranslator> m_Translator;

private slots:
    void init() {
        f.start(QTest::currentTestFunction());
        m_Translator = std::make_unique<MarkingTranslator>();
        QCoreApplication::installTranslator(m_Translator.get());
    }
    void cleanup() {
        QCoreApplication::removeTranslator(m_Translator.get());
        f.stop();
    }

    void withoutACatalogTextsStayAsTheyAre() {
        QCoreApplication::removeTranslator(m_Translator.get());
        QVERIFY(f.launch({}));
        QVERIFY(!Translate("File").has_value());
        QCOMPARE(Tr("File"), QStringLiteral("File"));
        // A core text that is no UTF-8 (a Latin-1 file name) is kept whole.
        QCOMPARE(Tr(std::string("caf\xe9.ndr")), QStringLiteral("caf\u00e9.ndr"));
    }

    void menusAndTheCoresBoxesAreTranslated() {
        QVERIFY(f.launch({}));
        for (QAction* a : f.frame()->menuBar()->actions())
            QVERIFY2(marked(a->text()), qPrintable(a->text()));
        // A box of the core, through the Qt Ui: text, detail and caption.
        QtUi qt;
        bool seen = false;
        QString text, caption, detail;
        whenModal<QMessageBox>(seen, [&](QMessageBox* box) {
            text = box->text();
            caption = box->windowTitle();
            detail = box->informativeText();
            box->accept();
        });
        qt.detailBox("Cannot open file", "Open", "it is a folder", BoxIcon::Warning,
                     BoxButtons::Ok);
        QVERIFY(seen);
        QCOMPARE(text, QStringLiteral("\u00abCannot open file\u00bb"));
        QCOMPARE(caption, QStringLiteral("\u00abOpen\u00bb"));
        QCOMPARE(detail, QStringLiteral("\u00abit is a folder\u00bb"));
    }

    void dialogsShowTranslatedTextsAndNameTheirControls() {
        QVERIFY(f.launch({}));
        std::vector<std::unique_ptr<QDialog>> dialogs;
        dialogs.emplace_back(new UserSetupDialog(f.frame()));
        dialogs.emplace_back(new SerialDialog(f.frame()));
        dialogs.emplace_back(new CommsTypeDialog(f.frame(), 0));
        dialogs.emplace_back(new ProgramNameDialog("Chorus demo", "me", f.frame()));
        dialogs.emplace_back(new SaveToLibraryDialog({"delays", "filters"}, f.frame()));
        dialogs.emplace_back(new OpDialog(f.frame()->Database(), f.frame()));
        dialogs.emplace_back(new AboutDialog(f.frame()));
        for (const auto& d : dialogs) {
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d.get()));
            const QString which = QString::fromLatin1(d->metaObject()->className());
            QVERIFY2(untranslated(d.get()).isEmpty(),
                     qPrintable(which + QStringLiteral(": ") + untranslated(d.get()).join(" | ")));
            QVERIFY2(unnamed(d.get()).isEmpty(),
                     qPrintable(which + QStringLiteral(": ") + unnamed(d.get()).join(" | ")));
            // The translated texts (two characters longer here) still fit.
            QVERIFY2(CutTexts(d.get()).isEmpty(),
                     qPrintable(which + QStringLiteral(": ") + CutTexts(d.get()).join(" | ")));
            // Shown again, nothing is translated twice.
            d->hide();
            d->show();
            QVERIFY(!d->windowTitle().startsWith(QStringLiteral("\u00ab\u00ab")));
            d->close();
        }
    }
};

QTEST_MAIN(UiTextsTest)
#include "ui_texts_test.moc"

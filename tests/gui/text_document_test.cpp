// The general text document offscreen: a program edited as text and
// written back, ordinary text files, find and replace.
#include "gui/textdoc/text_document.h"

#include <sys/stat.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

#include "core/edit/text_writeback.h"
#include "core/nodrel/nodrel_writer.h"
#include "gui/dialogs/find_replace_dialog.h"
#include "gui/textdoc/text_view.h"
#include "tests/gui/editing_fixture.h"

using namespace morvelin;
using namespace morvelin::testing;

namespace {

// Replaces the first `what` in the view as typing would.
void typeOver(CTextVw& view, const QString& what, const QString& with) {
    // QTextDocument::find returns a cursor with the match selected, so making it the view's cursor
    // lets the first typed key replace the whole match. A failed check returns only from this
    // helper: the test is marked as failed, but its caller runs on.
    QTextCursor c = view.document()->find(what);
    QVERIFY(!c.isNull());
    view.setTextCursor(c);
    QTest::keyClicks(&view, with);
}

}  // namespace

// QtTest runs init before and cleanup after each test and each data row, so the tests share no
// program state. Every test that needs a view declares its CTextDocument first: locals are
// destroyed in reverse order, so the view goes before the document it points to.
class EditTextTest : public QObject {
    Q_OBJECT
    EditGuiFixture f;

private slots:
    void init() { f.start(QTest::currentTestFunction()); }
    void cleanup() { f.stop(); }

    void closingAnUnchangedProgramTextAsksNothing() {
        // The program is written out as text before and after, which catches a rewrite that
        // CanClose alone would not reveal.
        const std::string before = ProgramText(*f.program);
        CTextDocument doc;
        QVERIFY(doc.OpenFromProgram(*f.doc, *f.db));
        CTextVw view(&doc);
        view.show();
        QCOMPARE(doc.PathName(), std::string(kProgramTextDocName));
        QCOMPARE(view.windowTitle(), QStringLiteral("UNTITLED.TXT"));
        QVERIFY(view.toPlainText().contains(QStringLiteral("KNOB \"k1\" 0.25")));
        QVERIFY(doc.CanClose());
        // CanClose may return true after a question as well; the empty list of boxes proves that
        // none was asked.
        QVERIFY(f.ui->boxes.empty());
        QCOMPARE(ProgramText(*f.program), before);
        QVERIFY(!f.doc->IsModified());
    }

    void editingAValueAndAnsweringYesWritesItBack() {
        CTextDocument doc;
        QVERIFY(doc.OpenFromProgram(*f.doc, *f.db));
        CTextVw view(&doc);
        view.show();
        // The spy must exist before CanClose, since a QSignalSpy counts only the signals sent
        // after it was made.
        QSignalSpy written(&doc, &CTextDocument::programWrittenBack);
        typeOver(view, QStringLiteral("0.25"), QStringLiteral("0.75"));
        QVERIFY(doc.IsModified());
        // The reply is set up before CanClose because the question is asked and answered inside
        // that call.
        f.ui->answer(BoxAnswer::Yes);
        QVERIFY(doc.CanClose());
        QCOMPARE(f.ui->last().text, std::string(kSaveTextQuestion));
        QCOMPARE(f.ui->last().caption, std::string(kEditingAsTextCaption));
        QCOMPARE(f.ui->last().buttons, BoxButtons::YesNo);
        QCOMPARE(f.F("k1", "value")->value(), std::string("0.75"));
        // The fields are looked up again by name after the write back, so the check covers the
        // link in the program as it now stands, besides the edited value.
        QCOMPARE(f.F("f2", "in")->source(), f.F("f1", "out"));
        QVERIFY(f.doc->IsModified());
        QCOMPARE(written.count(), 1);
        // Writing back marks the program as modified yet leaves no step to undo in the current
        // group.
        QVERIFY(!CurrentUndoGroup()->HasSteps());
    }

    void aTextThatReadsAsNothingStaysOpen() {
        const std::string before = ProgramText(*f.program);
        CTextDocument doc;
        QVERIFY(doc.OpenFromProgram(*f.doc, *f.db));
        CTextVw view(&doc);
        view.show();
        view.selectAll();
        // With everything selected, the first key wipes the program text, and what remains does
        // not read as a program. Yes then cannot be carried out, so CanClose returns false and the
        // program keeps its old contents.
        QTest::keyClicks(&view, "nothing here");
        f.ui->answer(BoxAnswer::Yes);
        QVERIFY(!doc.CanClose());  // the edits are not thrown away
        QCOMPARE(ProgramText(*f.program), before);
        QVERIFY(!f.doc->IsModified());
        // No is the way out of a text that cannot be written back: the window may close and the
        // program stays untouched.
        f.ui->answer(BoxAnswer::No);
        QVERIFY(doc.CanClose());
        QCOMPARE(ProgramText(*f.program), before);
    }

    void ordinaryTextFileFindReplaceAndSave() {
        const std::string path = (f.dir / "notes.txt").string();
        {
            // The inner scope destroys the QFile, which flushes and closes it, before the document
            // reads the same path.
            QFile out(QString::fromStdString(path));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("one two one\nthree one\n");
        }
        CTextDocument doc;
        QVERIFY(doc.OnOpenDocument(path));
        QVERIFY(!doc.HasProgram());
        CTextVw view(&doc);
        view.show();
        QCOMPARE(view.windowTitle(), QStringLiteral("NOTES.TXT"));
        // The second argument asks for matching case: with false "TWO" finds "two", with true the
        // same search fails and shows a box.
        QVERIFY(view.FindNext(QStringLiteral("TWO"), false));
        QCOMPARE(view.textCursor().selectedText(), QStringLiteral("two"));
        QVERIFY(!view.FindNext(QStringLiteral("TWO"), true));
        QCOMPARE(f.ui->last().text, std::string("Cannot find \"TWO\""));
        // Two matches in the first line and one in the second give 3.
        QCOMPARE(view.ReplaceAll(QStringLiteral("one"), QStringLiteral("1"), true), 3);
        view.undo();  // one step takes every replacement back
        QCOMPARE(view.toPlainText(), QStringLiteral("one two one\nthree one\n"));
        // Redo restores the replacements, so the text differs from the file again and the bytes
        // read back below hold 1 in place of one.
        view.redo();
        // Closing asks the usual question; Yes saves the file.
        f.ui->answer(BoxAnswer::Yes);
        QVERIFY(doc.CanClose());
        // An ordinary file gets a Cancel button, unlike the program text, which is asked about
        // with Yes and No alone.
        QCOMPARE(f.ui->last().buttons, BoxButtons::YesNoCancel);
        QFile in(QString::fromStdString(path));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), QByteArray("1 two 1\nthree 1\n"));
        // Cancel keeps the window open.
        view.appendPlainText(QStringLiteral("more"));
        // The save above settled the earlier changes; the appended text is what makes CanClose ask
        // once more.
        f.ui->answer(BoxAnswer::Cancel);
        QVERIFY(!doc.CanClose());
    }

    void aFileWithCrLfLinesIsSavedWithThem() {
        const std::string path = (f.dir / "dos.txt").string();
        {
            QFile out(QString::fromStdString(path));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("one\r\ntwo\r\n");
        }
        CTextDocument doc;
        QVERIFY(doc.OnOpenDocument(path));
        CTextVw view(&doc);
        view.show();
        typeOver(view, QStringLiteral("two"), QStringLiteral("2"));
        QVERIFY(doc.OnSaveDocument(path));
        QFile in(QString::fromStdString(path));
        // Opened without QIODevice::Text, so Qt translates no line ends and the comparison sees
        // the real CR LF bytes.
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), QByteArray("one\r\n2\r\n"));
    }

    // A folder, a FIFO or a file above the size limit opened as text is
    // refused at once with the reason (a FIFO never blocks the editor); a
    // save onto what is no regular file shows the box with its reason and
    // leaves the text modified in the window.
    void textFilesThatAreNoRegularFiles_data() {
        // QFETCH finds the columns by these names and types, so a renamed column must be changed
        // in both functions.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << "folder"
                                << "it is a folder";
        QTest::newRow("fifo") << "fifo"
                              << "it is not a regular file";
        QTest::newRow("too large") << "large"
                                   << "it is larger than 64 MiB";
    }
    void textFilesThatAreNoRegularFiles() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const std::filesystem::path path = f.dir / (kind.toStdString() + ".txt");
        if (kind == "folder") {
            std::filesystem::create_directory(path);
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        } else {
            QFile out(QString::fromStdString(path.string()));
            QVERIFY(out.open(QIODevice::WriteOnly));
            // One byte above the limit is the smallest size to be refused. Converting to qint64
            // before adding keeps the sum out of a narrower type.
            QVERIFY(out.resize(qint64(kMaxTextFileBytes) + 1));  // sparse
        }
        CTextDocument doc;
        QVERIFY(!doc.OnOpenDocument(path.string()));
        QCOMPARE(doc.OpenError(), reason.toStdString());
        QVERIFY(doc.TextDocument()->isEmpty());
        if (kind == "large") return;  // a regular file: a save may replace it

        CTextDocument other;
        CTextVw view(&other);
        view.show();
        QTest::keyClicks(&view, "kept");
        // Emptying the list makes the count of 1 below stand for the box of the save alone.
        f.ui->clear();
        QVERIFY(!other.OnSaveDocument(path.string()));
        QCOMPARE(int(f.ui->boxes.size()), 1);
        QCOMPARE(f.ui->last().text, path.string());
        QCOMPARE(f.ui->last().caption, std::string("Cannot write to file"));
        QCOMPARE(f.ui->last().detail, reason.toStdString());
        QVERIFY(other.IsModified());
        QCOMPARE(view.toPlainText(), QStringLiteral("kept"));
    }

    void sendHandsOverTheWholeText() {
        CTextDocument doc;
        QVERIFY(doc.OpenFromProgram(*f.doc, *f.db));
        CTextVw view(&doc);
        std::string sent;
        connect(&view, &CTextVw::sendRequested, this, [&sent](const std::string& t) { sent = t; });
        QVERIFY(view.RequestSend());
        std::string expected;
        QVERIFY(ProgramToText(*f.program, expected));
        QCOMPARE(sent, expected);
        // One character over the limit is the shortest text that must be refused.
        view.setPlainText(QString(int(kMaxProgramText) + 1, QLatin1Char('x')));
        // Without this the text from the first send would still be there, and the check for an
        // empty string would fail.
        sent.clear();
        QVERIFY(!view.RequestSend());
        QVERIFY(sent.empty());
        QCOMPARE(f.ui->last().text, std::string(kTextTooLongText));
    }

    void findDialogDrivesTheView() {
        CTextDocument doc;
        QVERIFY(doc.OpenFromProgram(*f.doc, *f.db));
        CTextVw view(&doc);
        view.show();
        view.ShowFindDialog(true);
        auto* d = view.findChild<FindReplaceDialog*>();
        QVERIFY(d);
        d->FindEdit()->setText(QStringLiteral("FILT"));
        // Replacing the word by itself lets Replace All run while the program's text keeps its
        // wording.
        d->ReplaceEdit()->setText(QStringLiteral("FILT"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("findNext")), Qt::LeftButton);
        QCOMPARE(view.textCursor().selectedText(), QStringLiteral("FILT"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("replaceAll")), Qt::LeftButton);
        QVERIFY(f.ui->boxes.empty());
        d->close();
    }
};

// Makes the QApplication and runs the private slots. The moc output is included after it because a
// Q_OBJECT class declared in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(EditTextTest)
#include "text_document_test.moc"

/*
 * Turns the core's requests for boxes, file choosers, status messages and clipboard access into Qt
 * calls. Constructing a QtUi registers it through setUi and its destructor passes back what that
 * call returned, so nested instances must be destroyed in reverse order of creation. Displayed
 * strings go through Tr, clipboard text through toQ and fromQ, and file names through their own
 * pair of conversions. Boxes and choosers block in exec(), after which the Qt result is mapped to
 * the core's types. m_WaitDepth is shared state: it counts the wait cursors still up, and
 * detailBox reads it to decide whether to cover them with an arrow.
 */
#include "gui/app/qt_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QStringDecoder>
#include <algorithm>

#include "gui/app/title_fit.h"
#include "gui/app/ui_texts.h"

namespace morvelin {

// Names that differ only in case or punctuation share one type: "A_B" and "a b" both end in "a-b".
// setClipboard and clipboardData must both build the type here, or data put on the clipboard is
// not found again.
QString PrivateMimeType(const std::string& formatName) {
    QString name = QString::fromLatin1(formatName.c_str()).toLower();
    for (QChar& c : name)
        if (!c.isLetterOrNumber()) c = QLatin1Char('-');
    return QStringLiteral("application/x-morvelin-") + name;
}

// The byte E9 alone is invalid UTF-8 and falls back to Latin-1 "é"; the bytes C3 A9 decode as
// UTF-8 to the same "é". Stateless makes a sequence cut off at the end count as an error instead
// of being kept for a next call. Decoding happens on conversion to QString, so out must be built
// before hasError() is asked.
QString toQ(const std::string& s) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString out = utf8.decode(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
    if (!utf8.hasError()) return out;
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Not the inverse of toQ for UTF-8 input: C3 A9 comes in as "é" and goes back as the single byte
// E9. Paths therefore use the pair below.
std::string fromQ(const QString& s) { return s.toLatin1().toStdString(); }
std::string pathFromQ(const QString& s) { return s.toLocal8Bit().toStdString(); }
QString pathToQ(const std::string& s) {
    return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size()));
}

QtUi::QtUi() { m_Previous = setUi(this); }

// Qt keeps override cursors on an application-wide stack that outlives this object, so waits still
// open are ended here.
QtUi::~QtUi() {
    while (m_WaitDepth > 0) endWaitCursor();
    setUi(m_Previous);
}

void QtUi::setStatusBar(QStatusBar* bar) { m_StatusBar = bar; }

// The active modal dialog comes first, so that a box raised from inside a dialog opens over it and
// not over the window behind. The result is null when no window is active, which makes the new
// dialog a top-level window.
QWidget* QtUi::dialogParent() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    return w;
}

namespace {

QMessageBox::Icon qtIcon(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Error: return QMessageBox::Critical;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(BoxButtons b) {
    switch (b) {
    case BoxButtons::Ok: return QMessageBox::Ok;
    case BoxButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case BoxButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case BoxButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case BoxButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Needs the offered set as well as the result, because a result that is none of the known buttons
// must still become one of the choices: No for a YesNo box, which has no Cancel.
BoxAnswer fromQtButton(int b, BoxButtons buttons) {
    switch (b) {
    case QMessageBox::Ok: return BoxAnswer::Ok;
    case QMessageBox::Cancel: return BoxAnswer::Cancel;
    case QMessageBox::Yes: return BoxAnswer::Yes;
    case QMessageBox::No: return BoxAnswer::No;
    case QMessageBox::Retry: return BoxAnswer::Retry;
    default: break;
    }
    // Closed through the window's close button: the escape answer.
    switch (buttons) {
    case BoxButtons::Ok: return BoxAnswer::Ok;
    case BoxButtons::YesNo: return BoxAnswer::No;
    default: return BoxAnswer::Cancel;
    }
}

QString captionOf(const std::string& caption) {
    return Tr(caption.empty() ? std::string(kAppTitle) : caption);
}

}  // namespace

BoxAnswer QtUi::messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                           BoxButtons buttons) {
    return detailBox(text, caption, std::string(), icon, buttons);
}

BoxAnswer QtUi::detailBox(const std::string& text, const std::string& caption,
                          const std::string& detail, BoxIcon icon, BoxButtons buttons) {
    // Plain text is set because a QMessageBox otherwise guesses the format and would render text
    // that looks like HTML.
    MessageBox box(qtIcon(icon), captionOf(caption), Tr(text), qtButtons(buttons), dialogParent());
    box.setTextFormat(Qt::PlainText);
    if (!detail.empty()) {
        // This call creates the informative label, so the lookup by Qt's internal object name has
        // to come after it. If no such label is found, its format is simply left alone.
        box.setInformativeText(Tr(detail));
        // A path or a token from a file is shown as it is, never as markup.
        if (auto* l = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            l->setTextFormat(Qt::PlainText);
    }
    // Boxes are reported while a wait cursor may be up: show the arrow.
    if (m_WaitDepth > 0) QApplication::setOverrideCursor(Qt::ArrowCursor);
    // The arrow lies on top of the wait cursors and m_WaitDepth does not count it; one restore
    // uncovers the wait cursor again. Both tests read the depth, so begin and end calls made while
    // the box is open have to balance.
    const int r = box.exec();
    if (m_WaitDepth > 0) QApplication::restoreOverrideCursor();
    return fromQtButton(r, buttons);
}

BoxAnswer QtUi::captionBox(const std::string& text, const std::string& caption, bool yesNo,
                           bool& dontShowAgain) {
    MessageBox box(yesNo ? QMessageBox::Question : QMessageBox::Information, captionOf(caption),
                   Tr(text), yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                   dialogParent());
    box.setTextFormat(Qt::PlainText);
    auto* check = new QCheckBox(Tr("Don't show this again"), &box);
    box.setCheckBox(check);
    const int r = box.exec();
    // Read while the box, which owns the check box, still exists. The tick counts whatever the
    // answer was, including closing the window.
    dontShowAgain = check->isChecked();
    return fromQtButton(r, yesNo ? BoxButtons::YesNo : BoxButtons::Ok);
}

void QtUi::setStatusText(const std::string& text) {
    // The QPointer turns null when the bar is deleted, so messages arriving before a bar is set or
    // after it is gone are dropped.
    if (!m_StatusBar) return;
    m_StatusBar->showMessage(Tr(text.empty() ? std::string(kIdlePrompt) : text));
}

void QtUi::beginWaitCursor() {
    ++m_WaitDepth;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUi::endWaitCursor() {
    // A surplus call is ignored; otherwise it would pop an override cursor that some other code
    // had pushed.
    if (m_WaitDepth <= 0) return;
    --m_WaitDepth;
    QApplication::restoreOverrideCursor();
}

namespace {
QString filterString(const std::vector<FileFilter>& filters) {
    QStringList parts;
    for (const FileFilter& f : filters) {
        // The pattern list in the last parentheses is what the dialog
        // matches; the name itself may show patterns of its own.
        QString pattern = toQ(f.pattern);
        // Qt separates patterns by spaces and whole filters by ";;", so "*.a;*.b" has to become
        // "(*.a *.b)".
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        parts << Tr(f.name) + QStringLiteral(" (") + pattern + QStringLiteral(")");
    }
    return parts.join(QStringLiteral(";;"));
}

// Names that show their patterns already are shown alone: the dialog
// would otherwise show the patterns a second time after them.
void showFilterNames(QFileDialog& dlg, const std::vector<FileFilter>& filters) {
    // The option applies to the whole dialog, so a single name without a parenthesis keeps the
    // details shown for all. all_of is true for an empty list, hence the separate test.
    const bool named =
        !filters.empty() && std::all_of(filters.begin(), filters.end(), [](const FileFilter& f) {
            return f.name.find('(') != std::string::npos;
        });
    dlg.setOption(QFileDialog::HideNameFilterDetails, named);
}

// The one extension a filter stands for ("*.ndx" gives "ndx"); empty for a
// filter of several patterns or of no fixed extension.
QString filterExtension(const FileFilter& f) {
    // "*.*" passes the first test but leaves "*", which the wildcard check below rejects.
    const QString pattern = toQ(f.pattern).trimmed();
    if (!pattern.startsWith(QLatin1String("*.")) || pattern.contains(QLatin1Char(' ')) ||
        pattern.contains(QLatin1Char(';')))
        return QString();
    const QString ext = pattern.mid(2);
    if (ext.isEmpty() || ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?')))
        return QString();
    return ext;
}

// A save dialog offers the form of the filter shown: the filter of the
// offered name's extension is the one selected first, and choosing another
// filter gives the typed name that filter's extension.
void followFilterExtensions(QFileDialog& dlg, const std::vector<FileFilter>& filters,
                            const std::string& path) {
    const QStringList names = dlg.nameFilters();
    // Names and filters are matched by index from here on. A filter name containing ";;" would
    // split into more entries, and then nothing is linked.
    if (names.size() != int(filters.size())) return;
    const QString offered = QFileInfo(pathToQ(path)).suffix();
    for (size_t i = 0; i < filters.size(); ++i)
        if (!offered.isEmpty() &&
            filterExtension(filters[i]).compare(offered, Qt::CaseInsensitive) == 0) {
            // The handler is not connected yet, so the suffix for this first selection is set by
            // hand.
            dlg.selectNameFilter(names[int(i)]);
            dlg.setDefaultSuffix(filterExtension(filters[i]));
            break;
        }
    // The lambda holds copies of the lists but only a reference to dlg; with dlg as both sender
    // and context, the connection ends with the dialog.
    QObject::connect(
        &dlg, &QFileDialog::filterSelected, &dlg, [&dlg, names, filters](const QString& name) {
            const int i = names.indexOf(name);
            if (i < 0) return;
            const QString ext = filterExtension(filters[size_t(i)]);
            if (ext.isEmpty()) return;
            dlg.setDefaultSuffix(ext);
            const QStringList chosen = dlg.selectedFiles();
            if (chosen.isEmpty()) return;
            const QFileInfo typed(chosen.front());
            if (typed.fileName().isEmpty() || typed.isDir()) return;
            // Only an extension of one of the filters is replaced: a name the
            // user gave an extension of their own keeps it.
            bool known = false;
            for (const FileFilter& f : filters)
                known =
                    known || filterExtension(f).compare(typed.suffix(), Qt::CaseInsensitive) == 0;
            // This comparison is case-sensitive while the one above is not: "plan.TXT" is known
            // and gets respelled "plan.txt".
            if (!known || typed.suffix() == ext) return;
            // Only the last extension is exchanged, so "a.b.ndx" becomes "a.b.txt". The name is
            // passed without a folder, which keeps the dialog where the user has browsed to.
            dlg.selectFile(typed.completeBaseName() + QLatin1Char('.') + ext);
        });
}
}  // namespace

std::optional<std::string> QtUi::chooseOpenFile(const std::string& title, const std::string& folder,
                                                const std::vector<FileFilter>& filters) {
    QFileDialog dlg(dialogParent(), Tr(title), pathToQ(folder), filterString(filters));
    dlg.setObjectName(QStringLiteral("OpenFileDialog"));
    showFilterNames(dlg, filters);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return pathFromQ(dlg.selectedFiles().front());
}

std::optional<std::string> QtUi::chooseSaveFile(const std::string& title, const std::string& path,
                                                const std::vector<FileFilter>& filters,
                                                const std::string& defaultExtension) {
    QFileDialog dlg(dialogParent(), Tr(title), pathToQ(path), filterString(filters));
    dlg.setObjectName(QStringLiteral("SaveFileDialog"));
    showFilterNames(dlg, filters);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    QString ext = toQ(defaultExtension);
    if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    // Both ".txt" and "txt" arrive here as "txt"; a wildcard is no usable suffix and is skipped.
    if (!ext.isEmpty() && !ext.contains(QLatin1Char('?')) && !ext.contains(QLatin1Char('*')))
        dlg.setDefaultSuffix(ext);
    if (!path.empty()) dlg.selectFile(pathToQ(path));
    // Runs after the default suffix is set because a filter matching the offered name overrides
    // it: "a.ndx" with a default of ".txt" ends up with ndx if there is an "*.ndx" filter.
    followFilterExtensions(dlg, filters, path);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return pathFromQ(dlg.selectedFiles().front());
}

void QtUi::setClipboard(const std::string& text, const std::string& privateFormat,
                        const std::string& privateData) {
    auto* mime = new QMimeData;
    mime->setText(toQ(text));
    // Both forms go into one QMimeData because setMimeData replaces the whole clipboard content
    // and takes ownership of the object. Empty private data is left out, matching clipboardData,
    // which reports it as absent.
    if (!privateFormat.empty() && !privateData.empty())
        mime->setData(PrivateMimeType(privateFormat),
                      QByteArray(privateData.data(), static_cast<qsizetype>(privateData.size())));
    QApplication::clipboard()->setMimeData(mime);
}

std::string QtUi::clipboardText() { return fromQ(QApplication::clipboard()->text()); }

std::optional<std::string> QtUi::clipboardData(const std::string& privateFormat) {
    // The clipboard owns this object, so it is not deleted here, and the bytes are copied out with
    // their explicit length, which keeps embedded zero bytes.
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    const QString type = PrivateMimeType(privateFormat);
    if (!mime || !mime->hasFormat(type)) return std::nullopt;
    const QByteArray data = mime->data(type);
    if (data.isEmpty()) return std::nullopt;
    return std::string(data.constData(), static_cast<size_t>(data.size()));
}

}  // namespace morvelin

/*
 * Shows the manual, and pages made from the module database, in one window that is kept and
 * reused. The Show methods go through bringUp, which settles the owner, refills the module list
 * and raises the window, and then point the browser at a qthelp URL. HelpBrowser::loadResource
 * turns that URL into a page, from the database for operators and from the help engine otherwise.
 * Links, index, search results and the module list end in the same setSource call. The database is
 * fetched anew on every bringUp, so a page has to be set after it.
 */
#include "gui/help/help_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLockFile>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/dbase/ndr_dbase.h"
#include "core/edit/module_help.h"
#include "core/help/help_pages.h"
#include "gui/app/main_frame.h"
#include "gui/app/morvelin_app.h"

namespace morvelin {

namespace {

constexpr const char* kOperatorPagePrefix = "operator-";
constexpr const char* kRegisteredTimeKey = "MorvelinManualTime";

QString FromStd(const std::string& s) { return QString::fromUtf8(s.data(), int(s.size())); }

const NdrDbase* CurrentDatabase() {
    CMorvelinApp* app = CMorvelinApp::Instance();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    return frame ? &frame->Database() : nullptr;
}

// Climbs from the widget through its parents and tries the object name first, then the class name
// without its namespace. The front page as an answer counts as no match, so an unknown button in a
// dialog gets the dialog's page. A null widget skips the loop and gets the front page.
QString PageOf(const QWidget* w) {
    for (const QWidget* at = w; at; at = at->parentWidget()) {
        QString cls = QString::fromLatin1(at->metaObject()->className());
        cls.remove(QStringLiteral("morvelin::"));
        for (const QString& name : {at->objectName(), cls}) {
            const std::string page = PageForWindow(name.toStdString());
            if (page != kHelpFrontPage) return FromStd(page);
        }
    }
    return QString::fromLatin1(kHelpFrontPage);
}

// A QPointer turns null when the window is deleted, for instance along with a dialog that owns it;
// Instance then makes a new one instead of returning a dangling pointer.
QPointer<HelpWindow>& TheWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

}  // namespace

QUrl ManualUrl(const QString& file) {
    return QUrl(QStringLiteral("qthelp://%1/doc/%2").arg(QLatin1String(kHelpNamespace), file));
}

// The name is percent-encoded because it becomes part of a path: a space turns into %20. The
// prefix is what loadResource knows these pages by.
QUrl OperatorUrl(const std::string& name) {
    return ManualUrl(QLatin1String(kOperatorPagePrefix) +
                     QString::fromUtf8(QUrl::toPercentEncoding(FromStd(name))) +
                     QStringLiteral(".html"));
}

HelpBrowser::HelpBrowser(QHelpEngine* engine, QWidget* parent)
    : QTextBrowser(parent), m_Engine(engine) {
    setObjectName(QStringLiteral("HelpBrowser"));
    setOpenLinks(true);
    setOpenExternalLinks(false);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& url) {
    if (url.scheme() == QLatin1String("qthelp")) {
        const QString file = url.fileName();
        // An operator page is made on request: "operator-ADD.html" loses the 9 characters of the
        // prefix and the 5 of ".html", and ADD is looked up in the database. Without a database,
        // or when OperatorHelp returns false, the request falls through to the help file.
        if (file.startsWith(QLatin1String(kOperatorPagePrefix)) && m_Db) {
            QString name = file.mid(int(std::strlen(kOperatorPagePrefix)));
            name.chop(int(std::strlen(".html")));
            name = QUrl::fromPercentEncoding(name.toUtf8());
            ModuleHelp help;
            if (OperatorHelp(m_Db->FindOperator(name.toStdString()), help))
                return FromStd(ModuleHelpHtml(help));
        }
        if (m_Engine) {
            const QByteArray data = m_Engine->fileData(url);
            if (!data.isEmpty()) return data;
        }
        return QString();
    }
    return QTextBrowser::loadResource(type, url);
}

HelpWindow* HelpWindow::Instance() {
    if (!TheWindow()) TheWindow() = new HelpWindow();
    return TheWindow();
}

QString HelpWindow::HelpFilePath() {
    const QDir exe(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {exe.filePath(QStringLiteral("morvelin.qch")),
          exe.filePath(QStringLiteral("../share/morvelin/morvelin.qch"))}) {
        // The canonical path resolves links and "..", which gives one spelling for one file; the
        // constructor compares it with the path stored in the collection.
        if (QFileInfo(candidate).isFile()) return QFileInfo(candidate).canonicalFilePath();
    }
    return QString();
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Morvelin Help"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    // The help collection is the user's own (it holds the search index),
    // in the cache folder; it registers the help file of this program.
    const QString qch = HelpFilePath();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                          QStringLiteral("/morvelin/help");
    QDir().mkpath(cache);
    m_Engine = new QHelpEngine(cache + QStringLiteral("/morvelin.qhc"), this);
    // The collection is written: it registers the help file and keeps the
    // search index (engines are read-only unless told).
    m_Engine->setReadOnly(false);
    QString problem;
    if (qch.isEmpty()) {
        problem = QStringLiteral("The manual (morvelin.qch) is not installed with this program.");
    } else {
        // Editors of the same user share this cache, and the lock file makes them take turns at
        // set-up and registration. The wait ends after 5 seconds and the work then goes on without
        // the lock. Leaving this block releases it.
        QLockFile lock(cache + QStringLiteral("/morvelin.lock"));
        lock.tryLock(5000);
        m_Engine->setupData();
        const QString ns = QHelpEngineCore::namespaceName(qch);
        const QString stamp = QFileInfo(qch).lastModified().toString(Qt::ISODateWithMs);
        bool fresh = false;
        // Registers again when the collection knows another path, as when a build tree and an
        // installed program share the cache, or when the file has a new modification time. The old
        // registration goes first because the engine refuses a namespace it already has. The stamp
        // is stored after success, so a failed attempt is repeated when the window is next made.
        if (m_Engine->documentationFileName(ns) != qch ||
            m_Engine->customValue(QLatin1String(kRegisteredTimeKey)).toString() != stamp) {
            m_Engine->unregisterDocumentation(ns);
            if (m_Engine->registerDocumentation(qch)) {
                m_Engine->setCustomValue(QLatin1String(kRegisteredTimeKey), stamp);
                // A new registration makes the search index out of date, so it is rebuilt below;
                // that also happens when the index folder is gone.
                fresh = true;
            }
        }
        m_HasManual = m_Engine->registeredDocumentations().contains(ns);
        if (!m_HasManual)
            problem = m_Engine->error();
        else if (fresh || !QFileInfo::exists(cache + QStringLiteral("/.morvelin/fts")))
            m_Engine->searchEngine()->reindexDocumentation();
    }

    m_Browser = new HelpBrowser(m_Engine, this);
    m_Browser->SetDatabase(CurrentDatabase());
    m_Tabs = new QTabWidget(this);
    m_Tabs->setObjectName(QStringLiteral("HelpTabs"));

    QHelpContentWidget* contents = m_Engine->contentWidget();
    contents->setObjectName(QStringLiteral("HelpContents"));
    // The order of the tabs matters: ShowIndex, ShowModules and ShowOperator pick theirs by
    // number, Index being 1 and Modules 3.
    m_Tabs->addTab(contents, QStringLiteral("Contents"));
    connect(contents, &QHelpContentWidget::linkActivated, this, [this](const QUrl& u) { open(u); });
    // The contents are built in the background, so the top level is expanded when the model
    // reports them, not here.
    connect(m_Engine->contentModel(), &QHelpContentModel::contentsCreated, contents,
            [contents] { contents->expandToDepth(0); });

    auto* indexPage = new QWidget(m_Tabs);
    auto* indexLayout = new QVBoxLayout(indexPage);
    m_IndexFilter = new QLineEdit(indexPage);
    m_IndexFilter->setObjectName(QStringLiteral("HelpIndexFilter"));
    m_IndexFilter->setPlaceholderText(QStringLiteral("Type a word"));
    QHelpIndexWidget* index = m_Engine->indexWidget();
    index->setObjectName(QStringLiteral("HelpIndex"));
    indexLayout->addWidget(m_IndexFilter);
    indexLayout->addWidget(index, 1);
    connect(m_IndexFilter, &QLineEdit::textChanged, index,
            [index](const QString& t) { index->filterIndices(t); });
    connect(m_IndexFilter, &QLineEdit::returnPressed, index,
            &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& link, const QString&) { open(link.url); });
    connect(index, &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink>& links, const QString&) {
                if (!links.isEmpty()) open(links.first().url);
            });
    m_Tabs->addTab(indexPage, QStringLiteral("Index"));

    auto* searchPage = new QWidget(m_Tabs);
    auto* searchLayout = new QVBoxLayout(searchPage);
    QHelpSearchEngine* search = m_Engine->searchEngine();
    QHelpSearchQueryWidget* query = search->queryWidget();
    QHelpSearchResultWidget* results = search->resultWidget();
    searchLayout->addWidget(query);
    searchLayout->addWidget(results, 1);
    connect(query, &QHelpSearchQueryWidget::search, search,
            [search, query] { search->search(query->searchInput()); });
    connect(results, &QHelpSearchResultWidget::requestShowLink, this,
            [this](const QUrl& u) { open(u); });
    m_Tabs->addTab(searchPage, QStringLiteral("Search"));

    auto* modulesPage = new QWidget(m_Tabs);
    auto* modulesLayout = new QVBoxLayout(modulesPage);
    m_ModuleFilter = new QLineEdit(modulesPage);
    m_ModuleFilter->setObjectName(QStringLiteral("HelpModuleFilter"));
    m_ModuleFilter->setPlaceholderText(QStringLiteral("Type part of a name"));
    m_Modules = new QListWidget(modulesPage);
    m_Modules->setObjectName(QStringLiteral("HelpModules"));
    modulesLayout->addWidget(m_ModuleFilter);
    modulesLayout->addWidget(m_Modules, 1);
    // Rows are hidden, not removed, so fillModules still sees the full list when it compares
    // names. An empty filter is contained in every name and shows all rows.
    connect(m_ModuleFilter, &QLineEdit::textChanged, this, [this](const QString& t) {
        for (int i = 0; i < m_Modules->count(); ++i)
            m_Modules->item(i)->setHidden(
                !m_Modules->item(i)->text().contains(t, Qt::CaseInsensitive));
    });
    connect(m_Modules, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        if (!name.isEmpty()) m_Browser->setSource(OperatorUrl(name.toStdString()));
    });
    m_Tabs->addTab(modulesPage, QStringLiteral("Modules"));

    auto* split = new QSplitter(this);
    split->addWidget(m_Tabs);
    split->addWidget(m_Browser);
    split->setStretchFactor(1, 3);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
    resize(900, 620);

    if (m_HasManual) {
        m_Browser->setSource(ManualUrl(QLatin1String(kHelpFrontPage)));
    } else {
        m_Browser->setPlainText(problem);
    }
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::open(const QUrl& url) { m_Browser->setSource(url); }

// Gives the browser the current database and brings the list in line with it. When the names are
// unchanged the rows are left alone, which keeps the user's current row and scroll position.
// Without a database the list becomes empty.
void HelpWindow::fillModules() {
    const NdrDbase* db = CurrentDatabase();
    m_Browser->SetDatabase(db);
    QStringList names;
    if (db)
        for (const auto& op : db->Operators())
            if (op) names << FromStd(op->Name());
    names.sort(Qt::CaseInsensitive);
    names.removeDuplicates();
    QStringList shown;
    for (int i = 0; i < m_Modules->count(); ++i) shown << m_Modules->item(i)->text();
    if (shown == names) return;
    const QSignalBlocker quiet(m_Modules);
    m_Modules->clear();
    m_Modules->addItems(names);
}

void HelpWindow::bringUp() {
    // A modal dialog blocks every window but its own: the help then stands
    // over the dialog, as a window of its own that the dialog owns.
    QWidget* owner = QApplication::activeModalWidget();
    if (parentWidget() != owner) {
        // Changing the parent hides the window and may place it anew, so the geometry is saved and
        // put back, and show below makes it visible again. The event filter moves along with the
        // ownership, so that only the present owner is watched.
        const QRect place = geometry();
        if (parentWidget()) parentWidget()->removeEventFilter(this);
        setParent(owner, Qt::Window);
        if (owner) owner->installEventFilter(this);
        if (place.isValid()) setGeometry(place);
    }
    fillModules();
    show();
    raise();
    activateWindow();
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    // The dialog it stood over goes: the help stays, a window of its own.
    if (watched == parentWidget() && event->type() == QEvent::Hide) {
        // Read before setParent, which hides the window. Letting go while the dialog is merely
        // hidden matters: deleting the dialog later would delete the help window with it, as its
        // child.
        const bool shown = isVisible();
        const QRect place = geometry();
        parentWidget()->removeEventFilter(this);
        setParent(nullptr, Qt::Window);
        setGeometry(place);
        if (shown) show();
    }
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::ShowPage(const QString& file) {
    bringUp();
    if (m_HasManual)
        m_Browser->setSource(ManualUrl(file.isEmpty() ? QLatin1String(kHelpFrontPage) : file));
}

void HelpWindow::ShowIndex() {
    ShowPage(QString());
    m_Tabs->setCurrentIndex(1);
    m_IndexFilter->setFocus();
}

void HelpWindow::ShowModules() {
    ShowPage(QLatin1String(kModulesPage));
    m_Tabs->setCurrentIndex(3);
    m_ModuleFilter->setFocus();
}

void HelpWindow::ShowOperator(const std::string& name) {
    bringUp();
    m_Tabs->setCurrentIndex(3);
    const NdrDbase* db = CurrentDatabase();
    // From here on op->Name() replaces the argument: the list holds the database's spelling and is
    // searched for an exact match, while the caller's may differ in case.
    const OperatorDesc* op = db ? db->FindOperator(name) : nullptr;
    if (!op) {
        m_Browser->setSource(ManualUrl(QLatin1String(kModulesPage)));
        return;
    }
    const QList<QListWidgetItem*> items =
        m_Modules->findItems(FromStd(op->Name()), Qt::MatchExactly);
    if (!items.isEmpty()) {
        // Selecting the row would load the page through currentTextChanged; with signals blocked,
        // the setSource below does it once, and also when the row is already current or not found.
        const QSignalBlocker quiet(m_Modules);
        m_Modules->setCurrentItem(items.first());
    }
    m_Browser->setSource(OperatorUrl(op->Name()));
}

void HelpWindow::ShowPageFor(QWidget* window) { ShowPage(PageOf(window)); }

}  // namespace morvelin

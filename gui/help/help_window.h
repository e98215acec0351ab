// The editor's help window: the manual built into morvelin.qch, with its
// contents, index and full-text search (QHelpEngine), and a page for
// every operator of the module database in use, made when it is shown.
#pragma once

#include <QPointer>
#include <QTextBrowser>
#include <QWidget>
#include <memory>

class QHelpEngine;
class QLineEdit;
class QListWidget;
class QTabWidget;

namespace morvelin {

class NdrDbase;
class OperatorDesc;

// Shows the manual's pages and the pages made for operators.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    HelpBrowser(QHelpEngine* engine, QWidget* parent);
    QVariant loadResource(int type, const QUrl& url) override;
    // The database the operator pages are made from (not owned).
    void SetDatabase(const NdrDbase* db) { m_Db = db; }

private:
    QHelpEngine* m_Engine;
    const NdrDbase* m_Db = nullptr;
};

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // The one help window of the run, made on first use.
    static HelpWindow* Instance();
    // Where the help file is: beside the executable (a build tree), or in
    // share/morvelin of the prefix it is installed in. Empty when neither
    // has one.
    static QString HelpFilePath();

    explicit HelpWindow(QWidget* parent = nullptr);
    ~HelpWindow() override;

    // Shows a page of the manual ("editing.html"), the front page when
    // empty; over a modal dialog when one is open.
    void ShowPage(const QString& file);
    void ShowIndex();
    // The page of an operator of the database in use (its name, case
    // ignored); the module list when it has none.
    void ShowOperator(const std::string& name);
    void ShowModules();
    // The page for a window: a program view (text or graphic) or a dialog,
    // by its object or class name.
    void ShowPageFor(QWidget* window);

    // Whether the help file could be opened (a message says why not).
    bool HasManual() const { return m_HasManual; }
    HelpBrowser* Browser() const { return m_Browser; }
    QTabWidget* Tabs() const { return m_Tabs; }
    QListWidget* ModuleList() const { return m_Modules; }
    QHelpEngine* Engine() const { return m_Engine; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bringUp();
    void fillModules();
    void open(const QUrl& url);

    QHelpEngine* m_Engine = nullptr;
    HelpBrowser* m_Browser = nullptr;
    QTabWidget* m_Tabs = nullptr;
    QListWidget* m_Modules = nullptr;
    QLineEdit* m_ModuleFilter = nullptr;
    QLineEdit* m_IndexFilter = nullptr;
    bool m_HasManual = false;
};

// The URL of a manual page and of an operator's page.
QUrl ManualUrl(const QString& file);
QUrl OperatorUrl(const std::string& name);

}  // namespace morvelin

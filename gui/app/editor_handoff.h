// One editor per user: a second `morvelin FILE` hands FILE to the editor
// already running, over a local socket in $XDG_RUNTIME_DIR that only the
// user can reach. The message carries the files' absolute paths and
// nothing else (core/io/open_request.h).
#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace morvelin {

class EditorHandoff : public QObject {
    Q_OBJECT
public:
    explicit EditorHandoff(QObject* parent = nullptr);
    ~EditorHandoff() override;

    // The socket's path, or empty when there is no runtime folder that
    // belongs to this user alone (no hand-off then: every start is an
    // editor of its own).
    static QString SocketPath();

    // Before the editor starts: hands `files` (made absolute from the
    // current folder) to a running editor. True when it took them; false
    // when none runs, and then this process holds the right to listen.
    bool HandOff(const QStringList& files);
    // Starts listening for later starts (after HandOff returned false).
    bool Listen();

signals:
    // A well-formed request arrived: the files to open (absolute paths;
    // none only asks to come to the front).
    void filesReceived(const QStringList& files);

private:
    void accept();

    QLocalServer* m_Server = nullptr;
    int m_LockFd = -1;
};

}  // namespace morvelin

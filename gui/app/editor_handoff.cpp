#include "gui/app/editor_handoff.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "core/io/open_request.h"

namespace morvelin {

namespace {

// How long a start waits for the running editor, and how long the editor
// waits for a whole request.
constexpr int kConnectMs = 1000;
constexpr int kRequestMs = 2000;

// True when `folder` is a folder of this user that nobody else may enter.
bool privateFolder(const QByteArray& folder) {
    struct stat st {};
    return !folder.isEmpty() && folder.startsWith('/') && ::stat(folder.constData(), &st) == 0 &&
           S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

QByteArray runtimeFolder() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    const QByteArray folder = dir ? QByteArray(dir) : QByteArray();
    return privateFolder(folder) ? folder : QByteArray();
}

bool peerIsThisUser(QLocalSocket* socket) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) ==
               0 &&
           cred.uid == ::getuid();
}

}  // namespace

EditorHandoff::EditorHandoff(QObject* parent) : QObject(parent) {}

EditorHandoff::~EditorHandoff() {
    if (m_Server) m_Server->close();
    if (m_LockFd >= 0) ::close(m_LockFd);
}

QString EditorHandoff::SocketPath() {
    const QByteArray folder = runtimeFolder();
    return folder.isEmpty() ? QString() : QFile::decodeName(folder + "/morvelin-editor");
}

bool EditorHandoff::HandOff(const QStringList& files) {
    const QString path = SocketPath();
    if (path.isEmpty()) return false;
    std::vector<std::string> paths;
    for (const QString& f : files)
        if (!f.isEmpty())
            paths.push_back(QFile::encodeName(QFileInfo(f).absoluteFilePath()).toStdString());
    const std::string message = EncodeOpenRequest(paths);
    if (message.size() > kMaxOpenRequestBytes || paths.size() > kMaxOpenRequestFiles) return false;

    // The running editor holds the lock for its whole run; a start that
    // gets it is the first. One that does not waits for the first to
    // listen (two started at once).
    const QByteArray lock = QFile::encodeName(path) + ".lock";
    m_LockFd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    for (int attempt = 0; attempt < 20; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(kConnectMs)) {
            socket.write(message.data(), qint64(message.size()));
            bool sent = socket.waitForBytesWritten(kConnectMs) || socket.bytesToWrite() == 0;
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                sent = socket.waitForDisconnected(kConnectMs) && sent;
            if (sent) {
                ::close(m_LockFd);
                m_LockFd = -1;
                return true;
            }
        }
        if (m_LockFd < 0 || ::flock(m_LockFd, LOCK_EX | LOCK_NB) == 0) return false;
        QThread::msleep(150);
    }
    // The lock's holder never answered: this start is an editor of its
    // own, without listening.
    ::close(m_LockFd);
    m_LockFd = -1;
    return false;
}

bool EditorHandoff::Listen() {
    const QString path = SocketPath();
    if (path.isEmpty() || m_LockFd < 0) return false;
    // A socket left by an editor that was killed answers nobody.
    QLocalServer::removeServer(path);
    m_Server = new QLocalServer(this);
    m_Server->setSocketOptions(QLocalServer::UserAccessOption);
    m_Server->setMaxPendingConnections(8);
    connect(m_Server, &QLocalServer::newConnection, this, &EditorHandoff::accept);
    if (!m_Server->listen(path)) {
        delete m_Server;
        m_Server = nullptr;
        return false;
    }
    return true;
}

void EditorHandoff::accept() {
    while (QLocalSocket* socket = m_Server->nextPendingConnection()) {
        if (!peerIsThisUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        struct Request {
            QByteArray data;
            bool dropped = false;
        };
        auto request = std::make_shared<Request>();
        auto drop = [socket, request] {
            request->dropped = true;
            request->data.clear();
            socket->abort();
        };
        auto read = [socket, request, drop] {
            if (request->dropped) return;
            request->data.append(socket->readAll());
            // Too much is no request: the rest is not read.
            if (request->data.size() > qsizetype(kMaxOpenRequestBytes)) drop();
        };
        connect(socket, &QLocalSocket::readyRead, socket, read);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, request, read] {
            read();
            socket->deleteLater();
            if (request->dropped) return;
            const auto paths = DecodeOpenRequest(
                std::string_view(request->data.constData(), size_t(request->data.size())));
            request->dropped = true;
            if (!paths) return;
            QStringList files;
            for (const std::string& p : *paths)
                files << QFile::decodeName(QByteArray::fromStdString(p));
            emit filesReceived(files);
        });
        // A peer that never finishes its request is cut off.
        QTimer::singleShot(kRequestMs, socket, drop);
    }
}

}  // namespace morvelin

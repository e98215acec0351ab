// One editor per user: a later start hands its files to the running
// editor over the local socket; they open as command-line files do, one
// already open comes forward, and anything but a well-formed request from
// this user is dropped.
#include <sys/stat.h>

#include <QDir>
#include <QLocalSocket>
#include <QSignalSpy>
#include <cstdlib>

#include "core/io/open_request.h"
#include "gui/app/editor_handoff.h"
#include "tests/gui/gui_fixture.h"

using namespace morvelin;
using namespace morvelin::testing;

class HandoffTest : public QObject {
    Q_OBJECT
    GuiFixture f;
    QByteArray m_OldRuntime;

    // A runtime folder of the test's own, private as a real one is.
    QString runtime() const { return f.qpath("run"); }
    void useRuntime(mode_t mode) {
        std::filesystem::create_directories(f.path("run"));
        ::chmod(f.path("run").c_str(), mode);
        setenv("XDG_RUNTIME_DIR", f.path("run").c_str(), 1);
    }
    static bool send(const QByteArray& message) {
        QLocalSocket s;
        s.connectToServer(EditorHandoff::SocketPath());
        if (!s.waitForConnected(1000)) return false;
        s.write(message);
        s.waitForBytesWritten(1000);
        s.disconnectFromServer();
        return true;
    }

private slots:
    void initTestCase() { m_OldRuntime = qgetenv("XDG_RUNTIME_DIR"); }
    void cleanup() {
        f.stop();
        qputenv("XDG_RUNTIME_DIR", m_OldRuntime);
    }

    void filesOpenInTheRunningEditorOnceEach() {
        f.start("handoff");
        WriteFile(f.path("second.ndr"), kDemoProgram);
        useRuntime(0700);
        QVERIFY(f.launch({f.qpath("demo.ndr")}));
        EditorHandoff server;
        QVERIFY(!server.HandOff({}));  // none runs yet
        QVERIFY(server.Listen());
        connect(&server, &EditorHandoff::filesReceived, f.app.get(),
                &CMorvelinApp::OpenHandedFiles);
        // Only the user reaches the socket.
        QCOMPARE(QFileInfo(EditorHandoff::SocketPath()).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());

        // A relative name is taken from the starting process's folder.
        const QString old = QDir::currentPath();
        QDir::setCurrent(f.qpath(""));
        EditorHandoff second;
        const bool handed = second.HandOff({QStringLiteral("second.ndr")});
        QDir::setCurrent(old);
        QVERIFY(handed);
        QTRY_COMPARE_WITH_TIMEOUT(f.app->Documents().size(), size_t(2), 3000);
        QCOMPARE(f.doc()->GetTitle(), std::string("SECOND.NDR"));
        QCOMPARE(f.app->RecentFiles().front(), f.qpath("second.ndr"));

        // Both again, the first one changed meanwhile: each comes forward,
        // none opens twice.
        CMorvelinDoc* demo = f.app->Documents().front().get();
        demo->SetModifiedFlag(true);
        EditorHandoff third;
        QVERIFY(third.HandOff({f.qpath("second.ndr"), f.qpath("demo.ndr")}));
        QTRY_COMPARE_WITH_TIMEOUT(f.doc(), demo, 3000);
        QCOMPARE(f.app->Documents().size(), size_t(2));
    }

    void malformedOversizedAndCutShortRequestsAreDropped() {
        f.start("dropped");
        useRuntime(0700);
        EditorHandoff server;
        QVERIFY(!server.HandOff({}));
        QVERIFY(server.Listen());
        QSignalSpy spy(&server, &EditorHandoff::filesReceived);
        const QByteArray header(kOpenRequestHeader);
        for (const QByteArray& m :
             {QByteArray("rm -rf /\n"), header + "relative.ndr" + '\0', header + "/cut-short.ndr",
              header + QByteArray(int(kMaxOpenRequestBytes), '/') + '\0'})
            QVERIFY(send(m));
        // A good one after them still gets through, alone.
        QVERIFY(send(header + "/good.ndr" + '\0'));
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 3000);
        QTest::qWait(100);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.front().front().toStringList(), QStringList{QStringLiteral("/good.ndr")});
    }

    void noPrivateRuntimeFolderMeansNoHandoff() {
        f.start("shared-runtime");
        useRuntime(0755);
        QVERIFY(EditorHandoff::SocketPath().isEmpty());
        EditorHandoff h;
        QVERIFY(!h.HandOff({f.qpath("demo.ndr")}));
        QVERIFY(!h.Listen());
        unsetenv("XDG_RUNTIME_DIR");
        QVERIFY(EditorHandoff::SocketPath().isEmpty());
    }
};

QTEST_MAIN(HandoffTest)
#include "handoff_test.moc"

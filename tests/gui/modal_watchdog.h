// A guard for GUI tests: a modal window (a message box or a dialog) that
// stays open for a few seconds is closed and the running test fails with
// its title and text. A test whose box or dialog nobody answers then
// fails at once instead of hanging until the CTest timeout.
#pragma once

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace morvelin::testing {

// Starts the watch once per application; later calls do nothing.
inline void WatchModalWindows(int seconds = 5) {
    static QPointer<QTimer> timer;
    if (timer || !qApp) return;
    timer = new QTimer(qApp);
    struct Seen {
        QPointer<QWidget> window;
        qint64 since = 0;
    };
    auto seen = std::make_shared<Seen>();
    QObject::connect(timer, &QTimer::timeout, [seen, seconds] {
        QWidget* w = QApplication::activeModalWidget();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (!w || seen->window != w) {
            seen->window = w;
            seen->since = now;
            return;
        }
        if (now - seen->since < qint64(seconds) * 1000) return;
        QString what = w->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(w)) what += QStringLiteral(": ") + box->text();
        seen->window = nullptr;
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
        QTest::qFail(
            qPrintable(QStringLiteral("a modal window nobody answered was closed: ") + what),
            __FILE__, __LINE__);
    });
    timer->start(100);
}

}  // namespace morvelin::testing

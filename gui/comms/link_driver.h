// Runs a link's endpoints from the Qt event loop: a QSocketNotifier on
// each descriptor they read and a single-shot QTimer for the time they
// ask for; both call SysexLink::Service. The endpoints themselves know
// nothing of Qt (core/endpoints), so the command-line tool runs the very
// same ones from its own loop.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <map>
#include <memory>

namespace morvelin {

class SysexLink;

class LinkDriver : public QObject {
    Q_OBJECT
public:
    explicit LinkDriver(SysexLink& link, QObject* parent = nullptr);
    ~LinkDriver() override;
    // Watches what the endpoints ask for now (the link calls it when that
    // may have changed).
    void Rearm();

private:
    void service();

    SysexLink& m_Link;
    QTimer m_Timer;
    std::map<int, std::unique_ptr<QSocketNotifier>> m_Notifiers;
    bool m_Servicing = false;
    bool m_RearmPosted = false;
};

}  // namespace morvelin

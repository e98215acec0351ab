#include "gui/comms/link_driver.h"

#include "core/link/sysex_link.h"

namespace morvelin {

LinkDriver::LinkDriver(SysexLink& link, QObject* parent) : QObject(parent), m_Link(link) {
    m_Timer.setSingleShot(true);
    m_Timer.setTimerType(Qt::PreciseTimer);
    connect(&m_Timer, &QTimer::timeout, this, &LinkDriver::service);
    m_Link.SetWakeHandler([this] {
        // Called from inside link calls; watching anew waits for the loop,
        // so a notifier is never deleted from its own signal.
        if (m_RearmPosted) return;
        m_RearmPosted = true;
        QMetaObject::invokeMethod(
            this, [this] { Rearm(); }, Qt::QueuedConnection);
    });
    Rearm();
}

LinkDriver::~LinkDriver() { m_Link.SetWakeHandler(nullptr); }

void LinkDriver::Rearm() {
    m_RearmPosted = false;
    std::map<int, std::unique_ptr<QSocketNotifier>> keep;
    for (int fd : m_Link.WaitFds()) {
        auto it = m_Notifiers.find(fd);
        if (it != m_Notifiers.end()) {
            keep.emplace(fd, std::move(it->second));
            m_Notifiers.erase(it);
            continue;
        }
        auto n = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(n.get(), &QSocketNotifier::activated, this, &LinkDriver::service);
        keep.emplace(fd, std::move(n));
    }
    // Notifiers of descriptors that went are let go after this event.
    for (auto& [fd, n] : m_Notifiers) {
        n->setEnabled(false);
        n.release()->deleteLater();
    }
    m_Notifiers = std::move(keep);
    const int delay = m_Link.ServiceDelayMs();
    if (delay < 0)
        m_Timer.stop();
    else if (!m_Timer.isActive() || m_Timer.remainingTime() > delay)
        m_Timer.start(delay);
}

void LinkDriver::service() {
    if (m_Servicing) return;
    m_Servicing = true;
    m_Link.Service();
    m_Servicing = false;
    Rearm();
}

}  // namespace morvelin

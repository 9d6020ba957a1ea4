#include "designer/minimise_policy.h"

#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <utility>

namespace quorvel {

MinimisePolicy::MinimisePolicy(QWidget* window, std::function<bool()> handOver)
    : QObject(window)
    , m_window(window)
    , m_handOver(std::move(handOver)) {}

void MinimisePolicy::WindowEvent(const QEvent* event) {
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    const auto* change = static_cast<const QWindowStateChangeEvent*>(event);
    if (m_window->isMinimized() && !(change->oldState() & Qt::WindowMinimized)) {
        HandleMinimizeRequest(change->oldState());
    }
}

void MinimisePolicy::HandleMinimizeRequest(Qt::WindowStates previous) {
    if (m_handling) {
        return; // the minimise this handler asked for comes back here
    }
    m_handling = true;
    if (m_handingBack || m_handOver()) {
        if (m_window->isMinimized()) {
            m_handingBack = true;
            // Queued: the window system is still inside its own state change. Echoes of the same
            // minimise may follow for a moment after the restore.
            QMetaObject::invokeMethod(
                this,
                [this, previous] {
                    m_window->setWindowState(previous & ~Qt::WindowMinimized);
                    QTimer::singleShot(kMinimizeEchoMs, this, [this] { m_handingBack = false; });
                },
                Qt::QueuedConnection);
        }
    } else if (!m_window->isMinimized()) {
        m_window->showMinimized();
    }
    m_handling = false;
}

void MinimisePolicy::Restore() {
    if (!m_window->isMinimized()) {
        return;
    }
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace quorvel

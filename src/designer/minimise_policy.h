#pragma once
// What the designer window does when it is minimised and when the switcher asks for it back. A
// running switcher takes a minimise over (it hides its own windows and the designer's together),
// so the window is put back as it was; with no switcher the window minimises as any other does.
// The designer window and the link's tests use this one policy.

#include <QObject>
#include <QWidget>

#include <functional>

class QEvent;

namespace quorvel {

// How long after a minimise was handed back to the switcher the window system's echoes of it are
// taken as the same minimise.
inline constexpr int kMinimizeEchoMs = 500;

class MinimisePolicy : public QObject {
public:
    // handOver: offers the minimise to the switcher; true when a running switcher took it.
    MinimisePolicy(QWidget* window, std::function<bool()> handOver);

    // From the window's changeEvent: where a minimise cannot be intercepted before it happens (X11
    // gives the program no say), it is handed over afterwards.
    void WindowEvent(const QEvent* event);
    // A minimise request (previous: the state to go back to when the window is already
    // minimised): handed to the switcher, or the window minimises.
    void HandleMinimizeRequest(Qt::WindowStates previous);
    // The switcher asked for the designer: a minimised window comes back, active.
    void Restore();

private:
    QWidget* m_window;
    std::function<bool()> m_handOver;
    bool m_handling = false;
    // A minimise handed to the switcher is being undone: the window system's own echoes of it
    // (Windows reports the minimise again after the restore) are undone too, but not sent again.
    bool m_handingBack = false;
};

} // namespace quorvel

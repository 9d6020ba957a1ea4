// The switcher link on Windows: the registered window messages of switcher_messages_win32.
//
// The switcher finds the designer as a top-level window of class "TfrmQuorvel" titled "Quorvel" or
// "Quorvel - <caption>". Qt names its own window classes, so the link keeps a hidden top-level
// window of that class and the designer's title: it receives "Quorvel Message" (sent to it, or to
// every top-level window) and its handle goes with every notice. A native event filter takes the
// designer window's minimise command before Qt handles it.

#include "link/link_log.h"
#include "link/switcher_link.h"
#include "link/switcher_messages_win32.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <string>

namespace quorvel {

namespace {

// How long the destructor waits for notices still being sent.
constexpr int kShutdownWait_ms = 1000;

class Win32SwitcherLink final : public SwitcherLink, public QAbstractNativeEventFilter {
public:
    Win32SwitcherLink(quint64 designerWindowId, QObject* parent)
        : SwitcherLink(designerWindowId, parent)
        , m_messages(win32::RegisterSwitcherMessages())
        , m_window(win32::HandleFromWindowId(designerWindowId)) {
        // One thread keeps the notices in the order they were given.
        m_pool.setMaxThreadCount(1);
        m_relay =
            win32::CreateDesignerRelayWindow(L"Quorvel", &Win32SwitcherLink::RelayMessage, this);
        if (QCoreApplication* application = QCoreApplication::instance()) {
            application->installNativeEventFilter(this);
        }
    }

    ~Win32SwitcherLink() override {
        if (QCoreApplication* application = QCoreApplication::instance()) {
            application->removeNativeEventFilter(this);
        }
        win32::DestroyDesignerRelayWindow(m_relay);
        // SendNotifyMessageW returns at once, so the wait is short; the bound only guards
        // against a system that hangs.
        if (!m_pool.waitForDone(kShutdownWait_ms)) {
            qCWarning(lcLink, "the system does not answer: notices still waiting are dropped");
            m_pool.clear();
            m_pool.waitForDone();
        }
    }

    void SendStreviaMessage(qint32 code) override {
        // Runs on the pool thread; the switcher is looked up there, afresh. The notice names the
        // window the switcher knows the designer by.
        m_pool.start([messages = m_messages, sender = Sender(), code] {
            win32::SendToSwitcher(messages, sender, code);
        });
    }

    bool SwitcherRunning() const override { return win32::FindSwitcherWindow() != nullptr; }

    void SetDesignerTitle(const QString& title) override {
        if (m_relay != nullptr) {
            SetWindowTextW(m_relay, title.toStdWString().c_str());
        }
    }

    // Window thread: every message Qt's windows receive passes here first. Returning true takes
    // the message away from Qt, with result 0.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override {
        if (eventType != "windows_generic_MSG" || message == nullptr) {
            return false;
        }
        const MSG& msg = *static_cast<const MSG*>(message);
        // "Quorvel Message" is the relay window's; a copy sent to every top-level window reaches
        // Qt's window too and is taken away here, with nothing done.
        if (m_relay != nullptr && m_messages.quorvel != 0 && msg.message == m_messages.quorvel) {
            if (result != nullptr) {
                *result = 0;
            }
            return true;
        }
        if (win32::ClassifyDesignerMessage(m_messages, m_window, msg) !=
            win32::DesignerMessage::MinimiseCommand) {
            return false;
        }
        // With a switcher running it is told and the window stays as it is; otherwise the
        // command goes on and the window minimises as usual.
        if (!SendMinimiseRequest()) {
            return false;
        }
        if (result != nullptr) {
            *result = 0;
        }
        return true;
    }

private:
    HWND Sender() const { return m_relay != nullptr ? m_relay : m_window; }

    // The relay window's procedure hands each message here, on the window thread.
    static void RelayMessage(void* context, const MSG& message) {
        auto* self = static_cast<Win32SwitcherLink*>(context);
        const win32::DesignerMessage kind =
            win32::ClassifyDesignerMessage(self->m_messages, self->m_relay, message);
        // A request that names Qt's window as its sender comes from the designer itself too.
        if (kind != win32::DesignerMessage::RestoreRequest ||
            reinterpret_cast<HWND>(message.wParam) == self->m_window) {
            return;
        }
        // Queued: the restore must not run inside the window procedure.
        QMetaObject::invokeMethod(
            self, [self] { emit self->restoreRequested(); }, Qt::QueuedConnection);
    }

    win32::SwitcherMessages m_messages;
    HWND m_window;          // Qt's window of the designer
    HWND m_relay = nullptr; // class "TfrmQuorvel", hidden, with the designer's title
    QThreadPool m_pool;
};

} // namespace

std::unique_ptr<SwitcherLink> SwitcherLink::Create(quint64 designerWindowId, QObject* parent) {
    return std::make_unique<Win32SwitcherLink>(designerWindowId, parent);
}

} // namespace quorvel

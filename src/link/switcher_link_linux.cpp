// The switcher link on Linux: method calls on the D-Bus session bus.

#include "link/designer_bus_object_linux.h"
#include "link/link_log.h"
#include "link/switcher_link.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QThreadPool>

namespace quorvel {

namespace {

// How long the destructor waits for notices still being sent.
constexpr int kShutdownWait_ms = 1000;

class DBusSwitcherLink final : public SwitcherLink {
public:
    DBusSwitcherLink(quint64 designerWindowId, const QDBusConnection& connection, QObject* parent)
        : SwitcherLink(designerWindowId, parent)
        , m_connection(connection)
        , m_busObject(designerWindowId, [this] { emit restoreRequested(); }) {
        // One thread keeps the notices in the order they were given.
        m_pool.setMaxThreadCount(1);
        if (!m_connection.isConnected()) {
            qCWarning(lcLink, "no session bus: the switcher will not be told of saved templates");
            return;
        }
        if (!m_connection.registerObject(QString::fromLatin1(dbus::kObjectPath), &m_busObject,
                                         QDBusConnection::ExportAllSlots)) {
            qCWarning(lcLink, "the designer's object could not be put on the bus: the switcher "
                              "cannot ask for the designer window");
        }
        // Asked without waiting, so that start-up never waits for the bus. Flags 0: a second
        // designer queues for the name and gets it when the first one ends.
        QDBusMessage request = dbus::BusDaemonCall("RequestName");
        request << QString::fromLatin1(dbus::kDesignerBusName) << 0u;
        m_connection.asyncCall(request);
        FollowTheSwitcher();
    }

    ~DBusSwitcherLink() override {
        if (!m_pool.waitForDone(kShutdownWait_ms)) {
            // The bus hangs: drop what has not started; the running send ends within its own
            // bus timeout.
            qCWarning(lcLink, "the bus does not answer: notices still waiting are dropped");
            m_pool.clear();
            m_pool.waitForDone();
        }
        if (m_connection.isConnected()) {
            m_connection.unregisterObject(QString::fromLatin1(dbus::kObjectPath));
        }
    }

    void SendStreviaMessage(qint32 code) override {
        if (!m_connection.isConnected()) {
            return;
        }
        // Runs on the pool thread. The bus finds the switcher by its name; with no owner the
        // call goes nowhere.
        m_pool.start([connection = m_connection,
                      call = dbus::NoReplyCall(dbus::kSwitcherBusName, dbus::kSwitcherInterface,
                                               dbus::kSwitcherMethod, designerWindowId(), code)] {
            if (!dbus::SendAndFlush(connection, call)) {
                qCWarning(lcLink, "notice %lld could not be sent on the session bus",
                          static_cast<long long>(call.arguments().value(1).toLongLong()));
            }
        });
    }

    // What the bus last said of the switcher's name: no round trip on the window thread.
    bool SwitcherRunning() const override { return m_switcherRunning; }

private:
    // Keeps m_switcherRunning current: one question to the bus, answered later, and then every
    // change of the name's owner as the bus announces it.
    void FollowTheSwitcher() {
        const QString name = QString::fromLatin1(dbus::kSwitcherBusName);
        m_watcher.setConnection(m_connection);
        m_watcher.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
        m_watcher.addWatchedService(name);
        connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& newOwner) {
                    m_ownerChangeSeen = true;
                    m_switcherRunning = !newOwner.isEmpty();
                });
        QDBusMessage ask = dbus::BusDaemonCall("NameHasOwner");
        ask << name;
        auto* answer = new QDBusPendingCallWatcher(
            m_connection.asyncCall(ask, dbus::kBusCallTimeout_ms), this);
        connect(answer, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* call) {
                    const QDBusPendingReply<bool> reply = *call;
                    // A change announced meanwhile is newer than this answer.
                    if (!m_ownerChangeSeen && reply.isValid()) {
                        m_switcherRunning = reply.value();
                    }
                    call->deleteLater();
                });
    }

    QDBusConnection m_connection;
    dbus::DesignerBusObject m_busObject;
    QThreadPool m_pool;
    QDBusServiceWatcher m_watcher;
    bool m_switcherRunning = false; // window thread
    bool m_ownerChangeSeen = false;
};

} // namespace

std::unique_ptr<SwitcherLink> SwitcherLink::Create(quint64 designerWindowId, QObject* parent) {
    return std::make_unique<DBusSwitcherLink>(designerWindowId, QDBusConnection::sessionBus(),
                                              parent);
}

} // namespace quorvel

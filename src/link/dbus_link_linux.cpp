/*
 * Builds the messages of the switcher link and makes the two blocking calls to the bus daemon.
 * BusDaemonCall forms a call to org.freedesktop.DBus, and NameHasOwner and SendAndFlush send one
 * through it. Each blocking call waits at most kBusCallTimeout_ms. NoReplyCall builds the notice
 * itself.
 */
#include "link/dbus_link_linux.h"

#include <QDBusConnectionInterface>

namespace quorvel::dbus {

QDBusMessage BusDaemonCall(const char* method) {
    return QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QString::fromLatin1(method));
}

QDBusMessage NoReplyCall(const char* busName, const char* interfaceName, const char* method,
                         quint64 sender, qint64 value) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(busName), QString::fromLatin1(kObjectPath),
        QString::fromLatin1(interfaceName), QString::fromLatin1(method));
    // The explicit qulonglong and qlonglong make the two arguments go out as the t and x of the
    // method's signature.
    call << QVariant::fromValue<qulonglong>(sender) << QVariant::fromValue<qlonglong>(value);
    // A missing switcher is therefore never launched by the bus; the call just finds no owner.
    call.setAutoStartService(false);
    return call;
}

bool NameHasOwner(const QDBusConnection& connection, const QString& busName) {
    if (!connection.isConnected()) {
        return false;
    }
    QDBusMessage question = BusDaemonCall("NameHasOwner");
    question << busName;
    const QDBusMessage answer = connection.call(question, QDBus::Block, kBusCallTimeout_ms);
    // An error reply, a timeout or a reply of the wrong shape all give false.
    return answer.type() == QDBusMessage::ReplyMessage && answer.arguments().size() == 1 &&
           answer.arguments().constFirst().toBool();
}

bool SendAndFlush(const QDBusConnection& connection, const QDBusMessage& message) {
    // A message that could not even be queued skips the round trip.
    if (!connection.isConnected() || !connection.send(message)) {
        return false;
    }
    // The daemon answers in the order it reads, so its answer means the message above has been
    // routed. GetId is the cheapest call every bus daemon knows.
    const QDBusMessage answer =
        connection.call(BusDaemonCall("GetId"), QDBus::Block, kBusCallTimeout_ms);
    // An error reply from GetId also counts as a failed flush.
    return answer.type() == QDBusMessage::ReplyMessage;
}

} // namespace quorvel::dbus

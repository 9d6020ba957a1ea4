#pragma once
// Collects the lines the program writes through Qt's logging for as long as it lives, with their
// category, so that a test can see what an operator would read on standard error.

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace quorvel::test {

class LogCapture {
public:
    LogCapture() {
        Instance() = this;
        m_previous = qInstallMessageHandler(&Handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        Instance() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The warnings of `category` ("quorvel.link"), each as its text.
    QStringList Warnings(const char* category) const {
        const QMutexLocker lock(&m_mutex);
        QStringList found;
        for (const Line& line : m_lines) {
            if (line.type == QtWarningMsg && line.category == QLatin1String(category)) {
                found << line.text;
            }
        }
        return found;
    }

private:
    struct Line {
        QtMsgType type;
        QString category;
        QString text;
    };
    static LogCapture*& Instance() {
        static LogCapture* instance = nullptr;
        return instance;
    }
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (LogCapture* self = Instance()) {
            const QMutexLocker lock(&self->m_mutex);
            self->m_lines.push_back(
                {type, QString::fromLatin1(context.category ? context.category : ""), text});
        }
    }

    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    std::vector<Line> m_lines;
};

} // namespace quorvel::test

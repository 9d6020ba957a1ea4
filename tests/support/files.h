#pragma once
// Whole-file reads and writes for tests.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvel::test {

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes bytes to path, making its folder first.
inline void WriteAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A path as the system writes it: the '/' of a test's expectation are '\' on Windows.
inline QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Lines as a new file of this platform holds them: "\n" is "\r\n" on Windows.
inline QByteArray NativeLines(QByteArray text) {
#ifdef _WIN32
    text.replace("\n", "\r\n");
#endif
    return text;
}

} // namespace quorvel::test

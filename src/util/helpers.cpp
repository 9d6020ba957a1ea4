/*
 * Provides folder, text-replacement and executable-path helpers. The executable helpers prefer
 * QCoreApplication's path and use the system's path otherwise. GetUserDataFolder joins the
 * app-data folder with a subfolder, or with the executable's base name, and creates it.
 */
#include "util/helpers.h"

#include "util/executable_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <stdexcept>

namespace quorvel {

namespace {

// Upper-cases a to z only; every other character, accented letters included, stays.
QString AsciiUpper(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (c >= u'a' && c <= u'z') {
            // Subtracting 32 maps 'q' (0x71) to 'Q' (0x51).
            c = QChar(c.unicode() - (u'a' - u'A'));
        }
    }
    return result;
}

QString ExecutablePath() {
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationFilePath();
    }
    // applicationFilePath needs an application object; the system path may be empty.
    return SystemExecutablePath();
}

} // namespace

bool FolderExists(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    return QFileInfo(path).isDir(); // follows links
}

bool ForceFolder(const QString& path) {
    if (path.isEmpty()) {
        throw std::invalid_argument("ForceFolder: the folder path is empty");
    }
    if (FolderExists(path)) {
        return true;
    }
    // mkpath's result is not used. The recheck returns false when the path is a file or could not
    // be made.
    QDir().mkpath(path);
    return FolderExists(path);
}

QString ReplaceText(const QString& text, const QString& oldPattern, const QString& newPattern,
                    TextCase textCase) {
    QString output;
    QString rest = text;
    const QString pattern =
        textCase == TextCase::IgnoreAsciiCase ? AsciiUpper(oldPattern) : oldPattern;
    // An empty pattern replaces nothing. The loop also stops once the rest is shorter than the
    // pattern.
    while (!pattern.isEmpty() && pattern.size() <= rest.size()) {
        // AsciiUpper keeps lengths, so match positions in the upper-cased copy hold for the
        // original.
        const QString haystack = textCase == TextCase::IgnoreAsciiCase ? AsciiUpper(rest) : rest;
        const qsizetype at = haystack.indexOf(pattern, 0, Qt::CaseSensitive);
        if (at < 0) {
            break;
        }
        output += rest.left(at);
        output += newPattern;
        // Matches do not overlap: replacing "aa" in "aaa" with "b" gives "ba".
        rest.remove(0, at + pattern.size());
    }
    output += rest;
    return output;
}

void WaitWithMessages(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    do {
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        // The loop body runs at least once, even for zero milliseconds.
        const qint64 left = milliseconds - clock.elapsed();
        if (left > 0) {
            // A short pause between passes keeps the thread from spinning a whole core.
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 2)));
        }
    } while (clock.elapsed() < milliseconds);
}

QString GetUserDataFolder(const QString& subfolder) {
    const QString base = WithTrailingDelimiter(GetSpecialFolder(kCsidlAppData));
    const QString result = subfolder.isEmpty() ? base + ExecutableBaseName() + kPathDelimiter
                                               : WithTrailingDelimiter(base + subfolder);
    if (!FolderExists(result)) {
        ForceFolder(result);
    }
    return result;
}

QString ExecutableBaseName() {
    return QFileInfo(ExecutablePath()).completeBaseName();
}

QString ExecutableFolder() {
    const QString path = ExecutablePath();
    // An unknown path gives empty rather than a bare delimiter.
    if (path.isEmpty()) {
        return {};
    }
    return WithTrailingDelimiter(QFileInfo(path).absolutePath());
}

bool IsImageFileName(const QString& fileName) {
    QString name = fileName;
    if (name.startsWith(u'"')) {
        name = ReplaceText(name, QStringLiteral("\""), QString(), TextCase::IgnoreAsciiCase);
    }
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) {
        return false;
    }
    const QString extension = name.mid(dot);
    // A separator after the last dot means there is no extension, as in "a.b\c".
    if (extension.contains(u'\\') || extension.contains(u':') || extension.contains(u'/')) {
        return false;
    }
    // ".Jpeg" matches, but "x.jpeg.bak" does not, since only the part from the last dot counts.
    const QString upper = AsciiUpper(extension);
    for (const char* image : {".JPG", ".JPEG", ".TIF", ".PNG", ".GIF"}) {
        if (upper == QLatin1String(image)) {
            return true;
        }
    }
    return false;
}

QString WithTrailingDelimiter(const QString& path) {
    if (path.endsWith(kPathDelimiter)) {
        return path;
    }
    return path + kPathDelimiter;
}

} // namespace quorvel

/*
 * Resolves the /proc/self/exe link; empty when it cannot be read.
 */
#include "util/executable_path.h"

#include <QFileInfo>

namespace quorvel {

QString SystemExecutablePath() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

} // namespace quorvel

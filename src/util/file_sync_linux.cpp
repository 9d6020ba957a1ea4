/*
 * Flushes file data with fdatasync on the handle; returns the errno text on failure, else empty.
 */
#include "util/file_sync.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvel {

QString SyncToDisk(QFileDevice& file) {
    if (::fdatasync(file.handle()) != 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    return {};
}

} // namespace quorvel

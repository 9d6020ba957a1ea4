#include "util/file_sync.h"

#include <io.h>

#include <cerrno>
#include <cstring>

namespace quorvel {

QString SyncToDisk(QFileDevice& file) {
    // _commit flushes the file's buffers to the disk (FlushFileBuffers).
    if (::_commit(file.handle()) != 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    return {};
}

} // namespace quorvel

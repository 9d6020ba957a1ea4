#pragma once

#include <QFileDevice>
#include <QString>

namespace quorvel {

// Pushes what was written to an open file to the disk; empty on success, else the reason. A
// write-back failure (a full network share, an I/O error) often shows only here, after writes that
// looked fine. fdatasync on Linux, _commit (FlushFileBuffers) on Windows.
QString SyncToDisk(QFileDevice& file);

} // namespace quorvel

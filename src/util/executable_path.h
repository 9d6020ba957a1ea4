#pragma once
// The running executable's full path as the system knows it, without a QCoreApplication: empty
// when the system cannot say.

#include <QString>

namespace quorvel {

QString SystemExecutablePath();

} // namespace quorvel

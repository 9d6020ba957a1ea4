/*
 * Asks GetModuleFileNameW for the running module's path.
 */
#include "util/executable_path.h"

#include "util/windows_lean_win32.h"

#include <vector>

namespace quorvel {

QString SystemExecutablePath() {
    // Long paths: the buffer grows until the whole name fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (int tries = 0; tries < 6; ++tries) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        // A length equal to the buffer size means the name was cut off. The buffer then grows
        // fourfold, up to 1024 times MAX_PATH, before giving up empty.
        if (length < buffer.size()) {
            return QString::fromWCharArray(buffer.data(), static_cast<qsizetype>(length));
        }
        buffer.resize(buffer.size() * 4);
    }
    return {};
}

} // namespace quorvel

#include "preview/media/capture_input.h"

namespace quorvel::media {

CaptureInput CaptureInputOf(const QString& url) {
    // DirectShow takes "video=<device name>" as it is.
    if (url.startsWith(QLatin1String("video="), Qt::CaseInsensitive)) {
        return {"dshow", url.toUtf8()};
    }
    // "gdigrab:desktop" or "gdigrab:title=<window title>".
    const QLatin1String screen("gdigrab:");
    if (url.startsWith(screen, Qt::CaseInsensitive)) {
        return {"gdigrab", url.mid(screen.size()).toUtf8()};
    }
    return {};
}

} // namespace quorvel::media

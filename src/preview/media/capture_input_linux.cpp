/*
 * Maps "/dev/video..." paths to FFmpeg's video4linux2 input; anything else is no capture source.
 */
#include "preview/media/capture_input.h"

namespace quorvel::media {

CaptureInput CaptureInputOf(const QString& url) {
    if (url.startsWith(QLatin1String("/dev/video"))) {
        return {"video4linux2", url.toUtf8()};
    }
    return {};
}

} // namespace quorvel::media

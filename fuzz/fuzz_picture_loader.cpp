// The picture loader, as the preview loads the back and front pictures the operator picks and the
// pictures beside the executable: any bytes under any picture name give a frame or nothing, never
// a crash; a frame has a real size, its alpha analysis agrees with its pixels, and it draws onto a
// frame of the video size the way composition draws it.
//
// Input: the first byte picks the extension the bytes come under, the rest is the file. The bytes
// are decoded from memory, as LoadPicture decodes a file once it has read it, so that no input
// costs a file.

#include "fuzz_support.h"
#include "preview/media/frame_factory.h"
#include "preview/media/media_frame.h"

using namespace quorvel;

namespace {

constexpr const char* kExtensions[] = {"png", "jpg", "bmp", "tga", "gif", "tif"};
constexpr std::size_t kExtensionCount = sizeof kExtensions / sizeof kExtensions[0];

// Without libFuzzer's coverage (fuzz/coverage-ignorelist.txt): one pass over every pixel.
bool EveryPixelOpaque(const media::MediaFrame& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        const std::uint32_t* row = picture.row(y);
        for (int x = 0; x < picture.width(); ++x) {
            if ((row[x] >> 24) != 0xFF) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const QString extension = QLatin1String(kExtensions[data[0] % kExtensionCount]);
    // The input's bytes, not a copy: the decoders only read them.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1),
                                                     static_cast<qsizetype>(size - 1));

    const media::MutableFramePtr picture = media::LoadPictureData(bytes, extension);
    if (!picture) {
        return 0;
    }
    FUZZ_CHECK(picture->width() >= 1 && picture->height() >= 1);
    if (picture->opaque()) {
        FUZZ_CHECK(EveryPixelOpaque(*picture));
    }
    // A front overlay stretched over a small video frame, and a crop of it placed in a PIP.
    const media::MutableFramePtr video = media::MediaFrame::Create(64, 36);
    video->Overlay(*picture);
    video->OverlayRect(*picture, QRect(1, 1, picture->width() / 2 + 1, picture->height()),
                       QRect(40, 20, 30, 20));
    return 0;
}

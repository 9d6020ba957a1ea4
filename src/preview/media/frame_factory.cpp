/*
 * Loads still pictures into frames and serves one of them through PictureReader. LoadPicture reads
 * the whole file into memory and hands the bytes to LoadPictureData, which tries FFmpeg first for
 * BMP and Qt first otherwise, then falls back to the other decoder. PictureReader::Open starts a
 * detached thread that loads the picture into a shared State. Requests take the picture from that
 * State, resized and cached when needed, and Close waits on the State's condition variable for the
 * load to finish.
 */
#include "preview/media/frame_factory.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <vector>

#include "preview/media/ffmpeg_support.h"
#include "preview/media/video_format.h"
#include "util/detached_threads.h"

namespace quorvel::media {

namespace {

// No picture the decoders accept is stored in more than 8 bytes a pixel (16-bit RGBA without
// compression); a larger file is refused before it is read into memory.
constexpr qint64 kMaxPictureFileBytes = qint64(1) << 30;

// Decodes from the bytes in place. The DemuxContext is destroyed before returning, which keeps
// OpenBytes' rule that the bytes outlive it. Any decode result other than a frame gives null.
MutableFramePtr DecodeWithFfmpeg(const QByteArray& bytes, const QString& suffixHint,
                                 ZeroAlpha zeroAlpha = ZeroAlpha::MeansTransparent) {
    DemuxContext demux;
    // FFmpeg takes the extension of this name into account where the bytes alone do not decide.
    const QString name = suffixHint.isEmpty() ? QStringLiteral("picture")
                                              : QStringLiteral("picture.%1").arg(suffixHint);
    if (!demux.OpenBytes(bytes, name)) {
        return nullptr;
    }
    FrameConverter converter;
    FramePool pool(0);
    // A decoded frame that Convert refuses (no size, unknown format, failed scaling) moves on to
    // the next one; after 64 refusals the function gives up.
    for (int attempt = 0; attempt < 64; ++attempt) {
        AVFrame* decoded = nullptr;
        if (demux.DecodeNext(decoded) != DecodeResult::Frame) {
            return nullptr;
        }
        if (MutableFramePtr frame = converter.Convert(*decoded, 0, 0, pool, zeroAlpha)) {
            return frame; // the pool keeps nothing, so the frame is simply freed at its end
        }
    }
    return nullptr;
}

// Qt's reader over the bytes, choosing as it does for a file: the reader the extension names, and
// the one the content names when that one cannot take the bytes (a PNG named .bmp).
QImage ReadWithQt(const QByteArray& bytes, const QString& suffix) {
    // The first pass names the suffix's format. If that gives no image, the second pass with an
    // empty format lets QImageReader detect the format from the content. Each pass uses a fresh
    // QBuffer. With an empty suffix, the first pass is already the detecting one and its result is
    // returned as is. EXIF orientation is not applied.
    for (const QByteArray& format : {suffix.toLatin1(), QByteArray()}) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        reader.setAutoTransform(false);
        QImage image = reader.read();
        if (!image.isNull() || format.isEmpty()) {
            return image;
        }
    }
    return {};
}

} // namespace

// Only a lower-cased "bmp" suffix goes to FFmpeg first, where all-zero alpha means opaque; if that
// yields nothing, Qt tries next. For any other suffix Qt tries first, and FFmpeg, with zero alpha
// meaning transparent, gets the bytes only when Qt fails. Any frame not marked opaque is analysed
// before it is returned, whichever decoder produced it.
MutableFramePtr LoadPictureData(const QByteArray& bytes, const QString& suffixHint) {
    if (bytes.isEmpty()) {
        return nullptr;
    }
    const QString suffix = suffixHint.toLower();
    MutableFramePtr frame;
    // Qt reads 32-bit BMP without its alpha; FFmpeg keeps it.
    const bool ffmpegFirst = suffix == QLatin1String("bmp");
    if (ffmpegFirst) {
        frame = DecodeWithFfmpeg(bytes, suffix, ZeroAlpha::MeansOpaque);
    }
    if (!frame) {
        const QImage image = ReadWithQt(bytes, suffix);
        if (!image.isNull()) {
            frame = MediaFrame::FromImage(image);
        } else if (!ffmpegFirst) { // what FFmpeg could not decode once it cannot decode again
            frame = DecodeWithFfmpeg(bytes, suffix);
        }
    }
    if (frame && !frame->opaque()) {
        frame->Analyse();
    }
    return frame;
}

MutableFramePtr LoadPicture(const QString& fileName) {
    if (fileName.isEmpty()) {
        return nullptr;
    }
    const QFileInfo info(fileName);
    // Refuses anything that is not a regular file, and any file over 1 GiB, before reading a byte.
    // A read error part way through gives null rather than a truncated picture.
    if (!info.isFile() || info.size() > kMaxPictureFileBytes) {
        return nullptr;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return nullptr;
    }
    return LoadPictureData(bytes, info.suffix());
}

bool IsStillPictureName(const QString& fileName) {
    if (fileName.contains(u'*')) {
        return false;
    }
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    static const QStringList kSuffixes{QStringLiteral("png"),  QStringLiteral("jpg"),
                                       QStringLiteral("jpeg"), QStringLiteral("bmp"),
                                       QStringLiteral("tga"),  QStringLiteral("gif"),
                                       QStringLiteral("tif"),  QStringLiteral("tiff")};
    return kSuffixes.contains(suffix);
}

// Shared by the loading thread and the reader. The thread's own shared_ptr keeps the State alive
// after the reader drops it. picture stays null until the load finishes, and stays null if the
// load fails. converted caches the last resize.
struct PictureReader::State {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    FramePtr picture;
    FramePtr converted;
};

// The previous State is dropped without waiting; its thread finishes into that State on its own.
// If the thread cannot start, the reader is left with no State and Open fails. Resetting
// m_playbackStarted restarts the pacing for the new picture.
bool PictureReader::Open(const QString& url, const QString& /*options*/) {
    CloseAsync();
    auto state = std::make_shared<State>();
    try {
        StartDetachedThread([state, url] {
            // Decoded outside the lock, so requests made during a slow load are not blocked; they
            // get null until the load finishes.
            FramePtr picture = LoadPicture(url);
            std::lock_guard lock(state->mutex);
            state->picture = std::move(picture);
            state->finished = true;
            state->done.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_state = std::move(state);
    m_playbackStarted = false;
    return true;
}

std::shared_ptr<PictureReader::State> PictureReader::CurrentState() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

FramePtr PictureReader::NextFrame() {
    return FrameInFormat(AVProps{});
}

FramePtr PictureReader::FrameInFormat(const AVProps& format) {
    const std::shared_ptr<State> state = CurrentState();
    if (!state) {
        return nullptr;
    }
    // The original picture is returned when the request has no positive size or already matches
    // it. Otherwise one resized copy is cached per State and rebuilt only when the requested size
    // changes, so alternating 1920x1080 and 1280x720 requests resize every time.
    const ResolvedFormat want = ResolveFormat(format);
    std::lock_guard lock(state->mutex);
    if (!state->picture || want.width <= 0 || want.height <= 0 ||
        state->picture->size() == QSize(want.width, want.height)) {
        return state->picture;
    }
    if (!state->converted || state->converted->size() != QSize(want.width, want.height)) {
        MutableFramePtr resized = state->picture->Resize(want.width, want.height);
        if (resized && !resized->opaque()) {
            resized->Analyse();
        }
        state->converted = std::move(resized);
    }
    return state->converted;
}

FramePtr PictureReader::PlaybackFrame(const AVProps& format, double /*position*/) {
    const ResolvedFormat want = ResolveFormat(format);
    // Gives a frame at most once per period (1/fps). While the caller keeps up, the due time
    // advances by exactly one period. A caller a full period or more late restarts the schedule
    // from now instead of catching up in a burst. At 30 fps with the frame due at 100 ms, a call
    // at 110 ms sets the next due time to 133.3 ms; a call at 150 ms sets it to 183.3 ms.
    const double fps = want.framesPerSecond > 0.0 ? want.framesPerSecond : 30.0;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    {
        std::lock_guard lock(m_mutex);
        const Clock::time_point now = Clock::now();
        if (m_playbackStarted && now < m_nextDue) {
            return nullptr;
        }
        m_nextDue =
            (m_playbackStarted && now - m_nextDue < period) ? m_nextDue + period : now + period;
    }
    FramePtr frame = FrameInFormat(format);
    // Pacing starts only once a frame exists, so calls made before the picture has loaded are
    // never held back by the period.
    if (frame) {
        std::lock_guard lock(m_mutex);
        m_playbackStarted = true;
    }
    return frame;
}

// Empty until PlaybackFrame has handed out a frame.
std::optional<Clock::time_point> PictureReader::NextFrameDue() const {
    std::lock_guard lock(m_mutex);
    if (!m_playbackStarted) {
        return std::nullopt;
    }
    return m_nextDue;
}

// Detaches the State, then waits at most timeout for the loader to finish. Returns true when the
// loader finished in time or when there was no State. On timeout, the thread still finishes into
// the detached State on its own.
bool PictureReader::Close(std::chrono::milliseconds timeout) {
    std::shared_ptr<State> state;
    {
        std::lock_guard lock(m_mutex);
        state = std::move(m_state);
    }
    if (!state) {
        return true;
    }
    std::unique_lock lock(state->mutex);
    return state->done.wait_for(lock, timeout, [&] { return state->finished; });
}

// Only drops the reference; the loading thread keeps the State alive and ends by itself.
void PictureReader::CloseAsync() {
    std::lock_guard lock(m_mutex);
    m_state.reset();
}

} // namespace quorvel::media

#include "preview/media/frame_factory.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "preview/media/ffmpeg_support.h"
#include "preview/media/video_format.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
}

namespace quorvel::media {

namespace {

// The limits of the media layer's own demuxer: no picture larger than 64 megapixels is decoded
// (Qt's reader refuses the same), and one thread per decoder.
constexpr std::int64_t kMaxPixels = 64 * 1024 * 1024;
// No picture the decoders accept is stored in more than 8 bytes a pixel (16-bit RGBA without
// compression); a larger file is refused before it is read into memory.
constexpr qint64 kMaxPictureFileBytes = qint64(1) << 30;
// The buffer FFmpeg gives a file it opens itself.
constexpr int kIoBufferBytes = 32 * 1024;

// The bytes FFmpeg reads through its in-memory AVIOContext.
struct MemorySource {
    const QByteArray& bytes;
    qint64 position = 0;
};

int ReadMemory(void* opaque, std::uint8_t* buffer, int size) {
    auto* source = static_cast<MemorySource*>(opaque);
    const qint64 left = source->bytes.size() - source->position;
    if (left <= 0 || size <= 0) {
        return AVERROR_EOF;
    }
    const auto count = static_cast<int>(std::min<qint64>(left, size));
    std::memcpy(buffer, source->bytes.constData() + source->position, std::size_t(count));
    source->position += count;
    return count;
}

std::int64_t SeekMemory(void* opaque, std::int64_t offset, int whence) {
    auto* source = static_cast<MemorySource*>(opaque);
    const qint64 size = source->bytes.size();
    if ((whence & AVSEEK_SIZE) != 0) {
        return size;
    }
    qint64 target = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = source->position + offset;
        break;
    case SEEK_END:
        target = size + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (target < 0 || target > size) {
        return AVERROR(EINVAL);
    }
    source->position = target;
    return target;
}

// Everything one in-memory decode allocates, freed in the order FFmpeg needs.
struct FfmpegPictureDecode {
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    bool draining = false;

    FfmpegPictureDecode() = default;
    FfmpegPictureDecode(const FfmpegPictureDecode&) = delete;
    FfmpegPictureDecode& operator=(const FfmpegPictureDecode&) = delete;
    ~FfmpegPictureDecode() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format); // leaves the caller's AVIOContext alone
        if (io != nullptr) {
            av_freep(&io->buffer); // may no longer be the buffer it was given
        }
        avio_context_free(&io);
    }
};

// Opens the demuxer over the bytes and the decoder of its best video stream, as the media layer's
// demuxer opens a file: the same probing (the bytes, then the name's extension), the same limits.
bool OpenInMemory(FfmpegPictureDecode& d, MemorySource& source, const QString& suffixHint) {
    {
        const DemuxContext initialisesFfmpeg; // the media layer's one-time set-up (quiet logs)
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (buffer == nullptr) {
        return false;
    }
    d.io =
        avio_alloc_context(buffer, kIoBufferBytes, 0, &source, &ReadMemory, nullptr, &SeekMemory);
    if (d.io == nullptr) {
        av_free(buffer);
        return false;
    }
    d.format = avformat_alloc_context();
    if (d.format == nullptr) {
        return false;
    }
    d.format->pb = d.io;
    // FFmpeg takes the extension of this name into account where the bytes alone do not decide.
    const QByteArray name = suffixHint.isEmpty()
                                ? QByteArray("picture")
                                : QStringLiteral("picture.%1").arg(suffixHint).toUtf8();
    if (avformat_open_input(&d.format, name.constData(), nullptr, nullptr) < 0) {
        return false; // avformat_open_input freed the context
    }
    std::vector<AVDictionary*> streamOptions(d.format->nb_streams, nullptr);
    for (AVDictionary*& streamOption : streamOptions) {
        av_dict_set_int(&streamOption, "max_pixels", kMaxPixels, 0);
    }
    const int found = avformat_find_stream_info(d.format, streamOptions.data());
    for (AVDictionary*& streamOption : streamOptions) {
        av_dict_free(&streamOption);
    }
    if (found < 0) {
        return false;
    }
    const AVCodec* decoder = nullptr;
    d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (d.stream < 0 || decoder == nullptr) {
        return false;
    }
    d.codec = avcodec_alloc_context3(decoder);
    if (d.codec == nullptr ||
        avcodec_parameters_to_context(d.codec, d.format->streams[d.stream]->codecpar) < 0) {
        return false;
    }
    d.codec->thread_count = 1;
    d.codec->max_pixels = kMaxPixels;
    if (avcodec_open2(d.codec, decoder, nullptr) < 0) {
        return false;
    }
    d.frame = av_frame_alloc();
    d.packet = av_packet_alloc();
    return d.frame != nullptr && d.packet != nullptr;
}

// The next decoded picture of the best video stream, as the media layer's demuxer gives it.
DecodeResult DecodeNextInMemory(FfmpegPictureDecode& d) {
    for (;;) {
        const int received = avcodec_receive_frame(d.codec, d.frame);
        if (received == 0) {
            return DecodeResult::Frame;
        }
        if (received == AVERROR_EOF) {
            return DecodeResult::EndOfStream;
        }
        if (received != AVERROR(EAGAIN)) {
            return DecodeResult::Error;
        }
        if (d.draining) {
            return DecodeResult::EndOfStream;
        }
        const int read = av_read_frame(d.format, d.packet);
        if (read == AVERROR_EOF) {
            d.draining = true;
            avcodec_send_packet(d.codec, nullptr);
            continue;
        }
        if (read < 0) {
            return DecodeResult::Error;
        }
        if (d.packet->stream_index == d.stream) {
            const int sent = avcodec_send_packet(d.codec, d.packet);
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                av_packet_unref(d.packet);
                return DecodeResult::Error;
            }
        }
        av_packet_unref(d.packet);
    }
}

MutableFramePtr DecodeWithFfmpeg(const QByteArray& bytes, const QString& suffixHint,
                                 ZeroAlpha zeroAlpha = ZeroAlpha::MeansTransparent) {
    MemorySource source{bytes};
    FfmpegPictureDecode decode;
    if (!OpenInMemory(decode, source, suffixHint)) {
        return nullptr;
    }
    FrameConverter converter;
    FramePool pool(0);
    for (int attempt = 0; attempt < 64; ++attempt) {
        if (DecodeNextInMemory(decode) != DecodeResult::Frame) {
            return nullptr;
        }
        if (MutableFramePtr frame = converter.Convert(*decode.frame, 0, 0, pool, zeroAlpha)) {
            return frame; // the pool keeps nothing, so the frame is simply freed at its end
        }
    }
    return nullptr;
}

// Qt's reader over the bytes, choosing as it does for a file: the reader the extension names, and
// the one the content names when that one cannot take the bytes (a PNG named .bmp).
QImage ReadWithQt(const QByteArray& bytes, const QString& suffix) {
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

struct PictureReader::State {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    FramePtr picture;
    FramePtr converted;
};

bool PictureReader::Open(const QString& url, const QString& /*options*/) {
    CloseAsync();
    auto state = std::make_shared<State>();
    try {
        std::thread([state, url] {
            FramePtr picture = LoadPicture(url);
            std::lock_guard lock(state->mutex);
            state->picture = std::move(picture);
            state->finished = true;
            state->done.notify_all();
        }).detach();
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
    if (frame) {
        std::lock_guard lock(m_mutex);
        m_playbackStarted = true;
    }
    return frame;
}

std::optional<Clock::time_point> PictureReader::NextFrameDue() const {
    std::lock_guard lock(m_mutex);
    if (!m_playbackStarted) {
        return std::nullopt;
    }
    return m_nextDue;
}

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

void PictureReader::CloseAsync() {
    std::lock_guard lock(m_mutex);
    m_state.reset();
}

} // namespace quorvel::media

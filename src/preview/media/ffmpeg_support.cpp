/*
 * Wraps one FFmpeg demuxer with the decoder of its best video stream, and turns its decoded
 * pictures into premultiplied BGRA frames. A DemuxContext is opened by name (Open, which also
 * handles glob image sequences and capture devices) or over bytes in memory (OpenBytes, which
 * reads through MemorySource callbacks). Both paths end in OpenFormat, which probes the streams,
 * picks the best video stream and opens its decoder under the pixel limit. DecodeNext then pulls
 * packets and hands out frames the context owns until the next call, and Rewind restarts a file.
 * FrameConverter turns each such AVFrame into a pooled BGRA frame through a cached swscale
 * context.
 */
#include "preview/media/ffmpeg_support.h"

#include "preview/media/capture_input.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace quorvel::media {

namespace {

// A picture or frame larger than this is refused before its pixels are allocated: a broken file of
// a few hundred bytes can declare 65548 x 1280 pixels and cost seconds and 400 MB to fail. The
// limit is the one Qt's image reader applies (256 MB of 32-bit pixels); 8K video is a half of it.
constexpr std::int64_t kMaxPixels = std::int64_t{64} * 1024 * 1024;

// The buffer FFmpeg reads bytes in memory through.
constexpr int kIoBufferBytes = 32 * 1024;

// Runs the process-wide FFmpeg setup once, whichever thread constructs the first DemuxContext.
// Device formats are registered here, so capture inputs can be found by av_find_input_format, and
// networking is set up before any stream URL is opened.
void InitialiseFfmpeg() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Only the presence of the variable matters, not its value: when set, FFmpeg prints
        // informational messages; otherwise it prints nothing.
        av_log_set_level(qEnvironmentVariableIsSet("QUORVEL_FFMPEG_LOG") ? AV_LOG_INFO
                                                                         : AV_LOG_QUIET);
        avdevice_register_all();
        avformat_network_init();
    });
}

} // namespace

// The bytes FFmpeg reads through the in-memory AVIOContext.
struct DemuxContext::MemorySource {
    // Held by reference, so the QByteArray given to OpenBytes must stay alive as long as the
    // AVIOContext reads from it.
    const QByteArray& bytes;
    // The offset of the next byte Read copies; Seek keeps it within 0..size.
    qint64 position = 0;

    // Copies at most size bytes starting at position, then advances it. For example, with 100
    // bytes left and a 32768-byte request it copies 100; the next call, with nothing left, reports
    // AVERROR_EOF rather than 0.
    static int Read(void* opaque, std::uint8_t* buffer, int size) {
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

    // AVSEEK_SIZE asks only for the total length and does not move the position. AVSEEK_FORCE is
    // masked off as a mere hint. A target outside 0..size fails with EINVAL and leaves the
    // position as it was. A target equal to size is allowed, and the next Read then reports end of
    // file.
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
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
};

DemuxContext::DemuxContext() {
    InitialiseFfmpeg();
}

// Frees in reverse order of creation. The AVIOContext goes last because the format context reads
// through it until it is closed. A context that failed part way through opening is torn down the
// same way, since these free calls accept null.
DemuxContext::~DemuxContext() {
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format); // leaves an AVIOContext of ours alone
    if (m_io != nullptr) {
        av_freep(&m_io->buffer); // may no longer be the buffer it was given
    }
    avio_context_free(&m_io);
}

// The error is cleared first, so a failure after the source opened reads as 0. The interrupt
// callback is installed before avformat_open_input, so even the initial connect can be aborted.
bool DemuxContext::Open(const QString& url, int (*interrupt)(void*), void* opaque) {
    m_openError = 0;
    m_format = avformat_alloc_context();
    if (m_format == nullptr) {
        return false;
    }
    if (interrupt != nullptr) {
        m_format->interrupt_callback.callback = interrupt;
        m_format->interrupt_callback.opaque = opaque;
    }
    AVDictionary* options = nullptr;
    const AVInputFormat* inputFormat = nullptr;
    QByteArray name = url.toUtf8();
    if (url.startsWith(QLatin1String("file://"))) {
        name = url.mid(7).toUtf8();
    }
    if (url.contains(u'*')) {
        inputFormat = av_find_input_format("image2");
        av_dict_set(&options, "pattern_type", "glob", 0);
    } else if (const CaptureInput capture = CaptureInputOf(url); capture.format != nullptr) {
        inputFormat = av_find_input_format(capture.format);
        name = capture.name;
    }
    const bool opened = OpenFormat(name, inputFormat, &options);
    // avformat_open_input leaves any options it did not consume in the dictionary, so the
    // dictionary is freed whether or not the open succeeded.
    av_dict_free(&options);
    return opened;
}

// The AVIOContext is read-only (write flag 0). Because m_format->pb is set before opening,
// avformat_open_input reads through it, and name serves only as a format hint by its extension.
bool DemuxContext::OpenBytes(const QByteArray& bytes, const QString& name) {
    m_memory.reset(new MemorySource{bytes});
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (buffer == nullptr) {
        return false;
    }
    m_io = avio_alloc_context(buffer, kIoBufferBytes, 0, m_memory.get(), &MemorySource::Read,
                              nullptr, &MemorySource::Seek);
    if (m_io == nullptr) {
        // The context never took ownership of the buffer, so it is freed here. Once m_io exists,
        // the destructor frees the buffer through it instead.
        av_free(buffer);
        return false;
    }
    m_format = avformat_alloc_context();
    if (m_format == nullptr) {
        return false;
    }
    m_format->pb = m_io;
    return OpenFormat(name.toUtf8(), nullptr, nullptr);
}

bool DemuxContext::OpenFormat(const QByteArray& name, const AVInputFormat* inputFormat,
                              AVDictionary** options) {
    const int opened = avformat_open_input(&m_format, name.constData(), inputFormat, options);
    // Only a failure to open the source itself is recorded. Every later false return leaves the
    // code at 0.
    m_openError = opened < 0 ? opened : 0;
    if (opened < 0) {
        return false; // avformat_open_input freed the context
    }
    // The decoders that look into the streams get the same limit as the one that decodes them.
    std::vector<AVDictionary*> streamOptions(m_format->nb_streams, nullptr);
    for (AVDictionary*& streamOption : streamOptions) {
        av_dict_set_int(&streamOption, "max_pixels", kMaxPixels, 0);
    }
    // Probing may decode a few frames to learn stream parameters, so each stream gets its own
    // max_pixels dictionary. The dictionaries are freed straight after, whatever the result.
    const int found = avformat_find_stream_info(m_format, streamOptions.data());
    for (AVDictionary*& streamOption : streamOptions) {
        av_dict_free(&streamOption);
    }
    if (found < 0) {
        return false;
    }
    const AVCodec* decoder = nullptr;
    // A source with no video stream, or with no decoder for it, fails to open.
    m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (m_stream < 0 || decoder == nullptr) {
        return false;
    }
    m_codec = avcodec_alloc_context3(decoder);
    if (m_codec == nullptr ||
        avcodec_parameters_to_context(m_codec, m_format->streams[m_stream]->codecpar) < 0) {
        return false;
    }
    // One decoding thread. max_pixels makes the decoder itself refuse oversized frames, just as
    // the probing above does.
    m_codec->thread_count = 1;
    m_codec->max_pixels = kMaxPixels;
    if (avcodec_open2(m_codec, decoder, nullptr) < 0) {
        return false;
    }
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    // The frame and packet are allocated only once the decoder is open; if either allocation
    // fails, the open fails.
    return m_frame != nullptr && m_packet != nullptr;
}

// Drives FFmpeg's send/receive loop. It first asks the decoder for a frame, and reads another
// packet only on EAGAIN. Packets from other streams are discarded. A send that fails with EAGAIN
// or invalid data is tolerated, so a single corrupt packet does not end decoding. Once draining
// has begun, EAGAIN also means the end of the stream.
DecodeResult DemuxContext::DecodeNext(AVFrame*& frame) {
    for (;;) {
        const int received = avcodec_receive_frame(m_codec, m_frame);
        if (received == 0) {
            frame = m_frame;
            return DecodeResult::Frame;
        }
        if (received == AVERROR_EOF) {
            return DecodeResult::EndOfStream;
        }
        if (received != AVERROR(EAGAIN)) {
            return DecodeResult::Error;
        }
        if (m_draining) {
            return DecodeResult::EndOfStream;
        }
        const int read = av_read_frame(m_format, m_packet);
        if (read == AVERROR_EOF) {
            m_draining = true;
            // A null packet starts draining; the loop goes back to receive the frames the decoder
            // still holds.
            avcodec_send_packet(m_codec, nullptr);
            continue;
        }
        if (read < 0) {
            return DecodeResult::Error;
        }
        if (m_packet->stream_index == m_stream) {
            const int sent = avcodec_send_packet(m_codec, m_packet);
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                av_packet_unref(m_packet);
                return DecodeResult::Error;
            }
        }
        // Every packet is unreferenced after use, whether sent or skipped, so the same AVPacket
        // can be filled again.
        av_packet_unref(m_packet);
    }
}

// Seeks the video stream back to the keyframe at or before its start time (0 when unknown). If
// that fails, it tries a whole-file seek to position 0. The decoder is then flushed and draining
// is cleared, so decoding can continue after an end of stream.
bool DemuxContext::Rewind() {
    const AVStream* stream = m_format->streams[m_stream];
    const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    if (av_seek_frame(m_format, m_stream, start, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(m_format, -1, INT64_MIN, 0, 0, 0) < 0) {
        return false;
    }
    avcodec_flush_buffers(m_codec);
    m_draining = false;
    return true;
}

// Converts the container's duration from AV_TIME_BASE units (microseconds) to seconds; 5000000
// gives 5.0. An unknown or non-positive duration gives 0.
double DemuxContext::DurationSeconds() const {
    if (m_format == nullptr || m_format->duration <= 0) {
        return 0.0;
    }
    return double(m_format->duration) / AV_TIME_BASE;
}

// Uses the best-effort timestamp, then pts, then 0 when both are missing, measured from the
// stream's start time. With a time base of 1/90000, a start of 900000 and a pts of 990000, the
// result is 90000/90000 = 1.0 s.
double DemuxContext::FrameSeconds(const AVFrame& frame) const {
    const AVStream* stream = m_format->streams[m_stream];
    std::int64_t pts = frame.best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) {
        pts = frame.pts;
    }
    if (pts == AV_NOPTS_VALUE) {
        return 0.0;
    }
    if (stream->start_time != AV_NOPTS_VALUE) {
        pts -= stream->start_time;
    }
    return double(pts) * av_q2d(stream->time_base);
}

// Tries the average rate, then r_frame_rate, and inverts the first valid one; 30000/1001 gives
// about 0.0334 s.
double DemuxContext::FrameDurationSeconds() const {
    const AVStream* stream = m_format->streams[m_stream];
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) {
        rate = stream->r_frame_rate;
    }
    if (rate.num <= 0 || rate.den <= 0) {
        return 1.0 / 25.0;
    }
    return av_q2d(av_inv_q(rate));
}

FrameConverter::~FrameConverter() {
    sws_freeContext(m_sws);
}

// Scales B, G and R by alpha/255, rounded. The +128 bias and the (t + (t >> 8)) >> 8 step stand in
// for the division. For channel 200 at alpha 128: t = 25728, t >> 8 = 100, 25828 >> 8 = 100,
// against an exact value of 100.4. Pixels with alpha 255 are left untouched.
void PremultiplyRow(std::uint32_t* pixels, int count) {
    for (int i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        const std::uint32_t a = p >> 24;
        if (a == 255) {
            continue;
        }
        std::uint32_t out = a << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t t = ((p >> shift) & 0xFFu) * a + 128u;
            out |= ((t + (t >> 8)) >> 8) << shift;
        }
        pixels[i] = out;
    }
}

namespace {

// Stops at the first non-zero alpha, so the whole frame is scanned only when it is fully
// transparent.
bool AlphaAllZero(const MediaFrame& frame) {
    for (int y = 0; y < frame.height(); ++y) {
        const std::uint32_t* row = frame.row(y);
        for (int x = 0; x < frame.width(); ++x) {
            if ((row[x] >> 24) != 0) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Returns null for a frame with no size or no pixel format. A non-positive width or height falls
// back to the frame's own size. Point sampling is used for a plain format change and bilinear
// sampling when scaling. sws_getCachedContext reuses m_sws as long as the sizes and formats stay
// the same.
MutableFramePtr FrameConverter::Convert(const AVFrame& frame, int width, int height,
                                        FramePool& pool, ZeroAlpha zeroAlpha) {
    const auto format = static_cast<AVPixelFormat>(frame.format);
    if (frame.width < 1 || frame.height < 1 || format == AV_PIX_FMT_NONE) {
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        width = frame.width;
        height = frame.height;
    }
    const bool scaled = width != frame.width || height != frame.height;
    m_sws = sws_getCachedContext(m_sws, frame.width, frame.height, format, width, height,
                                 AV_PIX_FMT_BGRA, scaled ? SWS_BILINEAR : SWS_POINT, nullptr,
                                 nullptr, nullptr);
    if (m_sws == nullptr) {
        return nullptr;
    }
    // Converts straight into the pooled frame's single BGRA plane, using that frame's row stride.
    // If fewer rows than height are produced, the frame is dropped.
    MutableFramePtr out = pool.Acquire(width, height);
    std::uint8_t* planes[4] = {out->bits(), nullptr, nullptr, nullptr};
    int strides[4] = {out->rowBytes(), 0, 0, 0};
    if (sws_scale(m_sws, frame.data, frame.linesize, 0, frame.height, planes, strides) != height) {
        return nullptr;
    }
    // One of three outcomes. Under MeansOpaque, an alpha format whose alpha is zero everywhere is
    // forced to alpha 255. Any other alpha format is premultiplied and analysed. A format without
    // alpha is simply marked opaque.
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    const bool hasAlpha = descriptor != nullptr && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
    if (hasAlpha && zeroAlpha == ZeroAlpha::MeansOpaque && AlphaAllZero(*out)) {
        for (int y = 0; y < height; ++y) {
            std::uint32_t* row = out->row(y);
            for (int x = 0; x < width; ++x) {
                row[x] |= 0xFF000000u;
            }
        }
        out->SetOpaque(true);
    } else if (hasAlpha) {
        for (int y = 0; y < height; ++y) {
            PremultiplyRow(out->row(y), width);
        }
        out->Analyse();
    } else {
        out->SetOpaque(true);
    }
    out->SetTag(-1);
    return out;
}

} // namespace quorvel::media

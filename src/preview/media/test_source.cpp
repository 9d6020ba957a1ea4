/*
 * Draws the test source's frames from a cached per-size static layer plus a bar whose place
 * follows the frame index. That index comes from the steady clock, or stays fixed for a frozen
 * source. Every request goes through the Synchronized Drawing, so the cached layers, the pool, the
 * last frame and the playback index change only under its write lock. A new frame comes from the
 * pool, and only the columns under its old bar (remembered in its tag) are restored before the new
 * bar is drawn. After CloseAsync every request returns null until Open is called again.
 */
#include "preview/media/test_source.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "preview/media/video_format.h"

namespace quorvel::media {

namespace {

// Segments a-g of each digit, as bits 0-6.
constexpr std::array<std::uint8_t, 10> kSegments{0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                                 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// One sixteenth of the width, at least 1; for example, 1920 gives 120 pixels.
int BarWidth(int width) {
    return std::max(1, width / 16);
}

// period is the number of frames in one sweep, 60 at 30 fps, and both max calls keep the modulo
// and division defined. For example, at width 1920 the bar's left edge goes from 0 at frame 0 to
// 59 * 1800 / 59 = 1800 at frame 59, then back to 0.
int BarX(int width, double fps, std::int64_t index) {
    const auto period =
        std::max<std::int64_t>(1, std::llround(fps * TestSourceReader::kSweepSeconds));
    const int travel = width - BarWidth(width);
    return int((index % period) * travel / std::max<std::int64_t>(1, period - 1));
}

// The bar: the field brightened half way to white.
void DrawBar(MediaFrame& frame, const MediaFrame& base, int x) {
    const int w = BarWidth(frame.width());
    for (int y = 0; y < frame.height(); ++y) {
        const std::uint32_t* s = base.row(y) + x;
        std::uint32_t* d = frame.row(y) + x;
        for (int i = 0; i < w; ++i) {
            const std::uint32_t p = s[i];
            // Masking each channel's low bit before the shift stops bits carrying into the next
            // channel. c / 2 + 127 is at most 254, so the add cannot overflow either; for example,
            // 200 becomes 227. Alpha is forced to 0xFF.
            d[i] = 0xFF000000u | (((p & 0xFEFEFEu) >> 1) + 0x7F7F7Fu);
        }
    }
}

void RestoreBar(MediaFrame& frame, const MediaFrame& base, int x) {
    // Copies the base's columns back over the old bar; only a bar-wide strip of each row is
    // touched.
    const std::size_t bytes = std::size_t(BarWidth(frame.width())) * 4;
    for (int y = 0; y < frame.height(); ++y) {
        std::memcpy(frame.row(y) + x, base.row(y) + x, bytes);
    }
}

} // namespace

void DrawSegmentDigits(QPainter& painter, const QRectF& box, const QString& digits,
                       const QColor& colour) {
    const int count = int(digits.size());
    if (count == 0) {
        return;
    }
    // Each figure is 0.6 of its height wide, with 0.2 of that as the gap between figures.
    const double figureHeight = std::min(box.height(), box.width() / (count * 0.72));
    const double figureWidth = figureHeight * 0.6;
    const double t = figureHeight / 8.0;
    const double total = count * figureWidth + (count - 1) * figureWidth * 0.2;
    double left = box.center().x() - total / 2.0;
    const double top = box.center().y() - figureHeight / 2.0;
    for (const QChar c : digits) {
        const int digit = c.digitValue();
        // A character without a digit value draws nothing but still takes a figure's place.
        if (digit >= 0) {
            const std::uint8_t s = kSegments[std::size_t(digit)];
            // mid is the top of the middle segment, centring it vertically. The c and e segments
            // run from there down by half a height plus half a thickness, ending at the bottom.
            const double mid = top + (figureHeight - t) / 2.0;
            const std::array<QRectF, 7> segments{
                QRectF(left, top, figureWidth, t),                                  // a
                QRectF(left + figureWidth - t, top, t, figureHeight / 2.0),         // b
                QRectF(left + figureWidth - t, mid, t, figureHeight / 2.0 + t / 2), // c
                QRectF(left, top + figureHeight - t, figureWidth, t),               // d
                QRectF(left, mid, t, figureHeight / 2.0 + t / 2),                   // e
                QRectF(left, top, t, figureHeight / 2.0),                           // f
                QRectF(left, mid, figureWidth, t),                                  // g
            };
            for (int i = 0; i < 7; ++i) {
                if ((s >> i) & 1) {
                    painter.fillRect(segments[std::size_t(i)], colour);
                }
            }
        }
        left += figureWidth * 1.2;
    }
}

TestSourceReader::TestSourceReader(int inputNumber)
    : m_inputNumber(inputNumber)
    , m_frozenIndex(-1)
    , m_start(Clock::now()) {}

TestSourceReader::TestSourceReader(int inputNumber, std::int64_t frozenFrameIndex)
    : m_inputNumber(inputNumber)
    , m_frozenIndex(std::max<std::int64_t>(0, frozenFrameIndex))
    , m_start(Clock::now()) {}

QColor TestSourceReader::InputColour(int inputNumber) {
    static constexpr std::array<QRgb, 8> kColours{0xC82828, 0x28A03C, 0x2850C8, 0xDC8C1E,
                                                  0x8C3CB4, 0x1EA0AA, 0xC8328C, 0x8C8C28};
    // Every input outside 1-8 shares one grey.
    if (inputNumber < 1 || inputNumber > 8) {
        return QColor(0x60, 0x60, 0x60);
    }
    return QColor(kColours[std::size_t(inputNumber - 1)]);
}

bool TestSourceReader::Open(const QString& /*url*/, const QString& /*options*/) {
    // The url and options are ignored. Open only clears the closed flag, so a source closed with
    // CloseAsync draws again.
    m_drawing.Write([](Drawing& d) { d.closed = false; });
    return true;
}

TestSourceReader::Resolved TestSourceReader::ResolveRequest(const AVProps& format) const {
    const ResolvedFormat r = ResolveFormat(format);
    Resolved out{r.width, r.height, r.framesPerSecond};
    if (out.width <= 0 || out.height <= 0) {
        out.width = kOwnWidth;
        out.height = kOwnHeight;
    }
    // The negated comparison lets a NaN rate fall back to the source's own rate as well.
    if (!(out.fps > 0.0)) {
        out.fps = kOwnFramesPerSecond;
    }
    return out;
}

std::int64_t TestSourceReader::FrameIndexNow(double fps) const {
    if (m_frozenIndex >= 0) {
        return m_frozenIndex;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
    // Truncates elapsed seconds times rate; for example, 2.5 s at 30 fps gives index 75.
    return std::int64_t(seconds * fps);
}

const MediaFrame& TestSourceReader::StaticLayer(Drawing& drawing, int width, int height) const {
    // operator[] inserts an empty entry for a new size, which is then drawn and kept until
    // CloseAsync clears the map.
    MutableFramePtr& layer = drawing.staticLayers[{width, height}];
    if (!layer) {
        layer = MediaFrame::CreateUninitialised(width, height);
        QImage image = layer->WrapImage();
        QPainter painter(&image);
        const QColor colour = InputColour(m_inputNumber);
        painter.fillRect(image.rect(), colour.darker(160));
        // A frame one twentieth of the height thick in the full colour, so crops show their edge.
        const int edge = std::max(1, height / 20);
        const QRect inner = image.rect().adjusted(edge, edge, -edge, -edge);
        painter.fillRect(image.rect(), colour);
        painter.fillRect(inner, colour.darker(160));
        const QRectF box(width * 0.15, height * 0.15, width * 0.7, height * 0.7);
        DrawSegmentDigits(painter, box, QString::number(m_inputNumber), Qt::white);
        painter.end();
        // Every pixel was painted with opaque colours, so the flag holds without a scan.
        layer->SetOpaque(true);
    }
    return *layer;
}

FramePtr TestSourceReader::FrameAt(Drawing& drawing, const Resolved& format,
                                   std::int64_t index) const {
    // Repeated requests for the same index and size return the frame already made, so calls within
    // one frame period draw nothing.
    if (drawing.last && drawing.lastIndex == index && drawing.last->width() == format.width &&
        drawing.last->height() == format.height) {
        return drawing.last;
    }
    const MediaFrame& base = StaticLayer(drawing, format.width, format.height);
    // The pool hands out only frames nobody holds, in this exact size, whose bar x is in the tag,
    // so restoring that strip returns the frame to the base. A new frame has tag -1 and gets the
    // whole base copied.
    MutableFramePtr frame = drawing.pool.Acquire(format.width, format.height);
    const int barX = BarX(format.width, format.fps, index);
    if (frame->tag() >= 0) {
        RestoreBar(*frame, base, int(frame->tag()));
    } else {
        std::memcpy(frame->bits(), base.bits(), base.byteCount());
    }
    DrawBar(*frame, base, barX);
    frame->SetTag(barX);
    frame->SetOpaque(true);
    // The cached reference keeps this frame out of the pool while it is the last one.
    drawing.last = frame;
    drawing.lastIndex = index;
    return drawing.last;
}

FramePtr TestSourceReader::NextFrame() {
    // A default AVProps has zero size and rate, which ResolveRequest turns into the source's own
    // 1920 x 1080 at 30.
    return FrameInFormat(AVProps{});
}

FramePtr TestSourceReader::FrameInFormat(const AVProps& format) {
    // Even a plain request needs the write lock, since drawing changes the cache, the pool and the
    // last frame.
    return m_drawing.Write([&](Drawing& d) -> FramePtr {
        if (d.closed) {
            return nullptr;
        }
        const Resolved r = ResolveRequest(format);
        return FrameAt(d, r, FrameIndexNow(r.fps));
    });
}

FramePtr TestSourceReader::PlaybackFrame(const AVProps& format, double /*position*/) {
    return m_drawing.Write([&](Drawing& d) -> FramePtr {
        if (d.closed) {
            return nullptr;
        }
        const Resolved r = ResolveRequest(format);
        const std::int64_t index = FrameIndexNow(r.fps);
        // The rate is remembered for NextFrameDue.
        d.playbackFps = r.fps;
        // A frozen source returns its frame on every call, while a live one returns null until the
        // clock reaches a new index.
        if (index == d.lastPlaybackIndex && m_frozenIndex < 0) {
            return nullptr;
        }
        d.lastPlaybackIndex = index;
        return FrameAt(d, r, index);
    });
}

std::optional<Clock::time_point> TestSourceReader::NextFrameDue() const {
    return m_drawing.Read([&](const Drawing& d) -> std::optional<Clock::time_point> {
        // No time is known for a frozen source or before the first playback request.
        if (m_frozenIndex >= 0 || d.lastPlaybackIndex < 0) {
            return std::nullopt;
        }
        // Frame n + 1 starts (n + 1) / fps seconds after m_start; after index 59 at 30 fps that is
        // 2 s.
        const auto offset =
            std::chrono::duration<double>(double(d.lastPlaybackIndex + 1) / d.playbackFps);
        return m_start + std::chrono::duration_cast<Clock::duration>(offset);
    });
}

bool TestSourceReader::Close(std::chrono::milliseconds /*timeout*/) {
    // There is no reader thread to wait for, so closing is immediate and always reports success.
    CloseAsync();
    return true;
}

void TestSourceReader::CloseAsync() {
    m_drawing.Write([](Drawing& d) {
        d.closed = true;
        // Frames already handed out stay valid through their own references, and the pool's kept
        // buffers remain for a later Open.
        d.last.reset();
        d.staticLayers.clear();
    });
}

} // namespace quorvel::media

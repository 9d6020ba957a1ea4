/*
 * Implements MediaFrame, a 64-byte-aligned buffer of packed premultiplied 32-bit pixels that may
 * also hold alpha knowledge (an opaque flag and per-row runs of visible pixels), and FramePool,
 * which recycles such buffers. Only MediaFrame's own functions and FramePool can reach the private
 * constructor, and every pixel operation here works row by row through row(). Copy keeps the runs
 * Analyse computed, while Cut and Resize carry only the opaque flag. A recycled pool frame loses
 * its alpha knowledge but keeps its pixels and tag, and returns through a deleter that holds only
 * a weak reference to the pool's shared state.
 */
#include "preview/media/media_frame.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "util/synchronized.h"

namespace quorvel::media {

namespace {

// The destructor passes this same alignment to operator delete, and it must match the one used for
// the allocation.
constexpr std::size_t kAlignment = 64;
// Runs separated by fewer transparent pixels than this are merged (16 pixels = one cache line).
constexpr int kRunMergeGap = 16;

// Rejects sizes below 1 before multiplying in size_t, so large frames do not overflow int. The
// byte count is rounded up to whole 64-byte blocks; for example, 3 x 1 pixels is 12 bytes, which
// becomes 64.
std::uint32_t* AllocatePixels(int width, int height) {
    if (width < 1 || height < 1) {
        throw std::invalid_argument("frame size below 1 pixel");
    }
    std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    bytes = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    // Throws std::bad_alloc when it fails; C's aligned_alloc does not exist on Windows.
    return static_cast<std::uint32_t*>(::operator new (bytes, std::align_val_t{kAlignment}));
}

} // namespace

MediaFrame::MediaFrame(int width, int height, std::uint32_t* pixels)
    : m_width(width)
    , m_height(height)
    , m_pixels(pixels) {}

MediaFrame::~MediaFrame() {
    ::operator delete (m_pixels, std::align_val_t{kAlignment});
}

MutableFramePtr MediaFrame::CreateUninitialised(int width, int height) {
    return MutableFramePtr(new MediaFrame(width, height, AllocatePixels(width, height)));
}

MutableFramePtr MediaFrame::Create(int width, int height) {
    MutableFramePtr frame = CreateUninitialised(width, height);
    std::memset(frame->bits(), 0, frame->byteCount());
    return frame;
}

MutableFramePtr MediaFrame::FromImage(const QImage& image) {
    if (image.isNull()) {
        return nullptr;
    }
    const QImage converted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    MutableFramePtr frame = CreateUninitialised(converted.width(), converted.height());
    // Copies row by row through the scanline pointers, so the converted image's own row stride
    // does not matter; only width * 4 bytes of each row are taken.
    for (int y = 0; y < converted.height(); ++y) {
        std::memcpy(frame->row(y), converted.constScanLine(y), std::size_t(frame->rowBytes()));
    }
    // A source without an alpha channel is fully opaque after conversion, so the flag is set
    // without a scan. With alpha, the flag stays false until Analyse runs or the caller sets it.
    if (!image.hasAlphaChannel()) {
        frame->SetOpaque(true);
    }
    return frame;
}

AVProps MediaFrame::Properties() const {
    AVProps props;
    props.width = m_width;
    props.height = m_height;
    props.rowBytes = rowBytes();
    return props;
}

void MediaFrame::Analyse() {
    // Row y's runs lie between m_runStart[y] and m_runStart[y + 1] in m_runs. Entry 0 is 0, and
    // each later entry is the running total after that row.
    m_runStart.assign(std::size_t(m_height) + 1, 0);
    m_runs.clear();
    bool opaque = true;
    for (int y = 0; y < m_height; ++y) {
        const std::uint32_t* p = row(y);
        int x = 0;
        while (x < m_width) {
            // Only the all-zero pixel counts as transparent here; any other value, even one with
            // alpha 0, starts or extends a run.
            while (x < m_width && p[x] == 0) {
                opaque = false;
                ++x;
            }
            if (x == m_width) {
                break;
            }
            const int begin = x;
            int end = x;
            // Extend over visible pixels and over gaps shorter than the merge distance.
            while (x < m_width) {
                if (p[x] != 0) {
                    // opaque survives only when no pixel is zero and every alpha byte is 0xFF.
                    if ((p[x] >> 24) != 0xFFu) {
                        opaque = false;
                    }
                    end = ++x;
                    continue;
                }
                int gapEnd = x;
                // Counts at most kRunMergeGap zeros, and the run goes on if a visible pixel
                // follows them. A gap of up to 16 zeros is therefore merged, while 17 or more
                // zeros, or zeros reaching the row end, close the run at end.
                while (gapEnd < m_width && p[gapEnd] == 0 && gapEnd - x < kRunMergeGap) {
                    ++gapEnd;
                }
                opaque = false;
                // Example at width 40, with 0-4 visible, 5-9 zero, 10-12 visible and zeros after.
                // The first gap stops on pixel 10 and is absorbed; the gap from 13 stops at 29 on
                // a zero and breaks. The result is one run {0, 13}.
                if (gapEnd == m_width || p[gapEnd] == 0) {
                    x = gapEnd;
                    break;
                }
                x = gapEnd;
            }
            m_runs.push_back({begin, end});
        }
        m_runStart[std::size_t(y) + 1] = std::uint32_t(m_runs.size());
    }
    m_opaque = opaque;
}

MutableFramePtr MediaFrame::Copy() const {
    MutableFramePtr copy = CreateUninitialised(m_width, m_height);
    std::memcpy(copy->bits(), bits(), byteCount());
    // The tag is not copied, so the copy keeps the constructor's -1.
    copy->m_opaque = m_opaque;
    copy->m_runStart = m_runStart;
    copy->m_runs = m_runs;
    return copy;
}

MutableFramePtr MediaFrame::Cut(int left, int top, int right, int bottom) const {
    // right and bottom are one past the end while QPoint corners are inclusive, hence the -1. The
    // right <= left and bottom <= top checks make reversed or empty bounds give null.
    const QRect part = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & rect();
    if (right <= left || bottom <= top || part.isEmpty()) {
        return nullptr;
    }
    MutableFramePtr cut = CreateUninitialised(part.width(), part.height());
    for (int y = 0; y < part.height(); ++y) {
        std::memcpy(cut->row(y), row(part.y() + y) + part.x(), std::size_t(cut->rowBytes()));
    }
    // The cut gets no runs, so hasRuns() is false until it is analysed.
    cut->m_opaque = m_opaque;
    return cut;
}

MutableFramePtr MediaFrame::Resize(int width, int height) const {
    if (width < 1 || height < 1) {
        return nullptr;
    }
    if (width == m_width && height == m_height) {
        // A same-size request returns a Copy, which keeps the runs as well; a scaled frame keeps
        // only the opaque flag.
        return Copy();
    }
    // The QImage borrows this frame's pixels without copying. FromImage deep-copies the scaled
    // result, so nothing refers back to this frame.
    const QImage view(bits(), m_width, m_height, rowBytes(), QImage::Format_ARGB32_Premultiplied);
    MutableFramePtr resized =
        FromImage(view.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if (resized) {
        resized->m_opaque = m_opaque;
    }
    return resized;
}

void MediaFrame::Overlay(const MediaFrame& src) {
    OverlayRect(src, src.rect(), rect());
}

void MediaFrame::OverlayRect(const MediaFrame& src, const QRect& sourceIn, const QRect& target) {
    const QRect source = sourceIn & src.rect();
    if (source.isEmpty() || target.isEmpty()) {
        return;
    }
    const QRect clipped = target & rect();
    // Sampling uses the unclipped target, so clipping changes which pixels are written but not
    // where in the source they come from. Example: a source width of 4 over a target width of 2
    // reads source offsets 1 and 3.
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        const std::uint32_t* s =
            src.row(source.y() + StretchSource(y - target.y(), source.height(), target.height()));
        std::uint32_t* d = row(y);
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const std::uint32_t pixel =
                s[source.x() + StretchSource(x - target.x(), source.width(), target.width())];
            d[x] = BlendPixel(d[x], pixel);
        }
    }
}

QImage MediaFrame::WrapImage() {
    // Writes through the returned image change the frame's pixels.
    return QImage(bits(), m_width, m_height, rowBytes(), QImage::Format_ARGB32_Premultiplied);
}

QImage MediaFrame::ToImage() const {
    return QImage(bits(), m_width, m_height, rowBytes(), QImage::Format_ARGB32_Premultiplied)
        .copy();
}

// ---- FramePool

struct FramePool::Shared {
    struct Buffers {
        std::vector<MediaFrame*> free;
        bool closed = false;
    };
    // The most free buffers kept; Return and Acquire both treat it as the list's capacity.
    const std::size_t keep;
    // The pool's owner and the threads that release its frames share the free buffers.
    Synchronized<Buffers> buffers;

    explicit Shared(std::size_t keepCount)
        : keep(keepCount) {}

    // Runs from a released frame's deleter, on whatever thread dropped the last reference. When
    // the pool is closed or the list is full, the frame is deleted after the lock is released.
    void Return(MediaFrame* frame) {
        const bool kept = buffers.Write([&](Buffers& b) {
            if (!b.closed && b.free.size() < keep) {
                b.free.push_back(frame);
                return true;
            }
            return false;
        });
        if (!kept) {
            delete frame;
        }
    }
};

FramePool::FramePool(std::size_t keep)
    : m_shared(std::make_shared<Shared>(keep)) {}

// Marks the state closed before freeing the listed buffers. A frame that a deleter returns at the
// same moment is then deleted rather than joining a list nobody frees.
FramePool::~FramePool() {
    std::vector<MediaFrame*> frames;
    m_shared->buffers.Write([&](Shared::Buffers& b) {
        b.closed = true;
        frames.swap(b.free);
    });
    for (MediaFrame* frame : frames) {
        delete frame;
    }
}

MutableFramePtr FramePool::Acquire(int width, int height) {
    MediaFrame* frame = nullptr;
    MediaFrame* dropped = nullptr;
    m_shared->buffers.Write([&](Shared::Buffers& b) {
        auto& free = b.free;
        const auto it = std::find_if(free.begin(), free.end(), [&](const MediaFrame* f) {
            return f->width() == width && f->height() == height;
        });
        // An exact size match is taken. With no match and a full list, the oldest buffer (the
        // front, since Return appends) is freed, making room for a later Return of the new size.
        if (it != free.end()) {
            frame = *it;
            free.erase(it);
        } else if (!free.empty() && free.size() >= m_shared->keep) {
            // Buffers of an old size would only take room: drop one (freed after the lock).
            dropped = free.front();
            free.erase(free.begin());
        }
    });
    delete dropped;
    if (frame == nullptr) {
        frame = new MediaFrame(width, height, AllocatePixels(width, height));
    } else {
        // The alpha knowledge described the old pixels, so it is cleared; the pixels and tag stay.
        frame->m_opaque = false;
        frame->m_runStart.clear();
        frame->m_runs.clear();
    }
    // Frames released after the pool is gone are deleted directly instead of keeping the shared
    // state alive.
    std::weak_ptr<Shared> pool = m_shared;
    return MutableFramePtr(frame, [pool](MediaFrame* f) {
        if (const std::shared_ptr<Shared> shared = pool.lock()) {
            shared->Return(f);
        } else {
            delete f;
        }
    });
}

} // namespace quorvel::media

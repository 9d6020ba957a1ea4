/*
 * Implements the preview used when there is no preview engine. Every drawing and source call does
 * nothing, it never gives a surface or a frame, and it keeps only the video size. That size is
 * reported through videoSizeChanged by a queued call, both when it is set and when the preview
 * starts with a nonzero size. Statistics give the same size as both the video size and the
 * composed size.
 */
#include "designer/null_preview.h"

#include <QMetaObject>

namespace quorvel {

PreviewPort::PreviewPort(QObject* parent)
    : QObject(parent) {}

PreviewPort::~PreviewPort() = default;

NullPreview::NullPreview(VideoSize videoSize, QObject* parent)
    : PreviewPort(parent)
    , m_videoSize(videoSize) {}

void NullPreview::SetVideoSize(VideoSize videoSize) {
    m_videoSize = videoSize;
    // The size is captured by value, so a report that is already queued does not change when
    // SetVideoSize is called again.
    QMetaObject::invokeMethod(
        this, [this, videoSize] { emit videoSizeChanged(videoSize.width, videoSize.height); },
        Qt::QueuedConnection);
}

// Returning nullptr leaves the preview panel black.
QWidget* NullPreview::CreateSurface(QWidget*) {
    return nullptr;
}
void NullPreview::InitVideo(int) {}
void NullPreview::LoadTransparentFrame(const QString&) {}

void NullPreview::StartPreview(const PreviewStartup&) {
    // A size with a zero side reports nothing at start.
    if (m_videoSize.width > 0 && m_videoSize.height > 0) {
        SetVideoSize(m_videoSize);
    }
}

void NullPreview::PublishLayout(const TPipSetup&) {}
void NullPreview::SetComposing(bool) {}
void NullPreview::SetClosing(bool) {}
void NullPreview::SetShowing(bool) {}
void NullPreview::StopPreview() {}

std::shared_ptr<const QImage> NullPreview::LatestFrame() const {
    return nullptr;
}

VideoSize NullPreview::videoSize() const {
    return m_videoSize;
}

void NullPreview::SetShownSize(QSize) {}

PreviewStats NullPreview::Statistics() const {
    PreviewStats stats;
    stats.video = m_videoSize;
    stats.composed = QSize(m_videoSize.width, m_videoSize.height);
    return stats;
}

} // namespace quorvel

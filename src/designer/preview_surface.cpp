/*
 * Paints the port's newest frame letterboxed on black, and repaints on frameReady only while
 * showing. The port is held through a QPointer, so a destroyed port reads as null and painting
 * stops at the black fill. Resizes, shows and paints all report the size in device pixels, but
 * only when it differs from the last size reported; that memory is cleared whenever the port
 * changes.
 */
#include "designer/preview_surface.h"

#include <QPainter>

#include "designer/geometry.h"

namespace quorvel {

PreviewSurface::PreviewSurface(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("panelPreview"));
    setAccessibleName(QStringLiteral("Preview"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(16, 9);
}

void PreviewSurface::SetPort(PreviewPort* port) {
    // At most one frameReady connection exists: the old port's connection is dropped before the
    // new port is taken.
    if (m_connection) {
        disconnect(m_connection);
    }
    m_port = port;
    // Cleared so the new port is told the size at once, even when it equals the size told to the
    // old port.
    m_reportedSize = QSize();
    if (port != nullptr) {
        ReportShownSize();
        m_connection = connect(port, &PreviewPort::frameReady, this, [this] {
            if (m_showing) {
                update();
            }
        });
    }
    update();
}

void PreviewSurface::SetShowing(bool on) {
    m_showing = on;
    update();
}

QRectF PreviewSurface::VideoRect() const {
    if (!m_port) {
        return {};
    }
    const VideoSize video = m_port->videoSize();
    return LetterboxRect(QSizeF(video.width, video.height), QSizeF(size()));
}

void PreviewSurface::ReportShownSize() {
    if (!m_port) {
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // For example, 800 x 450 at a ratio of 1.5 is reported as 1200 x 675.
    const QSize devicePixels(qRound(width() * ratio), qRound(height() * ratio));
    if (devicePixels != m_reportedSize) {
        m_reportedSize = devicePixels;
        m_port->SetShownSize(devicePixels);
    }
}

void PreviewSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ReportShownSize();
}

void PreviewSurface::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ReportShownSize();
}

void PreviewSurface::paintEvent(QPaintEvent* /*event*/) {
    // Reporting here as well catches a change of pixel ratio, which can come with no resize.
    ReportShownSize();
    QPainter painter(this);
    // WA_OpaquePaintEvent means Qt does not clear the widget, so this fill paints the letterbox
    // bars and the whole surface whenever there is nothing to show.
    painter.fillRect(rect(), Qt::black);
    if (!m_showing || !m_port) {
        return;
    }
    const std::shared_ptr<const QImage> frame = m_port->LatestFrame();
    if (!frame || frame->isNull()) {
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The frame is fitted by its own size, not by the port's videoSize, because frames are
    // composed at the shown size.
    painter.drawImage(LetterboxRect(QSizeF(frame->size()), QSizeF(size())), *frame);
}

} // namespace quorvel

#pragma once
// The preview panel's surface: shows the preview's newest frame fitted to itself (letterboxed on
// black), repainting whenever the preview announces a frame. It reaches the preview through the
// same port as the window.

#include <QPointer>
#include <QWidget>

#include <memory>

#include "designer/preview_port.h"

namespace quorvel {

class PreviewSurface : public QWidget {
    Q_OBJECT
public:
    explicit PreviewSurface(QWidget* parent = nullptr);

    // The preview whose frames are shown; may be null. Not owned.
    void SetPort(PreviewPort* port);
    // The "show" operation: false stops the output (the surface turns black), true starts it.
    void SetShowing(bool on);
    bool showing() const { return m_showing; }

    // Where the video lies inside the widget, in widget coordinates; empty before the first frame.
    QRectF VideoRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Tells the port the surface's size in device pixels when it differs from the last told (a
    // resize, or a move to a screen with another pixel ratio, which shows on the next paint).
    void ReportShownSize();

    QSize m_reportedSize;
    QPointer<PreviewPort> m_port;
    QMetaObject::Connection m_connection;
    bool m_showing = true;
};

} // namespace quorvel

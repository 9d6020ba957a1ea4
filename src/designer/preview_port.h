#pragma once
// What the designer window asks of the live preview. The window talks only to this interface, so
// it runs (and is tested) with no preview at all; the application binds it to the preview engine.

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

#include "core/pip_entry.h"
#include "preview/preview_startup.h"
#include "preview/preview_stats.h"

class QWidget;

namespace quorvel {

// Every call comes from the window thread, the window's or the preview surface's. videoSizeChanged
// and frameReady must reach the window thread (queued when the preview emits them elsewhere).
class PreviewPort : public QObject {
    Q_OBJECT
public:
    explicit PreviewPort(QObject* parent = nullptr);
    ~PreviewPort() override;

    // The widget that shows the preview, placed into the window's preview panel; nullptr shows
    // the panel's black ground. Called once, while the window is built; the window owns it.
    virtual QWidget* CreateSurface(QWidget* parent) = 0;

    virtual void InitVideo(int videoFormatCode) = 0;
    // Loads "back_transp.png" from the folder, the base of the border layer.
    virtual void LoadTransparentFrame(const QString& executableFolder) = 0;
    // May throw: the window reports the error and does not open the start slot.
    virtual void StartPreview(const PreviewStartup& startup) = 0;
    // A snapshot of the record after every change; the preview composes from it, borders
    // included. Cheap: nothing is drawn on the calling thread.
    virtual void PublishLayout(const TPipSetup& setup) = 0;
    // The layout is drawn onto the preview frames from now on.
    virtual void SetComposing(bool on) = 0;
    // The playback worker idles from its next cycle on.
    virtual void SetClosing(bool on) = 0;
    // Starts (true) or stops (false) the output into the surface; stopping and starting again
    // refits it to the surface's size.
    virtual void SetShowing(bool on) = 0;
    // Releases the sources; must return even when a source hangs (the halt watchdog covers it).
    virtual void StopPreview() = 0;

    // For the surface: the newest composed frame (null before the first) and its size in video
    // pixels (0 x 0 before the first frame).
    virtual std::shared_ptr<const QImage> LatestFrame() const = 0;
    virtual VideoSize videoSize() const = 0;
    // The surface's size in device pixels, whenever it changes: the preview composes at this size
    // (never more than the video size) from its next frame on.
    virtual void SetShownSize(QSize devicePixels) = 0;
    // The figures of the statistics line, as of now. Cheap: the window asks once a second.
    virtual PreviewStats Statistics() const = 0;

signals:
    // A new newest frame is there.
    void frameReady();
    // The frames' size, in video pixels, changed (also for the first frame).
    void videoSizeChanged(int width, int height);
};

} // namespace quorvel

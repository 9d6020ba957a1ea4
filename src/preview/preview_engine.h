#pragma once
// The live preview as the designer window sees it: it opens the switcher inputs and the
// background, runs the playback worker that composes the layout onto every background frame, and
// hands the newest frame to the preview surface.
//
// Lives on the window thread; every call below is made there and returns at once (opening a
// source, loading a picture and reading frames run on threads of their own). Nothing here can
// keep the window from closing: stopping waits a bounded moment and leaves anything slower to end
// on its own.

#include <QImage>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include "core/pip_entry.h"
#include "preview/composer.h"
#include "preview/media/media_frame.h"
#include "preview/preview_scene.h"
#include "preview/preview_startup.h"
#include "preview/preview_stats.h"

namespace quorvel {

class PlaybackWorker;

class PreviewEngine : public QObject {
    Q_OBJECT
public:
    explicit PreviewEngine(QObject* parent = nullptr);
    ~PreviewEngine() override;

    // The format the background is requested in (hand-off video format code).
    void InitVideo(int videoFormatCode);
    media::AVProps videoFormat() const { return m_avProps; }

    // Loads "back_transp.png" from the folder as the base of the border layer (kept when missing:
    // the borders are then drawn alone). StartPreview calls it when it has not run yet.
    void LoadTransparentFrame(const QString& executableFolder);

    // Opens the inputs and the background ("checkerboard.png" in the executable's folder, else the
    // programme input) and starts the playback worker.
    void StartPreview(const PreviewStartup& startup);
    bool running() const { return m_worker != nullptr; }
    // The background's name as opened ("" before StartPreview).
    QString backgroundUrl() const { return m_backgroundUrl; }

    // The layout the worker composes from, with its borders, from its next frame on. Costs a
    // small snapshot and a pointer swap; nothing is drawn here.
    void PublishLayout(const TPipSetup& setup);
    void SetComposing(bool on); // m_bStartPIP
    void SetClosing(bool on);   // m_bClosing: the worker idles
    // Stops the worker and closes every source; bounded, never hangs.
    void StopPreview();

    VideoSize videoSize() const;
    // The size the preview is shown at, in device pixels; composition follows it (at most the
    // video size) from the next frame on.
    void SetShownSize(QSize devicePixels);
    // The statistics line's figures as of now. Cheap: reads counters and the sources' states,
    // never waits on the worker.
    PreviewStats Statistics() const;
    // The newest frame (premultiplied ARGB32, sharing the frame's pixels); null before the first.
    // The surface takes it to paint it: a frame taken here counts as shown, and the frames made
    // since the one taken before as dropped.
    std::shared_ptr<const QImage> LatestFrame() const;
    media::FramePtr LatestMediaFrame() const;

signals:
    void frameReady();                            // queued to the window thread
    void videoSizeChanged(int width, int height); // the refit request

private:
    // The worker's notices, run on the window thread. They are posted by name with no arguments and
    // read what the worker left in the atomics below, so that no object built on the worker is
    // handed to the window thread.
    Q_INVOKABLE void DeliverFrame();
    Q_INVOKABLE void DeliverVideoSize();

    void OpenSources(const QString& url, const std::map<int, QString>& inputMap);

    media::AVProps m_avProps;
    media::FramePtr m_pTranspFrame;
    media::FramePtr m_borderBase; // m_pTranspFrame when it changes any pixel
    bool m_transparentLoaded = false;
    ScenePtr m_scene;                           // as last published
    std::atomic<std::uint64_t> m_postedSize{0}; // width in the high half, height in the low one

    bool m_bStartPIP = false;
    bool m_bClosing = false;
    int m_inputCount = 0;
    QString m_backgroundUrl;
    QSize m_shownSize;
    std::shared_ptr<InputSet> m_inputs;
    media::ReaderPtr m_background;
    // The background is the programme input's own reader: one source opened once, its frames
    // shared by the background and the PIPs that show it (a capture device takes one reader).
    bool m_backgroundIsInput = false;
    std::unique_ptr<PlaybackWorker> m_worker;
    media::FramePtr m_stoppedFrame;
    VideoSize m_stoppedSize;

    mutable media::FramePtr m_shownFrame;
    mutable std::shared_ptr<const QImage> m_shownImage;

    // The statistics, kept on the window thread.
    void NoteShown(std::uint64_t number) const;
    std::array<bool, kMaxPreviewInputs + 1> m_missingPicture{}; // a mapped still picture is missing
    mutable std::deque<std::chrono::steady_clock::time_point> m_shownAt; // about the last second
    mutable std::uint64_t m_shownNumber = 0; // the worker's number of the frame shown last
    mutable std::int64_t m_notShown = 0;
    std::int64_t m_lateBefore = 0; // late background frames of workers stopped before
};

} // namespace quorvel

#pragma once
// The composition of each preview frame and the state it keeps between frames: the back and front
// overlays (their readers, the file names they were set up for, the image-sequence counter) and the
// switcher inputs' readers. Lives on the playback worker, which alone calls it once the preview
// runs; the command-line tool drives one of its own.

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>

#include "core/pip_entry.h"
#include "preview/compose_frame.h"
#include "preview/input_sources.h"
#include "preview/media/media_frame.h"
#include "preview/media/media_reader.h"
#include "preview/preview_scene.h"

namespace quorvel {

inline constexpr int kMaxPreviewInputs = 8;
// m_iCounterBackPIP wraps to 0 on reaching this value.
inline constexpr int kBackCounterWrap = 1000019;
// An image sequence as back overlay advances on every this many composed frames.
inline constexpr int kSequenceFrameInterval = 20;

// The switcher inputs' readers with what each is asked for; index 1 to 8, 0 unused. Filled on the
// window thread before the worker starts and then only read.
struct InputSet {
    std::array<media::ReaderPtr, kMaxPreviewInputs + 1> readers{};
    std::array<bool, kMaxPreviewInputs + 1> isDevice{};
    std::array<media::AVProps, kMaxPreviewInputs + 1> formats{};
    // The input's reader is the background's too: it is always asked for in the video's format,
    // so that the two never ask one reader for two sizes in turn.
    std::array<bool, kMaxPreviewInputs + 1> isBackground{};
};

// Called when a JPEG back picture cannot be read directly: writes a readable copy of source to
// copyPath, at most width pixels wide. True when it did.
using JpegFallback =
    std::function<bool(const QString& source, const QString& copyPath, int width, int height)>;
// The image tools' ConvertJPEGFile at best quality: the fallback unless another is handed in.
bool ConvertJpegWithImageTools(const QString& source, const QString& copyPath, int width,
                               int height);

// The back picture at width x height (its own size while the video size is not known), with the
// load and resize attempts of the picture loader: up to five loads 100 ms apart, a JPEG that cannot
// be read falling back to a copy "Strevia_Temp_<name>" in <user data>/Temp made by jpegFallback;
// then up to five resizes. Null when it cannot be loaded. Blocks: never call it on the window
// thread.
media::FramePtr LoadPictureFrame(const QString& fileName, int width, int height,
                                 const JpegFallback& jpegFallback = ConvertJpegWithImageTools);

// The picture in fileName when the file exists; otherwise frame keeps its value.
void LoadPictureFile(const QString& fileName, media::FramePtr& frame);

class PreviewComposer {
public:
    // How still back pictures are loaded: on a thread of their own while composition goes on
    // (the preview), or right away (offline pictures).
    enum class PictureLoading { Background, Blocking };

    PreviewComposer(std::shared_ptr<const InputSet> inputs, std::map<int, QString> inputMap,
                    PictureLoading loading, TestSourceMotion motion = TestSourceMotion::Live,
                    JpegFallback jpegFallback = ConvertJpegWithImageTools);
    ~PreviewComposer();
    PreviewComposer(const PreviewComposer&) = delete;
    PreviewComposer& operator=(const PreviewComposer&) = delete;

    // frame := the newest frame of input `index` when it gives one; unchanged otherwise (also for
    // an index outside 1 to 8 or an input without reader).
    void GetInputFrame(int index, media::FramePtr& frame) const;

    // Draws the scene onto frame (the cycle's background frame, whose size is the video size):
    // back overlay, the four PIPs, the borders (when some PIP is visible) and the front overlay.
    // frame is replaced by the composed frame. With a valid `shown` size other than the video
    // size the frame is composed at that size (every layer stretched straight to its shown place;
    // the layout stays in video pixels); otherwise at the video size.
    // `video` is the video size when frame comes already at the shown size (the background
    // asked in it); by default frame's own size.
    void ComposeFrame(media::FramePtr& frame, const PreviewScene& scene, QSize shown = {},
                      QSize video = {});
    // frame := frame stretched to `shown` (nothing when shown is invalid or frame's size).
    void ScaleFrame(media::FramePtr& frame, QSize shown);

    // The layers ComposeFrame would draw for this frame (advances the overlays like it does),
    // in video pixels (video: frame's size when not given). With a `shown` size below the video
    // size, each input whose full size is known is asked for in the size the shown frame needs
    // (its full size scaled like the video), and its crop is mapped to that size.
    ComposeLayers BuildLayers(const media::FramePtr& frame, const PreviewScene& scene,
                              QSize shown = {}, QSize video = {});

    // Waits until a still back picture being loaded has arrived (at most `timeout`); for callers
    // that need the picture in their next frame.
    bool WaitForPictures(std::chrono::milliseconds timeout);

    // Stops the back and front readers without waiting.
    void CloseOverlayReaders();

    int backCounter() const { return m_iCounterBackPIP; }

private:
    struct PendingPicture;
    // An input's frame for a PIP; full := the input's size before any scaling.
    media::FramePtr PipFrame(int index, QSize shown, QSize video, QSize& full);
    void SetUpBack(const PreviewScene& scene, QSize video);
    void TakeLoadedPicture();

    std::shared_ptr<const InputSet> m_inputs;
    std::map<int, QString> m_inputMap;
    PictureLoading m_loading;
    TestSourceMotion m_motion;
    JpegFallback m_jpegFallback;
    media::FramePool m_outputs{3};
    // Each input's own size, learned from the frames asked for in it.
    std::array<QSize, kMaxPreviewInputs + 1> m_inputFull{};

    QString m_sBackFile;
    bool m_bBackFileImage = false;
    bool m_bBackFileImageSeq = false;
    int m_iCounterBackPIP = 0;
    media::FramePtr m_pFrameBackOver;
    media::ReaderPtr m_backReader;
    std::shared_ptr<PendingPicture> m_pendingBack;

    QString m_sFrontFile;
    media::FramePtr m_pFrameFrontOver;
    media::ReaderPtr m_frontReader;
};

} // namespace quorvel

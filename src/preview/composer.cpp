/*
 * Assembles each preview frame's layers from a scene and composes them. The back overlay is a
 * still picture loaded at the video size, on a detached thread or inline, or else comes from a
 * looping reader. The PIPs come from the shared input readers, the borders from the scene, and the
 * front overlay from a looping reader. The back and front file names are kept so that a source is
 * reopened only when the scene names another file, and each overlay's last frame stays shown while
 * its reader yields none. ComposeFrame drives BuildLayers and then ComposeFast into a frame taken
 * from m_outputs.
 */
#include "preview/composer.h"

#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <system_error>
#include <thread>

#include "preview/media/frame_factory.h"
#include "preview/media/video_format.h"
#include "preview/preview_log.h"
#include "util/detached_threads.h"
#include "util/helpers.h"
#include "util/image/image_tools.h"
#include "util/synchronized.h"

namespace quorvel {

namespace {

// Loading and resizing each get five tries, 100 ms apart. A PIP input is asked up to ten times per
// frame.
constexpr int kLoadAttempts = 5;
constexpr std::chrono::milliseconds kAttemptPause{100};
constexpr int kInputRequests = 10;
// Layout values beyond any picture are held here, so that rectangle sums cannot overflow.
constexpr int kCoordinateLimit = 1 << 24;

// With values within ±2^24, any sum of two stays below 2^25, far inside int.
int Clamped(std::int32_t v) {
    return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

} // namespace

// Returns false, after logging, only for an ImageError; any other exception passes to the caller.
bool ConvertJpegWithImageTools(const QString& source, const QString& copyPath, int width,
                               int height) {
    try {
        ConvertJPEGFile(source, copyPath, width, height, 100, false, false, false);
        return true;
    } catch (const ImageError& e) {
        // No copy: the picture is simply not drawn.
        qCWarning(lcPreview).noquote() << "JPEG picture" << source << "could not be converted to"
                                       << copyPath << ":" << e.what();
        return false;
    }
}

media::FramePtr LoadPictureFrame(const QString& fileName, int width, int height,
                                 const JpegFallback& jpegFallback) {
    media::FramePtr picture;
    for (int attempt = 0; attempt < kLoadAttempts && !picture; ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(kAttemptPause);
        }
        picture = media::LoadPicture(fileName);
        if (picture) {
            break;
        }
        // A JPEG that will not load is tried through a converted copy at TempJPEGCopyPath. The
        // conversion runs only when no copy exists yet, so a copy from an earlier try or call is
        // loaded again without converting.
        const QString suffix = QFileInfo(fileName).suffix().toUpper();
        if (suffix != QLatin1String("JPG") && suffix != QLatin1String("JPEG")) {
            continue;
        }
        const QString copy = TempJPEGCopyPath(fileName);
        ForceFolder(QFileInfo(copy).absolutePath());
        if (!QFileInfo::exists(copy) && jpegFallback) {
            jpegFallback(fileName, copy, width, height);
        }
        if (QFileInfo::exists(copy)) {
            picture = media::LoadPicture(copy);
        }
    }
    if (!picture) {
        qCWarning(lcPreview).noquote() << "picture" << fileName << "could not be loaded";
        return nullptr;
    }
    // A non-positive width or height asks for the picture as loaded. A picture already of the
    // asked size is returned as it is.
    if (width <= 0 || height <= 0 || picture->size() == QSize(width, height)) {
        return picture;
    }
    for (int attempt = 0; attempt < kLoadAttempts; ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(kAttemptPause);
        }
        if (media::MutableFramePtr resized = picture->Resize(width, height)) {
            // Only a result that is not opaque is analysed, since compositing blends only such a
            // picture.
            if (!resized->opaque()) {
                resized->Analyse();
            }
            return resized;
        }
    }
    qCWarning(lcPreview).noquote()
        << "picture" << fileName << "could not be resized to" << width << "x" << height;
    return nullptr;
}

// Leaves frame as it was when the path is not a file. Otherwise frame takes the load's result,
// which is null on failure.
void LoadPictureFile(const QString& fileName, media::FramePtr& frame) {
    if (!QFileInfo(fileName).isFile()) {
        return;
    }
    frame = media::LoadPicture(fileName);
    if (!frame) {
        qCWarning(lcPreview).noquote() << "picture" << fileName << "could not be loaded";
    }
}

// Shared by the composer and the loading thread. The loader captures its own shared_ptr, so a load
// that SetUpBack drops still finishes into a live object. finished and picture change together
// under the lock, and done wakes WaitForPictures.
struct PreviewComposer::PendingPicture {
    struct State {
        bool finished = false;
        media::FramePtr picture;
    };
    Synchronized<State> state;
    std::condition_variable_any done;
};

PreviewComposer::PreviewComposer(std::shared_ptr<const InputSet> inputs,
                                 std::map<int, QString> inputMap, PictureLoading loading,
                                 TestSourceMotion motion, JpegFallback jpegFallback)
    : m_inputs(std::move(inputs))
    , m_inputMap(std::move(inputMap))
    , m_loading(loading)
    , m_motion(motion)
    , m_jpegFallback(std::move(jpegFallback)) {}

PreviewComposer::~PreviewComposer() {
    CloseOverlayReaders();
}

void PreviewComposer::CloseOverlayReaders() {
    if (m_backReader) {
        m_backReader->CloseAsync();
        m_backReader.reset();
    }
    if (m_frontReader) {
        m_frontReader->CloseAsync();
        m_frontReader.reset();
    }
}

void PreviewComposer::GetInputFrame(int index, media::FramePtr& frame) const {
    // Indices run from 1 to kMaxPreviewInputs. Devices give their next frame, and other inputs
    // give a frame in their stored format. frame keeps its old value when nothing comes back.
    if (!m_inputs || index < 1 || index > kMaxPreviewInputs) {
        return;
    }
    const media::ReaderPtr& reader = m_inputs->readers[std::size_t(index)];
    if (!reader) {
        return;
    }
    media::FramePtr got = m_inputs->isDevice[std::size_t(index)]
                              ? reader->NextFrame()
                              : reader->FrameInFormat(m_inputs->formats[std::size_t(index)]);
    if (got) {
        frame = std::move(got);
    }
}

// Called from BuildLayers when the scene names another back file. A still picture that is not a
// sequence is loaded at the video size. Sequences and other files are read through a looping
// reader. The old reader, the pending load and the shown picture are all dropped first.
void PreviewComposer::SetUpBack(const PreviewScene& scene, QSize video) {
    const QString& name = scene.backFile;
    m_sBackFile = name;
    m_bBackFileImage = scene.backIsImage;
    m_bBackFileImageSeq = scene.backIsSequence;
    if (m_backReader) {
        m_backReader->CloseAsync();
        m_backReader.reset();
    }
    m_pendingBack.reset();
    // Nothing of the file named before stays on screen.
    m_pFrameBackOver.reset();
    if (m_bBackFileImage && !m_bBackFileImageSeq) {
        auto pending = std::make_shared<PendingPicture>();
        auto load = [pending, name, video, fallback = m_jpegFallback] {
            media::FramePtr picture =
                LoadPictureFrame(name, video.width(), video.height(), fallback);
            pending->state.Write([&](PendingPicture::State& state) {
                state.picture = std::move(picture);
                state.finished = true;
            });
            pending->done.notify_all();
        };
        // Blocking mode loads inline, so TakeLoadedPicture below finds the load finished.
        // Otherwise a later TakeLoadedPicture picks the picture up once it is ready.
        if (m_loading == PictureLoading::Blocking) {
            load();
        } else {
            try {
                StartDetachedThread(load);
            } catch (const std::system_error& e) {
                qCWarning(lcPreview).noquote()
                    << "no thread for loading the back picture" << name << "(" << e.what()
                    << "): loaded on the playback thread";
                load();
            }
        }
        m_pendingBack = std::move(pending);
        TakeLoadedPicture();
    } else if (!name.isEmpty()) {
        m_backReader = OpenSource(name, QStringLiteral("loop=true"), m_inputMap, m_motion);
    }
}

// Once the load has finished, this copies its result, which may be null, and forgets the pending
// load, so later calls return at once.
void PreviewComposer::TakeLoadedPicture() {
    if (!m_pendingBack) {
        return;
    }
    const bool finished = m_pendingBack->state.Read([&](const PendingPicture::State& state) {
        if (state.finished) {
            m_pFrameBackOver = state.picture;
        }
        return state.finished;
    });
    if (finished) {
        m_pendingBack.reset();
    }
}

// Returns true when nothing is pending or the load finishes within timeout. Only the next
// TakeLoadedPicture takes the picture itself. The local shared_ptr keeps the state alive during
// the wait.
bool PreviewComposer::WaitForPictures(std::chrono::milliseconds timeout) {
    if (!m_pendingBack) {
        return true;
    }
    std::shared_ptr<PendingPicture> pending = m_pendingBack;
    auto state = pending->state.Lock();
    return pending->done.wait_for(state.lock(), timeout, [&] { return state->finished; });
}

media::FramePtr PreviewComposer::PipFrame(int index, QSize shown, QSize video, QSize& full) {
    if (!m_inputs || index < 1 || index > kMaxPreviewInputs) {
        return nullptr;
    }
    const std::size_t i = std::size_t(index);
    const media::ReaderPtr& reader = m_inputs->readers[i];
    if (!reader) {
        return nullptr;
    }
    const media::AVProps& format = m_inputs->formats[i];
    // A smaller frame is asked only from file inputs that are neither devices nor the background,
    // and only once an earlier unscaled read has recorded their full size. The first read of each
    // input is therefore always at full size.
    const bool scaled = shown.isValid() && !shown.isEmpty() && shown != video && !video.isEmpty() &&
                        !m_inputs->isDevice[i] && !m_inputs->isBackground[i] &&
                        m_inputFull[i].isValid() && !m_inputFull[i].isEmpty();
    if (!scaled) {
        media::FramePtr got;
        GetInputFrame(index, got);
        if (got) {
            m_inputFull[i] = got->size();
            full = got->size();
        }
        return got;
    }
    full = m_inputFull[i];
    media::AVProps ask = format;
    const media::ResolvedFormat resolved = media::ResolveFormat(format);
    // Scales full by shown / video on each axis, rounded halves up, with a minimum of 1. Example:
    // full width 1280, video 1920 and shown 960 give (1280 * 960 * 2 + 1920) / 3840 = 640.
    ask.width = std::max(1, int((std::int64_t(full.width()) * shown.width() * 2 + video.width()) /
                                (std::int64_t(video.width()) * 2)));
    ask.height =
        std::max(1, int((std::int64_t(full.height()) * shown.height() * 2 + video.height()) /
                        (std::int64_t(video.height()) * 2)));
    ask.framesPerSecond = resolved.framesPerSecond;
    return reader->FrameInFormat(ask);
}

ComposeLayers PreviewComposer::BuildLayers(const media::FramePtr& frame, const PreviewScene& scene,
                                           QSize shown, QSize videoSize) {
    ComposeLayers layers;
    layers.background = frame;
    // Without a valid video size, the background frame's own size becomes the layout's size.
    const QSize video = videoSize.isValid() && !videoSize.isEmpty() ? videoSize : frame->size();
    const TPipSetup& layout = scene.layout;

    // Back overlay.
    const QString& backFile = scene.backFile;
    if (backFile != m_sBackFile) {
        SetUpBack(scene, video);
    }
    if (!backFile.isEmpty()) {
        TakeLoadedPicture();
        media::FramePtr got;
        // A still picture has no reader. An image sequence advances only on every
        // kSequenceFrameInterval-th call, and any other file on every call. The last frame got
        // stays shown when the reader yields none.
        if (m_backReader &&
            (!m_bBackFileImage ||
             (m_iCounterBackPIP % kSequenceFrameInterval == 0 && m_bBackFileImageSeq))) {
            got = m_backReader->NextFrame();
        }
        if (++m_iCounterBackPIP == kBackCounterWrap) {
            m_iCounterBackPIP = 0;
        }
        if (got) {
            m_pFrameBackOver = std::move(got);
        }
        layers.back = m_pFrameBackOver;
    }

    // The PIPs.
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const TPipEntry& e = layout[i];
        if (e.Visible == 0) {
            continue;
        }
        media::FramePtr pip;
        QSize full;
        for (int request = 0; request < kInputRequests && !pip; ++request) {
            pip = PipFrame(e.InputIndex, shown, video, full);
        }
        if (!pip) {
            continue;
        }
        const int left = Clamped(e.RecLeft);
        const int top = Clamped(e.RecTop);
        const int right = Clamped(e.RecRight);
        const int bottom = Clamped(e.RecBottom);
        const QRect whole(QPoint(0, 0), full.isValid() ? full : pip->size());
        QRect source;
        // The unset marker is compared before clamping. An unset rectangle, or one equal to the
        // whole video, shows the whole input. An inverted or empty rectangle leaves the source
        // empty, so the PIP is left out.
        if (e.RecBottom == kUnsetMarker ||
            (left == 0 && top == 0 && right == video.width() && bottom == video.height())) {
            source = whole;
        } else if (right > left && bottom > top) {
            source = QRect(left, top, right - left, bottom - top) & whole;
        }
        // When the frame was asked smaller than its full size, the source, given in full-size
        // pixels, is mapped onto the frame's pixels. Example: a full size of 1920x1080 asked at
        // 960x540 maps a source of 0, 0, 960, 540 to 0, 0, 480, 270.
        if (whole.size() != pip->size()) {
            source = MapRect(source, whole.size(), pip->size()) & pip->rect(); // asked smaller
        }
        const QRect target(Clamped(e.PosX), Clamped(e.PosY), Clamped(e.Width), Clamped(e.Height));
        if (source.isEmpty() || target.isEmpty()) {
            continue;
        }
        layers.pips[i] = PipLayer{std::move(pip), source, target};
    }
    if (scene.anyVisible) {
        // The border base is used only when it has the video size. The fills are taken as given,
        // in video pixels.
        if (scene.borderBase && scene.borderBase->size() == video) {
            layers.borders = scene.borderBase;
        }
        layers.borderFills = scene.borders;
    }

    // Front overlay.
    const QString& frontFile = scene.frontFile;
    // Works like the back overlay: a new name drops the old frame and reader, and a non-empty name
    // opens a looping reader.
    if (frontFile != m_sFrontFile) {
        m_sFrontFile = frontFile;
        m_pFrameFrontOver.reset(); // nothing of the file named before stays on screen
        if (m_frontReader) {
            m_frontReader->CloseAsync();
            m_frontReader.reset();
        }
        if (!frontFile.isEmpty()) {
            m_frontReader =
                OpenSource(frontFile, QStringLiteral("loop=true"), m_inputMap, m_motion);
        }
    }
    if (!frontFile.isEmpty()) {
        if (m_frontReader) {
            if (media::FramePtr got = m_frontReader->NextFrame()) {
                m_pFrameFrontOver = std::move(got);
            }
        }
        layers.front = m_pFrameFrontOver;
    }
    return layers;
}

void PreviewComposer::ComposeFrame(media::FramePtr& frame, const PreviewScene& scene, QSize shown,
                                   QSize videoSize) {
    if (!frame) {
        return;
    }
    const QSize video = videoSize.isValid() && !videoSize.isEmpty() ? videoSize : frame->size();
    const bool scaled = shown.isValid() && !shown.isEmpty() && shown != video;
    ComposeLayers layers = BuildLayers(frame, scene, shown, video);
    const bool anything = layers.back || layers.borders || !layers.borderFills.empty() ||
                          layers.front ||
                          std::any_of(layers.pips.begin(), layers.pips.end(),
                                      [](const PipLayer& p) { return p.frame != nullptr; });
    // With nothing to draw and the frame already at its output size, frame is passed on untouched
    // instead of copied.
    if (!anything && frame->size() == (scaled ? shown : video)) {
        return;
    }
    const QSize size = scaled ? shown : video;
    if (scaled) {
        layers = LayersAtShownSize(layers, video, shown);
    }
    // The output is taken from the pool at the output size. It is marked opaque exactly when the
    // background frame is.
    media::MutableFramePtr out = m_outputs.Acquire(size.width(), size.height());
    ComposeFast(layers, *out);
    out->SetOpaque(frame->opaque());
    frame = std::move(out);
}

void PreviewComposer::ScaleFrame(media::FramePtr& frame, QSize shown) {
    // Only stretches frame to shown, through ComposeFast with a background layer alone. Nothing
    // happens when shown is invalid, empty or equal to the frame's size.
    if (!frame || !shown.isValid() || shown.isEmpty() || shown == frame->size()) {
        return;
    }
    ComposeLayers layers;
    layers.background = frame;
    media::MutableFramePtr out = m_outputs.Acquire(shown.width(), shown.height());
    ComposeFast(layers, *out);
    out->SetOpaque(frame->opaque());
    frame = std::move(out);
}

} // namespace quorvel

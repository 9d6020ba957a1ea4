/*
 * Runs the live preview on the window thread. StartPreview opens the inputs and the background,
 * builds a PlaybackWorker around a composer that loads pictures in the background, and turns its
 * notifications into queued calls back into this object. The layout, the composing and closing
 * flags and the shown size are cached here and forwarded whenever a worker exists, so settings
 * made before StartPreview take effect at start. StopPreview keeps the worker's last frame, video
 * size and late count, so later queries still answer. LatestFrame and Statistics turn the worker's
 * frame numbers into shown and dropped counts.
 */
#include "preview/preview_engine.h"

#include <QFileInfo>

#include <algorithm>

#include "preview/input_sources.h"
#include "preview/media/frame_factory.h"
#include "preview/media/video_format.h"
#include "preview/playback_worker.h"
#include "storage/handoff.h"
#include "storage/save_desktop.h"
#include "util/helpers.h"

namespace quorvel {

namespace {
// How long StopPreview waits, in all, for the worker and then for the inputs' threads. A thread
// still running when the process exits can crash it during static destruction, so the waits leave
// room for a loaded machine; the designer's halt watchdog, armed before the preview is released,
// still ends the process one second after the window's destruction began.
constexpr std::chrono::milliseconds kWorkerStopWait{2000};
// One shared deadline covers all inputs together, not each input.
constexpr std::chrono::milliseconds kInputsCloseWait{2000};
} // namespace

PreviewEngine::PreviewEngine(QObject* parent)
    : QObject(parent) {}

PreviewEngine::~PreviewEngine() {
    // StopPreview detaches the notifications, whose functions capture this, before the worker is
    // released.
    StopPreview();
}

void PreviewEngine::InitVideo(int videoFormatCode) {
    m_avProps = media::AVPropsForCode(videoFormatCode);
}

void PreviewEngine::LoadTransparentFrame(const QString& executableFolder) {
    // Set before the load, so StartPreview does not retry a picture that failed to load.
    m_transparentLoaded = true;
    LoadPictureFile(WithTrailingDelimiter(executableFolder) + QStringLiteral("back_transp.png"),
                    m_pTranspFrame);
    m_borderBase = BorderBaseOf(m_pTranspFrame);
    // The scene is built with the border base inside it, so it is rebuilt only when a layout was
    // published before and its base has changed.
    if (m_scene && m_scene->borderBase != m_borderBase) {
        PublishLayout(m_scene->layout);
    }
}

void PreviewEngine::StartPreview(const PreviewStartup& startup) {
    // A call while a worker exists does nothing; StopPreview must come first.
    if (m_worker) {
        return;
    }
    if (!m_transparentLoaded) {
        LoadTransparentFrame(startup.executableFolder);
    }
    m_inputCount = ClampInputCount(startup.inputCount);
    m_inputs = std::make_shared<InputSet>();
    for (int i = 1; i <= m_inputCount; ++i) {
        m_inputs->isDevice[std::size_t(i)] = ReadInputIsDevice(startup.handoffPath, i);
        m_inputs->formats[std::size_t(i)].formatCode = ReadInputFormat(startup.handoffPath, i);
    }
    const std::map<int, QString> inputMap = ReadInputMap(
        startup.settingsPath.isEmpty() ? DesignerSettingsPath() : startup.settingsPath);
    // Recomputed on each start from the current input map. Inputs mapped to a still picture whose
    // file is absent are later reported by Statistics.
    m_missingPicture.fill(false);
    for (const auto& [input, source] : inputMap) {
        if (input >= 1 && input <= m_inputCount && media::IsStillPictureName(source) &&
            !QFileInfo(source).isFile()) {
            m_missingPicture[std::size_t(input)] = true;
        }
    }
    // Each new worker numbers its frames from 1 again. Without this reset, frames would not count
    // as shown until their numbers passed the previous worker's last one.
    m_shownNumber = 0;

    const QString checkerboard =
        WithTrailingDelimiter(startup.executableFolder) + QStringLiteral("checkerboard.png");
    // The folder is checked for emptiness first, so an empty folder never yields a bare relative
    // checkerboard path.
    const QString url = !startup.executableFolder.isEmpty() && QFileInfo(checkerboard).isFile()
                            ? checkerboard
                            : InputUrl(startup.indexProgram);
    OpenSources(url, inputMap);

    TState state(eState::eST_PlayFwd, -1.0, 0.0, 1.0, QString(), true);
    // Duration is 0 when no background reader was opened.
    state.m_dblDuration = m_background ? m_background->Duration() : 0.0;
    state.m_strFileName = url;
    state.m_bLoop = true;
    state.m_dblRate = 1.0; // StartPlayback
    state.m_state = eState::eST_PlayFwd;

    auto composer = std::make_unique<PreviewComposer>(m_inputs, inputMap,
                                                      PreviewComposer::PictureLoading::Background);
    m_worker = std::make_unique<PlaybackWorker>(m_background, m_avProps, std::move(composer),
                                                std::move(state));
    PlaybackWorker::Notifications notifications;
    // Called on the worker: post to the window thread and return.
    notifications.frameReady = [this] {
        QMetaObject::invokeMethod(this, "DeliverFrame", Qt::QueuedConnection);
    };
    notifications.videoSizeChanged = [this](int width, int height) {
        // Packed the same way as the worker's sizes. DeliverVideoSize is posted by name with no
        // arguments, so the size travels in this atomic.
        m_postedSize.store((std::uint64_t(std::uint32_t(width)) << 32U) | std::uint32_t(height));
        QMetaObject::invokeMethod(this, "DeliverVideoSize", Qt::QueuedConnection);
    };
    m_worker->SetNotifications(std::move(notifications));
    m_worker->PublishScene(m_scene);
    m_worker->SetComposing(m_bStartPIP);
    m_worker->SetClosing(m_bClosing);
    m_worker->SetShownSize(m_shownSize);
    // Only a background with its own reader is asked for at the composed size. A shared input
    // reader also feeds PIPs at other sizes.
    m_worker->AskBackgroundAtComposedSize(!m_backgroundIsInput);
    m_worker->Start();
}

void PreviewEngine::DeliverFrame() {
    if (m_worker) {
        // Clearing the worker's pending flag lets it announce its next frame. Until then, the
        // frames it makes are kept but not posted, so DeliverFrame calls do not pile up in the
        // queue.
        m_worker->FrameShown();
    }
    emit frameReady();
}

void PreviewEngine::DeliverVideoSize() {
    // Two changes close together may both read the later size: the window ignores a repeat.
    const std::uint64_t size = m_postedSize.load();
    emit videoSizeChanged(int(std::uint32_t(size >> 32U)), int(std::uint32_t(size)));
}

void PreviewEngine::OpenSources(const QString& url, const std::map<int, QString>& inputMap) {
    for (int i = 1; i <= m_inputCount; ++i) {
        m_inputs->readers[std::size_t(i)] = OpenSource(InputUrl(i), QString(), inputMap);
    }
    m_backgroundUrl = url;
    // When the URL names an input whose reader opened, the background reuses that reader instead
    // of opening the same source twice.
    const int programme = InputNumberOfUrl(url);
    m_backgroundIsInput = programme >= 1 && programme <= m_inputCount &&
                          m_inputs->readers[std::size_t(programme)] != nullptr;
    if (m_backgroundIsInput) {
        m_inputs->isBackground[std::size_t(programme)] = true;
    }
    m_background = m_backgroundIsInput ? m_inputs->readers[std::size_t(programme)]
                                       : OpenSource(url, QString(), inputMap);
}

void PreviewEngine::PublishLayout(const TPipSetup& setup) {
    m_scene = MakePreviewScene(setup, m_borderBase);
    if (m_worker) {
        m_worker->PublishScene(m_scene);
    }
}

void PreviewEngine::SetComposing(bool on) {
    m_bStartPIP = on;
    if (m_worker) {
        m_worker->SetComposing(on);
    }
}

void PreviewEngine::SetClosing(bool on) {
    m_bClosing = on;
    if (m_worker) {
        m_worker->SetClosing(on);
    }
}

void PreviewEngine::StopPreview() {
    if (!m_worker) {
        return;
    }
    m_worker->DetachNotifications();
    // The result of Stop is not checked. The frame and size read next are whatever the worker last
    // stored.
    m_worker->Stop(kWorkerStopWait);
    m_stoppedFrame = m_worker->LatestFrame();
    m_stoppedSize = m_worker->videoSize();
    // Added up across workers, so the dropped figure in Statistics survives a restart.
    m_lateBefore += m_worker->lateBackgroundFrames();
    m_worker.reset();

    // Inputs: the first close form for each, within one shared deadline; if any of them did not
    // close in time, all get the second form, which never waits.
    const auto deadline = std::chrono::steady_clock::now() + kInputsCloseWait;
    bool allClosed = true;
    // The loop stops at the first reader that misses the deadline, and then every reader gets
    // CloseAsync. For example, if the first close takes 1500 of the 2000 ms, the second gets about
    // 500 ms.
    for (int i = 1; i <= m_inputCount; ++i) {
        if (const media::ReaderPtr& reader = m_inputs->readers[std::size_t(i)]) {
            const auto left = std::max(std::chrono::steady_clock::duration::zero(),
                                       deadline - std::chrono::steady_clock::now());
            if (!reader->Close(std::chrono::duration_cast<std::chrono::milliseconds>(left))) {
                allClosed = false;
                break;
            }
        }
    }
    if (!allClosed) {
        for (int i = 1; i <= m_inputCount; ++i) {
            if (const media::ReaderPtr& reader = m_inputs->readers[std::size_t(i)]) {
                reader->CloseAsync();
            }
        }
    }
    m_inputs.reset();
    if (m_background) {
        // A background that is an input's reader is closed only through that input.
        if (!m_backgroundIsInput) { // an input's reader was closed with the inputs
            m_background->CloseAsync();
        }
        m_background.reset();
    }
}

VideoSize PreviewEngine::videoSize() const {
    return m_worker ? m_worker->videoSize() : m_stoppedSize;
}

media::FramePtr PreviewEngine::LatestMediaFrame() const {
    return m_worker ? m_worker->LatestFrame() : m_stoppedFrame;
}

std::shared_ptr<const QImage> PreviewEngine::LatestFrame() const {
    std::uint64_t number = 0;
    // After a stop the number stays 0, so the kept frame is never counted as shown again.
    media::FramePtr frame = m_worker ? m_worker->LatestFrame(number) : m_stoppedFrame;
    if (!frame) {
        return nullptr;
    }
    if (number > m_shownNumber) {
        NoteShown(number);
    }
    // The QImage is rebuilt only when the frame changes, so repeated calls between frames return
    // the same image.
    if (frame != m_shownFrame) {
        // The image shares the frame's pixels and keeps the frame alive as long as it lives.
        auto* keep = new media::FramePtr(frame);
        m_shownImage = std::make_shared<const QImage>(
            frame->bits(), frame->width(), frame->height(), qsizetype(frame->rowBytes()),
            QImage::Format_ARGB32_Premultiplied,
            [](void* info) { delete static_cast<media::FramePtr*>(info); }, keep);
        m_shownFrame = std::move(frame);
    }
    return m_shownImage;
}

void PreviewEngine::SetShownSize(QSize devicePixels) {
    m_shownSize = devicePixels;
    if (m_worker) {
        m_worker->SetShownSize(devicePixels);
    }
}

void PreviewEngine::NoteShown(std::uint64_t number) const {
    // Counts the frames made but never taken. Shown 5 followed by 9 adds 3. The caller only passes
    // number > m_shownNumber, so the unsigned difference never wraps.
    m_notShown += std::int64_t(number - m_shownNumber - 1);
    m_shownNumber = number;
    const auto now = std::chrono::steady_clock::now();
    m_shownAt.push_back(now);
    // Entries are trimmed only when a frame is shown, so the deque can keep stale times while no
    // frames arrive.
    while (!m_shownAt.empty() && now - m_shownAt.front() > std::chrono::seconds(1)) {
        m_shownAt.pop_front();
    }
}

namespace {

QString ProblemText(const media::SourceStatus& status) {
    switch (status.problem) {
    case media::SourceProblem::None:
        return {};
    case media::SourceProblem::Missing:
        return QStringLiteral("arquivo não encontrado");
    case media::SourceProblem::Stalled: {
        const auto seconds = std::int64_t(status.secondsWithoutFrame);
        // Stalls shorter than two seconds give no text.
        return seconds >= 2 ? QStringLiteral("sem quadro há %1 s").arg(seconds) : QString();
    }
    case media::SourceProblem::Busy:
        return QStringLiteral("dispositivo ocupado");
    case media::SourceProblem::Undecodable:
        return QStringLiteral("não pode ser decodificado");
    }
    return {};
}

} // namespace

PreviewStats PreviewEngine::Statistics() const {
    PreviewStats stats;
    stats.video = videoSize();
    const auto now = std::chrono::steady_clock::now();
    // Entries older than a second are filtered here as well, because the deque is not trimmed
    // while nothing is shown.
    stats.shownFps = double(std::count_if(m_shownAt.begin(), m_shownAt.end(), [&](auto at) {
        return now - at <= std::chrono::seconds(1);
    }));
    // Dropped is the sum of frames not taken, late frames of earlier workers and the current
    // worker's late frames.
    stats.dropped = m_notShown + m_lateBefore + (m_worker ? m_worker->lateBackgroundFrames() : 0);
    const QSize composed = m_worker ? m_worker->composedSize() : QSize();
    stats.composed =
        composed.isEmpty() ? PlaybackWorker::ComposedSize(stats.video, m_shownSize) : composed;
    if (!m_inputs || !m_scene) {
        return stats;
    }
    for (const TPipEntry& e : m_scene->layout) {
        const int input = e.InputIndex;
        // Once an input has text, later PIPs showing that input are skipped, so each input is
        // checked at most once. Inputs above kMaxStatsInputs are left out.
        if (e.Visible == 0 || input < 1 || input > std::min(m_inputCount, kMaxStatsInputs) ||
            !stats.inputProblems[std::size_t(input)].isEmpty()) {
            continue;
        }
        // A missing still picture takes precedence over the reader's own status.
        if (m_missingPicture[std::size_t(input)]) {
            stats.inputProblems[std::size_t(input)] = QStringLiteral("arquivo não encontrado");
        } else if (const media::ReaderPtr& reader = m_inputs->readers[std::size_t(input)]) {
            stats.inputProblems[std::size_t(input)] = ProblemText(reader->Status());
        }
    }
    return stats;
}

} // namespace quorvel

#include "preview/playback_worker.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>

#include "preview/media/video_format.h"
#include "util/detached_threads.h"
#include "util/synchronized.h"

namespace quorvel {

struct PlaybackWorker::Core {
    // Set at construction, then used by the worker alone.
    media::ReaderPtr background;
    media::AVProps backgroundFormat;
    std::unique_ptr<PreviewComposer> composer;

    std::atomic<bool> enabled{false};
    std::atomic<bool> composing{false};
    std::atomic<bool> closing{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> framePending{false};
    bool backgroundAtComposedSize = false;      // set before the thread starts
    std::atomic<std::uint64_t> videoSize{0};    // width << 32 | height
    std::atomic<std::uint64_t> shownSize{0};    // the same; 0: not known
    std::atomic<std::uint64_t> composedSize{0}; // the same
    std::atomic<std::int64_t> lateFrames{0};
    std::uint64_t frameNumber = 0;          // worker only
    media::Clock::time_point lastArrival{}; // worker only: the last background frame's arrival

    struct Latest {
        media::FramePtr frame;
        std::uint64_t number = 0;
    };

    // Each held only to copy a pointer or a few fields.
    Synchronized<ScenePtr> scene;
    Synchronized<Latest> latest;
    Synchronized<TState> state{TState(eState::eST_PlayFwd, -1.0, 0.0, 1.0, QString(), true)};
    Synchronized<Notifications> notifications;
    // The thread has ended; `wake` waits on its lock for that and for `stop`.
    Synchronized<bool> exited{false};
    std::condition_variable_any wake;

    void Pause(std::chrono::steady_clock::duration pause) {
        auto locked = exited.Lock();
        wake.wait_for(locked.lock(), pause, [&] { return stop.load(); });
    }

    // How long to wait before the next cycle: until the background's next frame, at most one
    // cycle pause, at least a millisecond.
    std::chrono::steady_clock::duration NextPause() const {
        using namespace std::chrono;
        steady_clock::duration pause = kCyclePause;
        if (const auto due = background ? background->NextFrameDue() : std::nullopt) {
            pause = std::clamp<steady_clock::duration>(*due - steady_clock::now(), milliseconds(1),
                                                       kCyclePause);
        }
        return pause;
    }

    bool Cycle() {
        if (!background || closing.load()) {
            lastArrival = {};
            Pause(kCyclePause);
            return false;
        }
        const double frameRequest = state.Read([](const TState& s) { return s.m_dblFrameRequest; });
        // With a format that names the video size, the background can be asked straight in the
        // size the frame is composed at; the video size is then the format's.
        media::AVProps ask = backgroundFormat;
        const media::ResolvedFormat full = media::ResolveFormat(backgroundFormat);
        QSize asked;
        if (backgroundAtComposedSize && full.width > 0 && full.height > 0) {
            asked = ComposedSize(VideoSize{full.width, full.height}, Unpack(shownSize.load()));
            ask.width = asked.width();
            ask.height = asked.height();
            ask.rowBytes = 0;
            ask.framesPerSecond = full.framesPerSecond;
        }
        media::FramePtr frame = background->PlaybackFrame(ask, frameRequest);
        if (!frame) {
            Pause(NextPause());
            return false;
        }
        state.Write([](TState& s) {
            if (s.m_state == eState::eST_StepFwd || s.m_state == eState::eST_StepRev) {
                s.m_state = eState::eST_Pause;
            }
        });
        CountLate();
        // A reader that gave another size than the one asked keeps telling the video size by its
        // frames, as every background does without a known format.
        const VideoSize video = asked.isValid() && frame->size() == asked
                                    ? VideoSize{full.width, full.height}
                                    : VideoSize{frame->width(), frame->height()};
        const QSize composed = ComposedSize(video, Unpack(shownSize.load()));
        const ScenePtr sceneNow = scene.Get(); // the one snapshot this frame is composed from
        if (composing.load() && sceneNow && composer) {
            composer->ComposeFrame(frame, *sceneNow, composed);
        } else if (composer) {
            composer->ScaleFrame(frame, composed);
        }
        composedSize.store(Pack(frame->size()));
        latest.Set(Latest{frame, ++frameNumber});
        const Notifications notify = notifications.Get();
        if (!framePending.exchange(true) && notify.frameReady) {
            notify.frameReady();
        }
        const std::uint64_t size = Pack(QSize(video.width, video.height));
        if (videoSize.exchange(size) != size && notify.videoSizeChanged) {
            notify.videoSizeChanged(video.width, video.height);
        }
        frame.reset();
        Pause(NextPause());
        return true;
    }

    // A background frame came: counts the frames missing since the one before, by the
    // background's rate (nothing when the rate is not known).
    void CountLate() {
        const media::Clock::time_point now = media::Clock::now();
        const double rate = backgroundFormat.framesPerSecond;
        if (lastArrival != media::Clock::time_point{} && rate > 0.0) {
            const double gap = std::chrono::duration<double>(now - lastArrival).count() * rate;
            // A frame counts as missing once the gap passes one and a half frame times.
            const auto missing = std::int64_t(std::llround(gap)) - 1;
            if (missing > 0) {
                lateFrames.fetch_add(missing);
            }
        }
        lastArrival = now;
    }

    static std::uint64_t Pack(QSize size) {
        return (std::uint64_t(std::uint32_t(size.width())) << 32) | std::uint32_t(size.height());
    }
    static QSize Unpack(std::uint64_t size) {
        return QSize(int(size >> 32), int(size & 0xFFFFFFFFu));
    }

    void Run() {
        while (!stop.load()) {
            if (enabled.load()) {
                Cycle();
            } else {
                Pause(kCyclePause);
            }
        }
        if (composer) {
            composer->CloseOverlayReaders();
        }
        exited.Set(true);
        wake.notify_all();
    }
};

PlaybackWorker::PlaybackWorker(media::ReaderPtr background, media::AVProps backgroundFormat,
                               std::unique_ptr<PreviewComposer> composer, TState state)
    : m_core(std::make_shared<Core>()) {
    m_core->background = std::move(background);
    m_core->backgroundFormat = backgroundFormat;
    m_core->composer = std::move(composer);
    m_core->state.Set(std::move(state));
}

PlaybackWorker::~PlaybackWorker() {
    DetachNotifications();
    Stop(std::chrono::milliseconds(2000));
}

void PlaybackWorker::SetNotifications(Notifications notifications) {
    m_core->notifications.Set(std::move(notifications));
}

void PlaybackWorker::DetachNotifications() {
    m_core->notifications.Set({});
}

void PlaybackWorker::Start() {
    if (m_started) {
        return;
    }
    m_core->enabled.store(true);
    StartDetachedThread([core = m_core] { core->Run(); });
    m_started = true;
}

void PlaybackWorker::SetEnabled(bool enabled) {
    m_core->enabled.store(enabled);
}

void PlaybackWorker::SetComposing(bool composing) {
    m_core->composing.store(composing);
}

void PlaybackWorker::SetClosing(bool closing) {
    m_core->closing.store(closing);
}

void PlaybackWorker::PublishScene(ScenePtr scene) {
    // The old scene is released here (when the worker holds it no more), outside the lock.
    m_core->scene.Set(std::move(scene));
}

void PlaybackWorker::AskBackgroundAtComposedSize(bool on) {
    m_core->backgroundAtComposedSize = on;
}

void PlaybackWorker::SetShownSize(QSize shown) {
    m_core->shownSize.store(shown.isValid() && !shown.isEmpty() ? Core::Pack(shown) : 0);
}

QSize PlaybackWorker::ComposedSize(VideoSize video, QSize shown) {
    const QSize full(video.width, video.height);
    if (full.isEmpty() || !shown.isValid() || shown.isEmpty() ||
        (shown.width() >= full.width() && shown.height() >= full.height())) {
        return full;
    }
    const std::int64_t vw = full.width();
    const std::int64_t vh = full.height();
    int width = 0;
    int height = 0;
    if (std::int64_t(shown.width()) * vh <= std::int64_t(shown.height()) * vw) {
        width = shown.width(); // the width limits
        height = int((std::int64_t(width) * vh * 2 + vw) / (vw * 2));
    } else {
        height = shown.height();
        width = int((std::int64_t(height) * vw * 2 + vh) / (vh * 2));
    }
    return QSize(std::clamp(width, 1, full.width()), std::clamp(height, 1, full.height()));
}

media::FramePtr PlaybackWorker::LatestFrame() const {
    return m_core->latest.Read([](const Core::Latest& l) { return l.frame; });
}

media::FramePtr PlaybackWorker::LatestFrame(std::uint64_t& number) const {
    return m_core->latest.Read([&](const Core::Latest& l) {
        number = l.number;
        return l.frame;
    });
}

VideoSize PlaybackWorker::videoSize() const {
    const QSize size = Core::Unpack(m_core->videoSize.load());
    return VideoSize{size.width(), size.height()};
}

QSize PlaybackWorker::composedSize() const {
    return Core::Unpack(m_core->composedSize.load());
}

std::int64_t PlaybackWorker::lateBackgroundFrames() const {
    return m_core->lateFrames.load();
}

TState PlaybackWorker::State() const {
    return m_core->state.Get();
}

void PlaybackWorker::FrameShown() {
    m_core->framePending.store(false);
}

bool PlaybackWorker::Stop(std::chrono::milliseconds timeout) {
    m_core->enabled.store(false);
    if (m_core->stop.exchange(true)) {
        timeout = std::chrono::milliseconds(0); // asked before: do not wait twice
    }
    auto exited = m_core->exited.Lock();
    m_core->wake.notify_all();
    if (!m_started) {
        return true;
    }
    return m_core->wake.wait_for(exited.lock(), timeout, [&] { return *exited; });
}

bool PlaybackWorker::ThreadPlaybackExecute() {
    if (m_started) {
        return false;
    }
    return m_core->Cycle();
}

} // namespace quorvel

#include "preview/playback_worker.h"

#include <algorithm>
#include <condition_variable>
#include <thread>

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
    std::atomic<std::uint64_t> videoSize{0}; // width << 32 | height

    // Each held only to copy a pointer or a few fields.
    Synchronized<ScenePtr> scene;
    Synchronized<media::FramePtr> latest;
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
            Pause(kCyclePause);
            return false;
        }
        const double frameRequest = state.Read([](const TState& s) { return s.m_dblFrameRequest; });
        media::FramePtr frame = background->PlaybackFrame(backgroundFormat, frameRequest);
        if (!frame) {
            Pause(NextPause());
            return false;
        }
        state.Write([](TState& s) {
            if (s.m_state == eState::eST_StepFwd || s.m_state == eState::eST_StepRev) {
                s.m_state = eState::eST_Pause;
            }
        });
        const ScenePtr sceneNow = scene.Get(); // the one snapshot this frame is composed from
        if (composing.load() && sceneNow && composer) {
            composer->ComposeFrame(frame, *sceneNow);
        }
        latest.Set(frame);
        const Notifications notify = notifications.Get();
        if (!framePending.exchange(true) && notify.frameReady) {
            notify.frameReady();
        }
        const std::uint64_t size =
            (std::uint64_t(std::uint32_t(frame->width())) << 32) | std::uint32_t(frame->height());
        if (videoSize.exchange(size) != size && notify.videoSizeChanged) {
            notify.videoSizeChanged(frame->width(), frame->height());
        }
        frame.reset();
        Pause(NextPause());
        return true;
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
    std::thread([core = m_core] { core->Run(); }).detach();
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

media::FramePtr PlaybackWorker::LatestFrame() const {
    return m_core->latest.Get();
}

VideoSize PlaybackWorker::videoSize() const {
    const std::uint64_t size = m_core->videoSize.load();
    return VideoSize{int(size >> 32), int(size & 0xFFFFFFFFu)};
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

#include "preview/media/ffmpeg_reader.h"

#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <utility>

#include "preview/media/ffmpeg_support.h"
#include "preview/media/video_format.h"
#include "preview/preview_log.h"
#include "util/detached_threads.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace quorvel::media {

namespace {

constexpr std::chrono::milliseconds kRetryDelay{1000};
constexpr std::chrono::milliseconds kLiveIoTimeout{5000};
// A paced file that falls further behind than this restarts its clock instead of racing.
constexpr std::chrono::milliseconds kMaxLag{500};

} // namespace

bool IsLiveSourceName(const QString& url) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+://"));
    if (url.startsWith(QLatin1String("/dev/"))) {
        return true;
    }
    return scheme.match(url).hasMatch() && !url.startsWith(QLatin1String("file://"));
}

struct FfmpegReader::State {

    // Set once by Open, read-only afterwards.
    QString url;
    bool loop = false;
    bool pull = false; // image sequence: one picture per NextFrame
    bool live = false;

    std::atomic<bool> abort{false};
    std::atomic<std::int64_t> ioStartNs{0}; // steady time at which the current blocking call began
    std::atomic<int> targetWidth{0};
    std::atomic<int> targetHeight{0};
    // Why the last run gave no picture (SourceProblem), None once a picture came.
    std::atomic<int> problem{int(SourceProblem::None)};
    const Clock::time_point openedAt = Clock::now();

    // What the reading thread and the callers share.
    struct Shared {
        FramePtr latest;
        std::int64_t sequence = 0;
        Clock::time_point latestAt{};
        bool still = false;
        bool taken = true;
        bool exited = false;
        double durationSeconds = 0.0;
        std::optional<Clock::time_point> nextDue;
        std::int64_t playbackSequence = 0;
        FramePtr converted; // latest in the last requested size
        std::int64_t convertedSequence = -1;
    };
    Synchronized<Shared> shared;
    // Waits on shared's lock: for an abort, for the thread's end, for a pulled picture taken.
    std::condition_variable_any wake;

    FramePool pool{4};

    bool Aborted() const { return abort.load(std::memory_order_relaxed); }

    // Waits until `until` or an abort; false on abort.
    bool SleepUntil(Clock::time_point until) {
        auto locked = shared.Lock();
        wake.wait_until(locked.lock(), until, [&] { return Aborted(); });
        return !Aborted();
    }

    void Publish(MutableFramePtr frame, std::optional<Clock::time_point> due) {
        problem.store(int(SourceProblem::None), std::memory_order_relaxed);
        auto s = shared.Lock();
        s->latest = std::move(frame);
        ++s->sequence;
        s->latestAt = Clock::now();
        s->nextDue = due;
        s->taken = false;
        if (pull) {
            wake.wait(s.lock(), [&] { return s->taken || Aborted(); });
        }
    }
};

namespace {

int InterruptCallback(void* opaque) {
    auto* state = static_cast<FfmpegReader::State*>(opaque);
    if (state->Aborted()) {
        return 1;
    }
    if (!state->live) {
        return 0;
    }
    const std::int64_t started = state->ioStartNs.load(std::memory_order_relaxed);
    const std::int64_t now = Clock::now().time_since_epoch().count();
    return now - started > std::chrono::duration_cast<Clock::duration>(kLiveIoTimeout).count() ? 1
                                                                                               : 0;
}

void MarkIo(FfmpegReader::State& state) {
    state.ioStartNs.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

enum class RunEnd { Aborted, Ended, Failed, Still };

// Opens, decodes and publishes until the source ends, fails or the reader is closed.
RunEnd RunSource(FfmpegReader::State& state) {
    DemuxContext demux;
    MarkIo(state);
    if (!demux.Open(state.url, &InterruptCallback, &state)) {
        SourceProblem problem = SourceProblem::Undecodable;
        if (demux.openError() == AVERROR(ENOENT)) {
            problem = SourceProblem::Missing;
        } else if (demux.openError() == AVERROR(EBUSY)) {
            problem = SourceProblem::Busy;
        } else if (demux.openError() != 0 && state.live) {
            problem = SourceProblem::Stalled; // unreachable for now: it is tried again
        }
        state.problem.store(int(problem), std::memory_order_relaxed);
        return state.Aborted() ? RunEnd::Aborted : RunEnd::Failed;
    }
    state.shared.Write(
        [&](FfmpegReader::State::Shared& s) { s.durationSeconds = demux.DurationSeconds(); });
    FrameConverter converter;
    std::int64_t framesThisPass = 0;
    std::int64_t framesTotal = 0;
    bool haveBase = false;
    Clock::time_point base{};
    MutableFramePtr pendingStill;

    for (;;) {
        if (state.Aborted()) {
            return RunEnd::Aborted;
        }
        MarkIo(state);
        AVFrame* decoded = nullptr;
        const DecodeResult result = demux.DecodeNext(decoded);
        if (result == DecodeResult::Error) {
            if (framesTotal == 0) {
                state.problem.store(int(SourceProblem::Undecodable), std::memory_order_relaxed);
            }
            return state.Aborted() ? RunEnd::Aborted : RunEnd::Failed;
        }
        if (result == DecodeResult::EndOfStream) {
            if (framesTotal == 1 && pendingStill) {
                auto s = state.shared.Lock();
                s->still = true;
                s->latest = std::move(pendingStill);
                ++s->sequence;
                s->latestAt = Clock::now();
                s->taken = false;
                s->nextDue.reset();
                return RunEnd::Still;
            }
            if (framesTotal == 0 || !state.loop) {
                if (framesTotal == 0) {
                    state.problem.store(int(SourceProblem::Undecodable), std::memory_order_relaxed);
                }
                return framesTotal == 0 ? RunEnd::Failed : RunEnd::Ended;
            }
            if (pendingStill) {
                // The first picture was held back to see whether it was the only one.
                state.Publish(std::move(pendingStill), std::nullopt);
            }
            if (!demux.Rewind()) {
                return RunEnd::Failed;
            }
            framesThisPass = 0;
            haveBase = false;
            continue;
        }
        MutableFramePtr frame =
            converter.Convert(*decoded, state.targetWidth.load(std::memory_order_relaxed),
                              state.targetHeight.load(std::memory_order_relaxed), state.pool);
        if (!frame) {
            continue;
        }
        ++framesThisPass;
        ++framesTotal;
        if (framesTotal == 1 && !state.live && !state.pull) {
            // Hold the first picture of a file until a second one shows it is a clip.
            pendingStill = std::move(frame);
            continue;
        }
        if (pendingStill) {
            state.Publish(std::move(pendingStill), std::nullopt);
        }
        std::optional<Clock::time_point> due;
        if (!state.live && !state.pull) {
            const double seconds = demux.FrameSeconds(*decoded);
            const auto offset =
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
            const Clock::time_point now = Clock::now();
            if (!haveBase || base + offset < now - kMaxLag) {
                base = now - offset;
                haveBase = true;
            }
            if (!state.SleepUntil(base + offset)) {
                return RunEnd::Aborted;
            }
            due = base + offset +
                  std::chrono::duration_cast<Clock::duration>(
                      std::chrono::duration<double>(demux.FrameDurationSeconds()));
        }
        state.Publish(std::move(frame), due);
    }
}

std::int64_t Sequence(FfmpegReader::State& state) {
    return state.shared.Read([](const FfmpegReader::State::Shared& s) { return s.sequence; });
}

void ThreadMain(std::shared_ptr<FfmpegReader::State> state) {
    using Shared = FfmpegReader::State::Shared;
    bool reported = false; // the current failing state was reported
    while (!state->Aborted()) {
        const std::int64_t before = Sequence(*state);
        const RunEnd end = RunSource(*state);
        if (end == RunEnd::Aborted || end == RunEnd::Still) {
            break;
        }
        if (end == RunEnd::Ended && !state->live) {
            state->shared.Write([](Shared& s) {
                s.latest.reset();
                s.converted.reset();
            });
            break;
        }
        // A failed or ended live source, or a file that cannot be read (yet): try again later.
        if (Sequence(*state) != before) {
            reported = false; // it gave pictures: a new failure is a new state
        }
        if (!reported) {
            reported = true;
            qCWarning(lcPreview).noquote()
                << "source" << state->url
                << (end == RunEnd::Ended ? "ended" : "could not be opened or read")
                << "- trying again every" << kRetryDelay.count() << "ms";
        }
        if (!state->live) {
            state->shared.Write([](Shared& s) {
                s.latest.reset();
                s.converted.reset();
            });
        }
        if (!state->SleepUntil(Clock::now() + kRetryDelay)) {
            break;
        }
    }
    state->shared.Write([](Shared& s) { s.exited = true; });
    state->wake.notify_all();
}

} // namespace

FfmpegReader::FfmpegReader() = default;

FfmpegReader::~FfmpegReader() {
    CloseAsync();
}

std::shared_ptr<FfmpegReader::State> FfmpegReader::CurrentState() const {
    return m_state.Get();
}

std::shared_ptr<FfmpegReader::State> FfmpegReader::TakeState() {
    return m_state.Write([](std::shared_ptr<State>& state) { return std::move(state); });
}

bool FfmpegReader::Open(const QString& url, const QString& options) {
    CloseAsync();
    if (url.isEmpty()) {
        return false;
    }
    auto state = std::make_shared<State>();
    state->url = url;
    state->loop = OptionsLoop(options);
    state->pull = url.contains(u'*');
    state->live = IsLiveSourceName(url);
    try {
        StartDetachedThread([state] { ThreadMain(state); });
    } catch (const std::system_error& e) {
        qCWarning(lcPreview).noquote()
            << "no reading thread for source" << url << "(" << e.what() << "): it gives no frames";
        return false;
    }
    m_state.Set(std::move(state));
    return true;
}

namespace {

using Shared = FfmpegReader::State::Shared;

// A frame the reading thread has not converted to the size asked for yet (the first ones after
// the size changed): scaled by the caller outside the state's lock, so that the reading thread,
// which publishes under it, never waits for the scaling.
struct PendingScale {
    FramePtr source;
    std::int64_t sequence = -1;
    int width = 0;
    int height = 0;
};

FramePtr LatestInSize(FfmpegReader::State& reader, Shared& state, const AVProps& format,
                      PendingScale& pending) {
    // state's lock held by the caller
    if (!state.latest) {
        return nullptr;
    }
    if (!state.still && !reader.pull && reader.live &&
        Clock::now() - state.latestAt > kStaleAfter) {
        return nullptr;
    }
    const ResolvedFormat want = ResolveFormat(format);
    // From the next decoded frame on, the reading thread converts straight to this size.
    reader.targetWidth.store(want.width, std::memory_order_relaxed);
    reader.targetHeight.store(want.height, std::memory_order_relaxed);
    if (want.width <= 0 || want.height <= 0 ||
        (state.latest->width() == want.width && state.latest->height() == want.height)) {
        return state.latest;
    }
    if (state.convertedSequence == state.sequence && state.converted &&
        state.converted->width() == want.width && state.converted->height() == want.height) {
        return state.converted;
    }
    pending = PendingScale{state.latest, state.sequence, want.width, want.height};
    return nullptr;
}

// Scales a pending frame (no lock held) and keeps it for the next callers of the same frame.
FramePtr ScalePending(FfmpegReader::State& reader, PendingScale& pending) {
    MutableFramePtr resized = pending.source->Resize(pending.width, pending.height);
    if (!resized) {
        return nullptr;
    }
    resized->Analyse();
    reader.shared.Write([&](Shared& state) {
        if (state.sequence == pending.sequence) {
            state.converted = resized;
            state.convertedSequence = pending.sequence;
        }
    });
    return resized;
}

// An image sequence gives each picture once: true when the newest picture had not been given yet;
// it is then marked as given and the reading thread woken for the next. The state's lock is held.
bool TakePulledPicture(FfmpegReader::State& reader, Shared& state) {
    if (state.taken || !state.latest) {
        return false;
    }
    state.taken = true;
    reader.wake.notify_all();
    return true;
}

} // namespace

FramePtr FfmpegReader::NextFrame() {
    const std::shared_ptr<State> current = CurrentState();
    if (!current) {
        return nullptr;
    }
    State& reader = *current;
    auto state = reader.shared.Lock();
    if (reader.pull) {
        return TakePulledPicture(reader, *state) ? state->latest : nullptr;
    }
    PendingScale pending; // never needed for the frame's own size
    return LatestInSize(reader, *state, AVProps{}, pending);
}

FramePtr FfmpegReader::FrameInFormat(const AVProps& format) {
    const std::shared_ptr<State> current = CurrentState();
    if (!current) {
        return nullptr;
    }
    PendingScale pending;
    {
        auto state = current->shared.Lock();
        if (FramePtr ready = LatestInSize(*current, *state, format, pending)) {
            return ready;
        }
    }
    return pending.source ? ScalePending(*current, pending) : nullptr;
}

FramePtr FfmpegReader::PlaybackFrame(const AVProps& format, double /*position*/) {
    const std::shared_ptr<State> current = CurrentState();
    if (!current) {
        return nullptr;
    }
    State& reader = *current;
    PendingScale pending;
    {
        auto state = reader.shared.Lock();
        if (reader.pull) {
            if (!TakePulledPicture(reader, *state)) {
                return nullptr;
            }
        } else if (state->sequence == state->playbackSequence && !state->still) {
            return nullptr;
        }
        FramePtr frame = LatestInSize(reader, *state, format, pending);
        if (frame || pending.source) {
            state->playbackSequence = state->sequence;
        }
        if (frame) {
            return frame;
        }
    }
    return pending.source ? ScalePending(reader, pending) : nullptr;
}

std::optional<Clock::time_point> FfmpegReader::NextFrameDue() const {
    const std::shared_ptr<State> current = CurrentState();
    if (!current) {
        return std::nullopt;
    }
    return current->shared.Read([](const Shared& s) { return s.nextDue; });
}

SourceStatus FfmpegReader::Status() const {
    const std::shared_ptr<State> current = CurrentState();
    if (!current) {
        return {};
    }
    SourceStatus status;
    status.problem = SourceProblem(current->problem.load(std::memory_order_relaxed));
    if (status.problem != SourceProblem::None && status.problem != SourceProblem::Stalled) {
        return status;
    }
    const auto [since, waits] = current->shared.Read([&](const Shared& s) {
        const bool hasFrame = s.latest != nullptr;
        // A still picture or an image sequence does not go stale; a file or stream does.
        return std::pair(hasFrame ? s.latestAt : current->openedAt, !s.still && !current->pull);
    });
    const double seconds = std::chrono::duration<double>(Clock::now() - since).count();
    if (waits && seconds >= std::chrono::duration<double>(kStaleAfter).count()) {
        status.problem = SourceProblem::Stalled;
        status.secondsWithoutFrame = seconds;
    } else if (status.problem == SourceProblem::Stalled) {
        status.secondsWithoutFrame = seconds;
    }
    return status;
}

double FfmpegReader::Duration() const {
    const std::shared_ptr<State> current = CurrentState();
    if (!current) {
        return 0.0;
    }
    return current->shared.Read([](const Shared& s) { return s.durationSeconds; });
}

bool FfmpegReader::Close(std::chrono::milliseconds timeout) {
    const std::shared_ptr<State> state = TakeState();
    if (!state) {
        return true;
    }
    auto shared = state->shared.Lock();
    state->abort.store(true);
    state->wake.notify_all();
    return state->wake.wait_for(shared.lock(), timeout, [&] { return shared->exited; });
}

void FfmpegReader::CloseAsync() {
    const std::shared_ptr<State> state = TakeState();
    if (!state) {
        return;
    }
    auto shared = state->shared.Lock();
    state->abort.store(true);
    state->wake.notify_all();
}

MutableFramePtr DecodePictureWithFfmpeg(const QString& path, ZeroAlpha zeroAlpha) {
    DemuxContext demux;
    if (!demux.Open(path, nullptr, nullptr)) {
        return nullptr;
    }
    FrameConverter converter;
    FramePool pool(0);
    for (int attempt = 0; attempt < 64; ++attempt) {
        AVFrame* decoded = nullptr;
        const DecodeResult result = demux.DecodeNext(decoded);
        if (result != DecodeResult::Frame) {
            return nullptr;
        }
        if (MutableFramePtr frame = converter.Convert(*decoded, 0, 0, pool, zeroAlpha)) {
            return frame; // the pool keeps nothing, so the frame is simply freed at its end
        }
    }
    return nullptr;
}

} // namespace quorvel::media

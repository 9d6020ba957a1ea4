// What the live preview costs the machine it runs on: the real preview engine, headless, with
// four built-in test inputs and a test-source background at 1080p 60, composing a four-PIP layout
// with 6-pixel borders and crops for ten seconds, while a stand-in for the preview surface takes
// every announced frame and draws it smoothly fitted into a 960 x 540 panel, as the window does.
//
// Once with the panel's size told to the preview (it composes at 960 x 540) and once without (it
// composes at the video size and the panel scales the frame down). Reported per run: the frames
// shown per second, and the processor time of the whole process per shown frame, in milliseconds
// and in floors (one memcpy of a 1080p BGRA frame between buffers larger than the cache, measured
// in the same run).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <vector>

#include "four_pips.h"
#include "preview/preview_engine.h"
#include "util/process_cpu.h"

namespace {

using namespace quorvel;

constexpr int kW = 1920;
constexpr int kH = 1080;
constexpr std::size_t kFrameBytes = std::size_t(kW) * kH * 4;
constexpr int kFormat1080p60 = 15;
constexpr int kRunSeconds = 10;
const QSize kPanel(960, 540);

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Enough frames to pass through one and a half times the last-level cache, at least 32 (265 MB).
std::size_t FloorBufferCount() {
#if defined(_SC_LEVEL3_CACHE_SIZE)
    const long cache = sysconf(_SC_LEVEL3_CACHE_SIZE);
#else
    const long cache = 0;
#endif
    const std::size_t count = cache > 0 ? std::size_t(cache) * 3 / 2 / kFrameBytes + 2 : 0;
    return std::clamp<std::size_t>(count, 32, 256);
}

// Seconds per out-of-cache memcpy of one 1080p frame (best of several passes, thread CPU time).
double FloorSeconds() {
    static const double seconds = [] {
        const std::size_t kFloorBuffers = FloorBufferCount();
        std::vector<std::vector<std::uint8_t>> b(kFloorBuffers);
        for (std::size_t i = 0; i < kFloorBuffers; ++i) {
            b[i].assign(kFrameBytes, std::uint8_t(i));
        }
        double best = 1e9;
        for (int pass = 0; pass < 5; ++pass) {
            const double start = ThreadCpuSeconds();
            for (std::size_t i = 0; i < kFloorBuffers; ++i) {
                std::memcpy(b[(i + 1) % kFloorBuffers].data(), b[i].data(), kFrameBytes);
            }
            best = std::min(best, (ThreadCpuSeconds() - start) / kFloorBuffers);
        }
        return best;
    }();
    return seconds;
}

// The hand-off file: programme input 1, four inputs, every format 1080p 60.
QString WriteHandoff(const QTemporaryDir& folder) {
    QStringList lines{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("4"),
                      QString::number(kFormat1080p60)};
    for (int i = 1; i <= 8; ++i) {
        lines << QStringLiteral("0"); // not a device
    }
    for (int i = 1; i <= 8; ++i) {
        lines << QString::number(kFormat1080p60);
    }
    lines << QStringLiteral("bench") << QStringLiteral("1");
    const QString path = folder.filePath(QStringLiteral("Quorvel.dat"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(lines.join(u'\n').toUtf8() + '\n');
    }
    return path;
}

TPipSetup Layout() {
    return bench::FourPips(
        {QRect{0, 0, 960, 540}, {960, 0, 960, 540}, {0, 540, 960, 540}, {1184, 630, 640, 360}},
        {QRect{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {480, 0, 960, 1080}, {18, 10, 1884, 1060}}, 6,
        0x00D7FF);
}

// The panel's picture: the frame fitted into the panel, letterboxed, smoothly scaled.
void Paint(QImage& panel, const QImage& frame) {
    QPainter painter(&panel);
    painter.fillRect(panel.rect(), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QSizeF fitted = QSizeF(frame.size()).scaled(QSizeF(panel.size()), Qt::KeepAspectRatio);
    const QRectF place(
        QPointF((panel.width() - fitted.width()) / 2, (panel.height() - fitted.height()) / 2),
        fitted);
    painter.drawImage(place, frame);
}

void RunPreview(benchmark::State& state, bool tellShownSize) {
    const double floor = FloorSeconds();
    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    PreviewStartup startup;
    startup.indexProgram = 1;
    startup.inputCount = 4;
    startup.handoffPath = WriteHandoff(folder);
    startup.executableFolder = folder.path();
    startup.settingsPath = folder.filePath(QStringLiteral("none.sav"));

    for (auto _ : state) {
        PreviewEngine engine;
        engine.InitVideo(kFormat1080p60);
        if (tellShownSize) {
            engine.SetShownSize(kPanel);
        }
        engine.PublishLayout(Layout());
        QImage panel(kPanel, QImage::Format_ARGB32_Premultiplied);
        std::int64_t shown = 0;
        QObject::connect(&engine, &PreviewEngine::frameReady, [&] {
            if (const std::shared_ptr<const QImage> frame = engine.LatestFrame()) {
                Paint(panel, *frame);
                ++shown;
            }
        });
        engine.StartPreview(startup);
        engine.SetComposing(true);
        QEventLoop loop;
        // Let the sources start, then measure.
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        const std::int64_t shownBefore = shown;
        const auto cpuBefore = ProcessCpuTime();
        const auto wallBefore = std::chrono::steady_clock::now();
        QTimer::singleShot(kRunSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        const auto cpuAfter = ProcessCpuTime();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        const PreviewStats stats = engine.Statistics();
        engine.StopPreview();

        const double frames = double(std::max<std::int64_t>(1, shown - shownBefore));
        const double cpu = cpuBefore && cpuAfter
                               ? std::chrono::duration<double>(*cpuAfter - *cpuBefore).count()
                               : 0.0;
        state.counters["shown_fps"] = frames / wall;
        state.counters["cpu_ms_per_shown"] = cpu / frames * 1e3;
        state.counters["floors_per_shown"] = cpu / frames / floor;
        state.counters["floor_ms"] = floor * 1e3;
        state.counters["composed_w"] = stats.composed.width();
        state.counters["dropped"] = double(stats.dropped);
    }
}

void BM_PreviewFullSize1080p60(benchmark::State& state) {
    RunPreview(state, false);
}
BENCHMARK(BM_PreviewFullSize1080p60)->Unit(benchmark::kSecond)->Iterations(1);

void BM_PreviewShownSize960x540(benchmark::State& state) {
    RunPreview(state, true);
}
BENCHMARK(BM_PreviewShownSize960x540)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "quorvel.preview.warning=false");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

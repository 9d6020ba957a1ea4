// The playback cycle, the picture loader's retries, and the engine's choice of background.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <thread>

#include "preview/composer.h"
#include "preview/playback_worker.h"
#include "preview/preview_engine.h"
#include "support/pip_fixtures.h"
#include "support/waits.h"
#include "util/helpers.h"

namespace quorvel {
namespace {

using media::FramePtr;
using media::MediaFrame;
using namespace std::chrono_literals;

// A background that gives a new frame of the size it is told on every request.
class CountingBackground final : public media::MediaReader {
public:
    // Open succeeds at once for any source and options, so a worker can be built around this
    // reader without any file on disk.
    bool Open(const QString&, const QString&) override { return true; }
    // NextFrame, FrameInFormat and PlaybackFrame all go through Make and ignore the format and
    // time asked for, so every request is counted once and takes the width and height as they are
    // at that moment.
    FramePtr NextFrame() override { return Make(); }
    FramePtr FrameInFormat(const media::AVProps&) override { return Make(); }
    FramePtr PlaybackFrame(const media::AVProps&, double) override { return Make(); }
    double Duration() const override { return 0.0; }
    // Close reports success whatever the timeout, so a worker's Stop is never held up by this
    // reader.
    bool Close(std::chrono::milliseconds) override { return true; }
    void CloseAsync() override {}

    // Raised by Make on whichever thread asks for a frame and read by the test thread, which is
    // why it is atomic.
    std::atomic<int> requests{0};
    // Atomic because a test may change the size while frames are being made; the next frame made
    // takes the new size, and 1920 x 1080 holds until then.
    std::atomic<int> width{1920};
    std::atomic<int> height{1080};

private:
    // Every byte of the frame is 0xFF and the frame is marked opaque, so each pixel reads
    // 0xFFFFFFFF; the composing test checks the bottom-right pixel of a scaled frame against that
    // value.
    FramePtr Make() {
        ++requests;
        media::MutableFramePtr f = MediaFrame::CreateUninitialised(width, height);
        std::fill(f->bits(), f->bits() + f->byteCount(), std::uint8_t(0xFF));
        f->SetOpaque(true);
        return f;
    }
};

// A worker with no composer that starts in step-forward mode, with both notifications counted so
// that tests can run single cycles by hand on their own thread.
struct WorkerFixture : ::testing::Test {
    WorkerFixture()
        : background(std::make_shared<CountingBackground>())
        , worker(background, {}, nullptr, TState(eState::eST_StepFwd, -1.0, 0.0, 1.0, {}, true)) {
        PlaybackWorker::Notifications n;
        // frameReady only counts announcements, while videoSizeChanged keeps every size in order,
        // so a test can check both how many refits were asked for and which sizes they carried.
        n.frameReady = [this] { ++framesAnnounced; };
        n.videoSizeChanged = [this](int w, int h) { sizes.emplace_back(w, h); };
        // The notifications are set before any cycle runs, so the first size the worker learns is
        // recorded too.
        worker.SetNotifications(n);
    }
    std::shared_ptr<CountingBackground> background;
    PlaybackWorker worker;
    int framesAnnounced = 0;
    std::vector<std::pair<int, int>> sizes;
};

// Two cycles at 1920 x 1080 leave one entry in sizes; changing the background to 1280 x 720 before
// the third cycle adds exactly one more entry, carrying the new size.
TEST_F(WorkerFixture, LearnsTheVideoSizeAndAsksForOneRefitPerChange) {
    EXPECT_EQ(worker.videoSize(), (VideoSize{0, 0})) << "0 x 0 before the first frame";
    ASSERT_TRUE(worker.ThreadPlaybackExecute());
    ASSERT_TRUE(worker.ThreadPlaybackExecute());
    EXPECT_EQ(worker.videoSize(), (VideoSize{1920, 1080}));
    EXPECT_EQ(sizes.size(), 1u);
    // Make reads these fields on each request, so only frames made after this point have the new
    // size.
    background->width = 1280;
    background->height = 720;
    ASSERT_TRUE(worker.ThreadPlaybackExecute());
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[1], std::make_pair(1280, 720));
}

// The second cycle runs before FrameShown and adds no announcement; FrameShown allows the next
// one, so announcements follow frames the window took rather than cycles run.
TEST_F(WorkerFixture, AnnouncesAFrameOnlyOnceUntilTheWindowTookIt) {
    worker.ThreadPlaybackExecute();
    worker.ThreadPlaybackExecute();
    EXPECT_EQ(framesAnnounced, 1) << "the window's queue never fills with stale frames";
    worker.FrameShown();
    worker.ThreadPlaybackExecute();
    EXPECT_EQ(framesAnnounced, 2);
    // The frame stays available after FrameShown; showing it does not clear it.
    EXPECT_TRUE(worker.LatestFrame());
}

// With closing set before any cycle, the cycle returns false and the background's counter stays at
// 0, so the closing check comes before any frame is asked for.
TEST_F(WorkerFixture, ACycleWhileClosingAsksForNothing) {
    worker.SetClosing(true);
    EXPECT_FALSE(worker.ThreadPlaybackExecute());
    EXPECT_EQ(background->requests, 0);
}

// After one cycle in step-forward mode the worker is paused and its frame request is back at -1.0.
TEST_F(WorkerFixture, AStepTurnsIntoPauseAfterAFrame) {
    worker.ThreadPlaybackExecute();
    EXPECT_EQ(worker.State().m_state, eState::eST_Pause);
    EXPECT_EQ(worker.State().m_dblFrameRequest, -1.0);
}

// ComposedSize fits the video's aspect into the shown size and caps the result at the video size;
// the worker must make its next frame at exactly that size.
TEST(PlaybackWorker, ComposesAtTheShownSizeWithTheVideosAspectNeverAboveTheVideoSize) {
    struct Case {
        QSize shown;
        QSize composed;
    };
    // Worked numbers for a 1920 x 1080 video: 1000 x 1000 gives 1000 x 1000*1080/1920 = 1000 x
    // 562.5, rounded to 563; 2000 x 300 gives 300*1920/1080 = 533.3 x 300, rounded to 533.
    const Case cases[] = {
        {{960, 540}, {960, 540}},     // a half-size panel
        {{1000, 1000}, {1000, 563}},  // taller than the video's aspect: the width limits
        {{2000, 300}, {533, 300}},    // wider: the height limits
        {{3840, 2160}, {1920, 1080}}, // never more than the video size
        {{0, 0}, {1920, 1080}},       // not known yet: the video size
    };
    auto background = std::make_shared<CountingBackground>();
    // This worker has a composer with an empty input set and no input map, loading pictures
    // blocking, so each cycle's frame comes from the composer at the composed size rather than
    // straight from the background.
    PlaybackWorker worker(
        background, {},
        std::make_unique<PreviewComposer>(std::make_shared<InputSet>(), std::map<int, QString>{},
                                          PreviewComposer::PictureLoading::Blocking),
        TState(eState::eST_PlayFwd, -1.0, 0.0, 1.0, {}, true));
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the shown size of that case.
        SCOPED_TRACE(testing::Message() << c.shown.width() << "x" << c.shown.height());
        EXPECT_EQ(PlaybackWorker::ComposedSize({1920, 1080}, c.shown), c.composed);
        worker.SetShownSize(c.shown);
        ASSERT_TRUE(worker.ThreadPlaybackExecute()); // the next frame follows at once
        ASSERT_TRUE(worker.LatestFrame());
        EXPECT_EQ(worker.LatestFrame()->size(), c.composed);
        EXPECT_EQ(worker.composedSize(), c.composed);
        // The shown size changes only the composed size; the video size is still the background's.
        EXPECT_EQ(worker.videoSize(), (VideoSize{1920, 1080})) << "the video size stays";
        // The bottom-right pixel is still the background's all-0xFF fill, so the scaled background
        // covers the last row and column of the composed frame.
        EXPECT_EQ(worker.LatestFrame()->row(c.composed.height() - 1)[c.composed.width() - 1],
                  0xFFFFFFFFu);
    }
}

// Start runs the cycles on the worker's own thread; once at least three frames were requested,
// Stop must end that thread within 2 s.
TEST(PlaybackWorker, StopsPromptlyWhenRunning) {
    auto background = std::make_shared<CountingBackground>();
    PlaybackWorker worker(background, {}, nullptr,
                          TState(eState::eST_PlayFwd, -1.0, 0.0, 1.0, {}, true));
    worker.Start();
    (void)test::WaitFor([&] { return background->requests >= 3; });
    EXPECT_GE(background->requests, 3);
    EXPECT_TRUE(worker.Stop(2s));
}

TEST(LoadPictureFrame, AMissingPictureGivesNoFrame) {
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    // Without a converter, a file that does not exist gives a null frame.
    EXPECT_FALSE(LoadPictureFrame(home.filePath(QStringLiteral("missing.png")), 64, 36));
}

// A file named .jpg that holds text: the first read fails, the converter is called once with the
// source and a copy path ending in /Temp/Strevia_Temp_logo.jpg, and the frame comes from that
// copy.
TEST(LoadPictureFrame, AnUnreadableJpegFallsBackToAConvertedCopyMadeOnce) {
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString broken = home.filePath(QStringLiteral("logo.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a jpeg");
    file.close();
    int conversions = 0;
    const JpegFallback converter = [&](const QString& source, const QString& copy, int width, int) {
        ++conversions;
        EXPECT_EQ(source, broken);
        EXPECT_TRUE(copy.endsWith(QStringLiteral("/Temp/Strevia_Temp_logo.jpg")));
        // The copy is only 10 rows high, so the 64 x 36 result shows that the loader scales the
        // copy to the size it was asked for rather than keeping the copy's own size.
        QImage picture(width, 10, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // Returning save's result tells the loader whether the copy was really written.
        return picture.save(copy, "JPG");
    };
    const FramePtr frame = LoadPictureFrame(broken, 64, 36, converter);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), QSize(64, 36));
    EXPECT_EQ(conversions, 1);
}

// A start with programme input `programme` of four, everything else looked for in `folder`.
PreviewStartup StartupIn(const QTemporaryDir& folder, int programme) {
    // Setting XDG_DATA_HOME here gives each engine test its own folder.
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    PreviewStartup startup;
    startup.indexProgram = programme;
    startup.inputCount = 4;
    // No test creates the hand-off file; the settings file is written only by the statistics test.
    startup.handoffPath = folder.filePath(QStringLiteral("none.dat"));
    startup.executableFolder = folder.path();
    startup.settingsPath = folder.filePath(QStringLiteral("none.sav"));
    return startup;
}

// With no checkerboard.png in the executable folder the background is programme input 3's URL, and
// StopPreview must return within 1 s; once the picture exists, a new engine uses its full path.
TEST(PreviewEngine, BackgroundIsTheCheckerboardWhenPresentElseTheProgrammeInput) {
    QTemporaryDir folder;
    const PreviewStartup startup = StartupIn(folder, 3);
    {
        PreviewEngine engine;
        engine.InitVideo(20);
        engine.StartPreview(startup);
        EXPECT_EQ(engine.backgroundUrl(), QStringLiteral("mp://StreviaInput3"));
        const auto start = std::chrono::steady_clock::now();
        engine.StopPreview();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    }
    // Only the file's presence matters to the choice of background, so a small grey picture is
    // enough.
    QImage checker(8, 8, QImage::Format_RGB32);
    checker.fill(Qt::gray);
    ASSERT_TRUE(checker.save(folder.filePath(QStringLiteral("checkerboard.png"))));
    PreviewEngine engine;
    engine.StartPreview(startup);
    EXPECT_EQ(engine.backgroundUrl(),
              WithTrailingDelimiter(folder.path()) + QStringLiteral("checkerboard.png"));
}

// A moved PIP and its border go out in one scene: no frame shows one moved and the other not.
TEST(PreviewEngine, APipMovedIsShownWithItsBorderInTheSameFrame) {
    QTemporaryDir folder;
    const PreviewStartup startup = StartupIn(folder, 1);
    QImage grey(1280, 720, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    ASSERT_TRUE(grey.save(folder.filePath(QStringLiteral("checkerboard.png"))));
    PreviewEngine engine;
    engine.InitVideo(20);
    engine.StartPreview(startup);
    engine.SetComposing(true);
    const auto waitFor = [](const auto& done) { return test::WaitFor(done, 20s, 5ms); };
    // Waits until the engine reports the video size made by InitVideo(20), 1280 wide.
    ASSERT_TRUE(waitFor([&] { return engine.videoSize().width == 1280; }));

    TPipSetup before = InitialPipSetup();
    // The PIP's left edge is at x = 100 with an 8-pixel border, so x = 103 lies in the border and
    // (300, 250) lies inside the PIP.
    before[0] = test::ShownPip(100, 100, 400, 300, 1);
    before[0].Border = 8;
    before[0].BorderColor = 0x00FF00; // green
    engine.PublishLayout(before);
    // The alpha byte is masked off here and in pixel, so only colours are compared.
    const QRgb green = qRgb(0, 255, 0) & 0xFFFFFFu;
    const QRgb background = qRgb(128, 128, 128) & 0xFFFFFFu;
    const auto pixel = [&](int x, int y) { return engine.LatestFrame()->pixel(x, y) & 0xFFFFFFu; };
    // Both the PIP's inside and its border must be seen before the move, or the later checks would
    // prove nothing.
    ASSERT_TRUE(waitFor([&] { return pixel(300, 250) != background && pixel(103, 250) == green; }))
        << "the first layout is never shown";

    // Only the position changes: the border moves to start at x = 700, so (703, 450) is 3 pixels
    // into it, while (300, 250) and (103, 250) now lie outside the PIP.
    TPipSetup after = before;
    after[0].PosX = 700;
    after[0].PosY = 300;
    engine.PublishLayout(after);
    // A frame with the PIP at its new place (the old place shows the background again)...
    ASSERT_TRUE(waitFor([&] { return pixel(300, 250) == background; }));
    // ...has the border there too, and none at the old place.
    EXPECT_EQ(pixel(703, 450), green);
    // The old border place must not stay green in the frame that shows the moved PIP.
    EXPECT_NE(pixel(103, 250), green);
    engine.StopPreview();
}

// What the statistics line shows: the composed size follows the panel, frames made but never
// taken by the surface count as dropped, and an input a visible PIP uses says why it gives no
// picture.
TEST(PreviewEngine, StatisticsFollowTheShownSizeCountDroppedFramesAndNameInputProblems) {
    QTemporaryDir folder;
    PreviewStartup startup = StartupIn(folder, 1);
    // Six inputs, so inputs 1 to 5 can be mapped and each has an entry in inputProblems.
    startup.inputCount = 6;
    QImage grey(1280, 720, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    ASSERT_TRUE(grey.save(folder.filePath(QStringLiteral("checkerboard.png"))));
    // 4096 bytes of 'x': a file that exists but cannot be decoded.
    QFile junk(folder.filePath(QStringLiteral("junk.mp4")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    QFile settings(startup.settingsPath);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // Input 2 and 3 point at files that do not exist, input 4 at the junk file and input 5 at a
    // missing file no PIP uses; input 1 has no mapping and stays a test source.
    settings.write(("[Inputs]\nStreviaInput2=" + folder.filePath(QStringLiteral("gone.mp4")) +
                    "\nStreviaInput3=" + folder.filePath(QStringLiteral("gone.png")) +
                    "\nStreviaInput4=" + folder.filePath(QStringLiteral("junk.mp4")) +
                    "\nStreviaInput5=" + folder.filePath(QStringLiteral("unused.mp4")) + "\n")
                       .toUtf8());
    settings.close();

    PreviewEngine engine;
    engine.InitVideo(20); // 1280 x 720
    // The 16:9 video fitted into 640 x 400: the width limits, 640*720/1280 = 360, so the composed
    // size is 640 x 360.
    engine.SetShownSize(QSize(640, 400));
    TPipSetup layout = InitialPipSetup();
    // PIPs at x = 10, 310, 610 and 910, each 280 wide, so they do not overlap.
    for (int i = 0; i < 4; ++i) { // inputs 1 (a test source), 2, 3 and 4; input 5 unused
        layout[std::size_t(i)] = test::ShownPip(10 + 300 * i, 10, 280, 160, i + 1);
    }
    engine.PublishLayout(layout);
    engine.StartPreview(startup);
    engine.SetComposing(true);
    const auto waitFor = [](const auto& done) { return test::WaitFor(done, 20s, 5ms); };

    ASSERT_TRUE(waitFor([&] { return engine.Statistics().composed == QSize(640, 360); }));
    ASSERT_TRUE(waitFor([&] { return engine.LatestFrame()->size() == QSize(640, 360); }));
    EXPECT_EQ(engine.Statistics().video, (VideoSize{1280, 720}));
    EXPECT_EQ(engine.videoSize(), (VideoSize{1280, 720}));
    // Larger than the video, so the composed size is capped at 1280 x 720.
    engine.SetShownSize(QSize(2560, 1440));
    ASSERT_TRUE(waitFor([&] { return engine.Statistics().composed == QSize(1280, 720); }));

    // Frames the surface does not take in time are dropped; those it takes are shown.
    ASSERT_TRUE(waitFor([&] {
        // Each poll sleeps 50 ms and then takes one frame, so frames made during the sleep are
        // never taken and count as dropped, while the one taken counts as shown.
        std::this_thread::sleep_for(50ms);
        (void)engine.LatestFrame();
        return engine.Statistics().dropped > 0;
    }));
    EXPECT_GT(engine.Statistics().shownFps, 0.0);

    // Problems are only known after the readers tried their sources, so the test waits for inputs
    // 2 and 4 to report one.
    ASSERT_TRUE(waitFor([&] {
        const PreviewStats stats = engine.Statistics();
        return !stats.inputProblems[2].isEmpty() && !stats.inputProblems[4].isEmpty();
    }));
    const PreviewStats stats = engine.Statistics();
    EXPECT_EQ(stats.inputProblems[1], QString()) << "a test source gives pictures";
    // A missing video and a missing picture give the same message; a file that exists but does not
    // decode gives a different one.
    EXPECT_EQ(stats.inputProblems[2], QStringLiteral("arquivo não encontrado"));
    EXPECT_EQ(stats.inputProblems[3], QStringLiteral("arquivo não encontrado"));
    EXPECT_EQ(stats.inputProblems[4], QStringLiteral("não pode ser decodificado"));
    // Input 5's file is missing as well, but no visible PIP uses it, so it has no problem listed.
    EXPECT_EQ(stats.inputProblems[5], QString()) << "no visible PIP uses it";
    engine.StopPreview();
}

} // namespace
} // namespace quorvel

// The words of the statistics line and of the "Sem sinal" marks.

#include <gtest/gtest.h>

#include "designer/workflow/preview_statistics.h"
#include "support/pip_fixtures.h"

using namespace quorvel;

namespace {

// 59.84 frames a second appears in the line as 59,8: one decimal, with a comma.
PreviewStats Sample() {
    PreviewStats stats;
    stats.shownFps = 59.84;
    stats.dropped = 3;
    stats.video = {1920, 1080};
    stats.composed = QSize(960, 540);
    return stats;
}

// The last ShownPip argument is the input. PIPs 1 and 2 show input 2, PIP 3 shows input 3 and PIP
// 4 shows input 5.
TPipSetup Layout() {
    TPipSetup layout = InitialPipSetup();
    layout[0] = test::ShownPip(0, 0, 960, 540, 2);
    layout[1] = test::ShownPip(960, 0, 960, 540, 2); // the same input twice
    layout[2] = test::ShownPip(0, 540, 960, 540, 3);
    layout[3] = test::ShownPip(960, 540, 960, 540, 5);
    layout[3].Visible = 0; // a hidden PIP shows nothing, so it lacks nothing
    return layout;
}

// The processor share 12.4 is written as a whole 12; without a share, the line ends in a dash.
TEST(PreviewStatistics, TheLineSaysRateLossSizesAndProcessorShare) {
    EXPECT_EQ(StatisticsLine(Sample(), 12.4, Layout()).toStdString(),
              "Prévia: 59,8 quadros/s · perdidos 3 · vídeo 1920×1080 · composto 960×540 · "
              "CPU 12 %");
    EXPECT_TRUE(StatisticsLine(Sample(), std::nullopt, Layout()).endsWith(QStringLiteral("CPU –")));
}

// Input 2 is named only once although two PIPs show it. Input 5 is left out because only the
// hidden PIP 4 shows it, and input 7 because no PIP does.
TEST(PreviewStatistics, InputsWithoutPictureAreNamedOnceAndMarkEveryVisiblePipShowingThem) {
    PreviewStats stats = Sample();
    stats.inputProblems[2] = QStringLiteral("arquivo não encontrado");
    stats.inputProblems[5] = QStringLiteral("dispositivo ocupado");
    stats.inputProblems[7] = QStringLiteral("sem quadro há 4 s"); // no PIP shows input 7
    const TPipSetup layout = Layout();

    const QString line = StatisticsLine(stats, 10.0, layout);
    EXPECT_TRUE(line.endsWith(QStringLiteral("CPU 10 % · Sem sinal: entrada 2 (arquivo não "
                                             "encontrado)")))
        << line.toStdString();

    // Marks are indexed by PIP, not by input.
    const std::array<QString, kPipCount> marks = NoSignalReasons(stats, layout);
    EXPECT_EQ(marks[0], QStringLiteral("arquivo não encontrado"));
    EXPECT_EQ(marks[1], QStringLiteral("arquivo não encontrado"));
    EXPECT_TRUE(marks[2].isEmpty());
    EXPECT_TRUE(marks[3].isEmpty());

    // An input index beyond any reported problem gives an empty mark, not a failure.
    TPipSetup outOfRange = layout;
    outOfRange[2].InputIndex = 99;
    EXPECT_TRUE(NoSignalReasons(stats, outOfRange)[2].isEmpty());
}

} // namespace

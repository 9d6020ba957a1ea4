// The slot workflow with no window at all: what "Salvar" writes on disk and tells the switcher,
// what it refuses, what the slot bar reads back, and one PIP's place put into all six .

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <span>
#include <vector>

#include "designer/workflow/slot_workflow.h"
#include "link/link_codes.h"
#include "storage/template_file.h"
#include "support/files.h"
#include "support/pip_fixtures.h"
#include "support/recording_link.h"
#include "support/temp_home.h"

using namespace quorvel;
using test::Bytes;
using test::RecordingLink;

namespace {

constexpr VideoSize kFullHd{1920, 1080};

class SlotWorkflowTest : public ::testing::Test {
protected:
    SlotWorkflowTest() {
        QDir().mkpath(home.Strevia());
        workflow.SetLink(&link);
        workflow.SetSet(1);
        workflow.SetVideo(kFullHd);
        workflow.SetInputCount(4);
        workflow.Record() = InitialPipSetup();
        workflow.Record()[0] = test::ShownPip(100, 50, 640, 360, 2);
    }

    QString PathOf(int slot, int set = 1) const {
        return home.Strevia() + TemplateFileName(slot, set, kFullHd);
    }

    test::TempHome home;
    RecordingLink link;
    SlotWorkflow workflow;
};

TEST_F(SlotWorkflowTest, SaveWritesTheSlotAndTellsTheSwitcherWhichSlotChanged) {
    workflow.SetSlot(4);
    const SlotOutcome outcome = workflow.Save(12);
    EXPECT_EQ(outcome.kind, SlotOutcome::Kind::Done);
    EXPECT_EQ(workflow.Record()[0].PIPType, 12);
    EXPECT_EQ(test::ReadAll(PathOf(4)), Bytes(workflow.Record()));
    EXPECT_EQ(link.sent, std::vector<qint32>{1000412});
}

TEST_F(SlotWorkflowTest, SaveRefusesWhatWouldWriteAFileTheSwitcherNeverReads) {
    struct Case {
        int slot;
        VideoSize video;
        const char* says;
    } const cases[] = {
        {0, kFullHd, "Escolha um modelo"},
        {7, kFullHd, "Escolha um modelo"},
        {2, VideoSize{}, "tamanho do vídeo ainda não é conhecido"},
    };
    for (const Case& c : cases) {
        workflow.SetSlot(c.slot);
        workflow.SetVideo(c.video);
        ASSERT_TRUE(workflow.SaveRefusal().has_value()) << c.slot;
        const SlotOutcome outcome = workflow.Save(3);
        EXPECT_EQ(outcome.kind, SlotOutcome::Kind::Error) << c.slot;
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.says))) << c.slot;
    }
    EXPECT_TRUE(QDir(home.Strevia()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(SlotWorkflowTest, AFailedWriteSaysWhichFileAndTellsNobody) {
    // A folder where the template should be: nothing can replace it, not even for root.
    ASSERT_TRUE(QDir().mkpath(PathOf(2) + QStringLiteral("/held")));
    workflow.SetSlot(2);
    const SlotOutcome outcome = workflow.Save(5);
    EXPECT_EQ(outcome.kind, SlotOutcome::Kind::Error);
    EXPECT_TRUE(outcome.message.contains(TemplateFileName(2, 1, kFullHd)))
        << outcome.message.toStdString();
    EXPECT_TRUE(QFileInfo(PathOf(2)).isDir());
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(SlotWorkflowTest, APickerWithoutSelectionSavesButSaysTheSwitcherWasNotTold) {
    workflow.SetSlot(1);
    const SlotOutcome outcome = workflow.Save(-1);
    EXPECT_EQ(outcome.kind, SlotOutcome::Kind::Note);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("não foi avisado")));
    EXPECT_TRUE(QFile::exists(PathOf(1)));
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(SlotWorkflowTest, LoadingASlotWithoutAFileKeepsTheLayoutOnScreen) {
    const TPipSetup onScreen = workflow.Record();
    EXPECT_FALSE(workflow.LoadSlot(3));
    EXPECT_EQ(workflow.Slot(), 3);
    EXPECT_EQ(Bytes(workflow.Record()), Bytes(onScreen));

    TPipSetup saved = InitialPipSetup();
    saved[1] = test::ShownPip(960, 540, 480, 270, 3);
    SaveTemplateFile(TemplateFileName(5, 1, kFullHd), saved);
    EXPECT_TRUE(workflow.LoadSlot(5));
    EXPECT_EQ(Bytes(workflow.Record()), Bytes(saved));
}

TEST_F(SlotWorkflowTest, TheSlotBarSeesTheSavedSlotsOfTheOpenSetAndSize) {
    TPipSetup saved = InitialPipSetup();
    saved[0].PIPType = 7;
    SaveTemplateFile(TemplateFileName(2, 1, kFullHd), saved);
    SaveTemplateFile(TemplateFileName(3, 2, kFullHd), saved);              // another set
    SaveTemplateFile(TemplateFileName(4, 1, VideoSize{1280, 720}), saved); // another size
    const auto layouts = workflow.SavedLayouts();
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        EXPECT_EQ(layouts[static_cast<std::size_t>(slot - 1)].has_value(), slot == 2) << slot;
    }
    EXPECT_EQ((*layouts[1])[0].PIPType, 7);

    workflow.SetVideo({});
    for (const auto& layout : workflow.SavedLayouts()) {
        EXPECT_FALSE(layout.has_value());
    }
}

TEST_F(SlotWorkflowTest, APlaceGoesIntoAllSixSlotsAndEachFileKeepsTheRest) {
    TPipSetup other = InitialPipSetup();
    other[0] = test::WithCrop(test::ShownPip(10, 20, 300, 200, 4), 1, 2, 3, 4);
    other[0].PIPType = 9;
    other[0].Border = 6;
    other[2] = test::ShownPip(1, 2, 3, 4, 1);
    SaveTemplateFile(TemplateFileName(3, 1, kFullHd), other);
    SaveTemplateFile(TemplateFileName(3, 2, kFullHd), other); // set B is not the open set
    const TPipSetup onScreen = workflow.Record();

    const QString question = workflow.AllSlotsQuestion(1);
    for (const QString& name : workflow.AllSlotFiles()) {
        EXPECT_TRUE(question.contains(name)) << name.toStdString();
    }
    EXPECT_EQ(workflow.ApplyPlaceToAllSlots(1).kind, SlotOutcome::Kind::Done);

    for (int slot = 1; slot <= kSlotCount; ++slot) {
        TPipSetup read{};
        ASSERT_TRUE(LoadTemplateFile(TemplateFileName(slot, 1, kFullHd), read)) << slot;
        TPipSetup expected = slot == 3 ? other : onScreen;
        CopyPlace(onScreen[0], expected[0]);
        EXPECT_EQ(Bytes(read), Bytes(expected)) << slot;
    }
    TPipSetup setB{};
    ASSERT_TRUE(LoadTemplateFile(TemplateFileName(3, 2, kFullHd), setB));
    EXPECT_EQ(Bytes(setB), Bytes(other));
    EXPECT_EQ(Bytes(workflow.Record()), Bytes(onScreen));
    // Slot 3 keeps its picker item; the others have the record's (0).
    EXPECT_EQ(link.sent,
              (std::vector<qint32>{1000100, 1000200, 1000309, 1000400, 1000500, 1000600}));
}

} // namespace

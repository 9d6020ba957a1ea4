// The slot workflow with no window at all: what "Salvar" writes on disk and tells the switcher,
// what it refuses, what the slot bar reads back, and one PIP's place put into all six .

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <span>
#include <vector>

#include "core/scale_layout.h"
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

// Each test gets a temporary home with the Strevia folder made. The workflow sits on set 1 at
// 1920×1080 with four inputs, and its record shows PIP 1 at 100,50 with a size of 640×360.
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
    // Declared before workflow, which holds this object's address from SetLink. Members are
    // destroyed in reverse order, so the workflow is destroyed first.
    RecordingLink link;
    SlotWorkflow workflow;
};

// The argument 12 is the picker item. It lands in PIP 1's PIPType, which the file then holds, and
// the message 1000412 reads as 1000000 + slot 4 × 100 + item 12.
TEST_F(SlotWorkflowTest, SaveWritesTheSlotAndTellsTheSwitcherWhichSlotChanged) {
    workflow.SetSlot(4);
    const SlotOutcome outcome = workflow.Save(12);
    EXPECT_EQ(outcome.kind, SlotOutcome::Kind::Done);
    EXPECT_EQ(workflow.Record()[0].PIPType, 12);
    EXPECT_EQ(test::ReadAll(PathOf(4)), Bytes(workflow.Record()));
    EXPECT_EQ(link.sent, std::vector<qint32>{1000412});
}

// Slots 0 and 7 fall outside 1 to 6, and an empty VideoSize is an unknown size. SaveRefusal must
// already report each case, and Save must then give an Error.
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
    // No file appears in the folder after all three refusals, and no message is sent.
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
    // −1 stands for a picker with nothing selected. The file is still written, the outcome is a
    // Note, and no message goes out.
    const SlotOutcome outcome = workflow.Save(-1);
    EXPECT_EQ(outcome.kind, SlotOutcome::Kind::Note);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("não foi avisado")));
    EXPECT_TRUE(QFile::exists(PathOf(1)));
    EXPECT_TRUE(link.sent.empty());
}

TEST_F(SlotWorkflowTest, LoadingASlotWithoutAFileKeepsTheLayoutOnScreen) {
    const TPipSetup onScreen = workflow.Record();
    // A missing file makes LoadSlot return false, yet the slot still changes to 3; only the record
    // is kept.
    EXPECT_FALSE(workflow.LoadSlot(3));
    EXPECT_EQ(workflow.Slot(), 3);
    EXPECT_EQ(Bytes(workflow.Record()), Bytes(onScreen));

    TPipSetup saved = InitialPipSetup();
    saved[1] = test::ShownPip(960, 540, 480, 270, 3);
    SaveTemplateFile(TemplateFileName(5, 1, kFullHd), saved);
    EXPECT_TRUE(workflow.LoadSlot(5));
    EXPECT_EQ(Bytes(workflow.Record()), Bytes(saved));
}

// Only slot 2 of set 1 at 1920×1080 counts. The set 2 and 1280×720 files are not seen, and an
// unknown video size leaves every slot empty.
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

// Slot 3 already holds a different layout in both set 1 and set 2; the other slots of set 1 have
// no file yet.
TEST_F(SlotWorkflowTest, APlaceGoesIntoAllSixSlotsAndEachFileKeepsTheRest) {
    TPipSetup other = InitialPipSetup();
    other[0] = test::WithCrop(test::ShownPip(10, 20, 300, 200, 4), 1, 2, 3, 4);
    other[0].PIPType = 9;
    other[0].Border = 6;
    other[2] = test::ShownPip(1, 2, 3, 4, 1);
    SaveTemplateFile(TemplateFileName(3, 1, kFullHd), other);
    SaveTemplateFile(TemplateFileName(3, 2, kFullHd), other); // set B is not the open set
    const TPipSetup onScreen = workflow.Record();

    // The question must name every file that the change will touch.
    const QString question = workflow.AllSlotsQuestion(1);
    for (const QString& name : workflow.AllSlotFiles()) {
        EXPECT_TRUE(question.contains(name)) << name.toStdString();
    }
    EXPECT_EQ(workflow.ApplyPlaceToAllSlots(1).kind, SlotOutcome::Kind::Done);

    // Slots without a file get the on-screen record. Slot 3 keeps its own entries, and only what
    // CopyPlace copies from PIP 1 on screen changes.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        TPipSetup read{};
        ASSERT_TRUE(LoadTemplateFile(TemplateFileName(slot, 1, kFullHd), read)) << slot;
        TPipSetup expected = slot == 3 ? other : onScreen;
        CopyPlace(onScreen[0], expected[0]);
        EXPECT_EQ(Bytes(read), Bytes(expected)) << slot;
    }
    // Set 2 and the record on screen must stay as they were.
    TPipSetup setB{};
    ASSERT_TRUE(LoadTemplateFile(TemplateFileName(3, 2, kFullHd), setB));
    EXPECT_EQ(Bytes(setB), Bytes(other));
    EXPECT_EQ(Bytes(workflow.Record()), Bytes(onScreen));
    // Slot 3 keeps its picker item; the others have the record's (0).
    EXPECT_EQ(link.sent,
              (std::vector<qint32>{1000100, 1000200, 1000309, 1000400, 1000500, 1000600}));
}

} // namespace

// The open set has files at 1920×1080 in slots 1 and 4, and slot 4 already has a 1280×720 copy.
// Slot 2 of set 2 must stay out of the plan.
TEST_F(SlotWorkflowTest, ConvertingTheOpenSetListsItsFilesWritesTheOtherSizeAndTellsNobody) {
    constexpr VideoSize kHd{1280, 720};
    TPipSetup one = InitialPipSetup();
    one[0] = test::ShownPip(0, 0, 960, 540, 2);
    one[0].PIPType = 4;
    SaveTemplateFile(TemplateFileName(1, 1, kFullHd), one);
    SaveTemplateFile(TemplateFileName(4, 1, kFullHd), workflow.Record());
    SaveTemplateFile(TemplateFileName(4, 1, kHd), InitialPipSetup()); // converted once before
    SaveTemplateFile(TemplateFileName(2, 2, kFullHd), one);           // another set

    const TemplatePlan plan = workflow.PlanConvert(kHd);
    ASSERT_TRUE(plan.Ok()) << plan.error.toStdString();
    const QString question = SlotWorkflow::PlanQuestion(QStringLiteral("Converter?"), plan);
    // A file name followed directly by a line break carries no note that it will be replaced.
    EXPECT_TRUE(question.contains(TemplateFileName(1, 1, kHd) + u'\n')) << question.toStdString();
    EXPECT_TRUE(question.contains(TemplateFileName(4, 1, kHd) +
                                  QStringLiteral("  (já existe: será substituído)")));
    EXPECT_FALSE(question.contains(TemplateFileName(2, 2, kHd)));

    const SlotOutcome outcome = workflow.WritePlan(plan);
    EXPECT_EQ(outcome.kind, SlotOutcome::Kind::Done) << outcome.message.toStdString();
    // Each written file holds its source layout scaled by ScaleLayout from 1920×1080 to 1280×720.
    for (const auto& [slot, layout] : {std::pair{1, one}, std::pair{4, workflow.Record()}}) {
        TPipSetup expected = layout;
        ScaleLayout(expected, kFullHd, kHd);
        EXPECT_EQ(test::ReadAll(home.Strevia() + TemplateFileName(slot, 1, kHd)), Bytes(expected))
            << slot;
    }
    EXPECT_FALSE(QFile::exists(home.Strevia() + TemplateFileName(2, 2, kHd)));
    EXPECT_TRUE(link.sent.empty()); // the switcher runs at 1920x1080: nothing it reads changed

    // Nothing to do, or nothing it may do: said, and nothing written.
    const auto before = QDir(home.Strevia()).entryList(QDir::Files);
    // Three requests must each give an error and write nothing: converting to the size already
    // open, a set with no template, and an unknown video size. The unchanged file list checks that
    // nothing was written.
    EXPECT_TRUE(workflow.PlanConvert(kFullHd).error.contains(QStringLiteral("nada a converter")));
    workflow.SetSet(3);
    EXPECT_TRUE(workflow.PlanConvert(kHd).error.contains(QStringLiteral("no template of set 3")));
    workflow.SetVideo({});
    EXPECT_TRUE(workflow.PlanConvert(kHd).error.contains(QStringLiteral("não é conhecido")));
    EXPECT_EQ(QDir(home.Strevia()).entryList(QDir::Files), before);
}

// Set 1 gets slots 2 and 6 at 1920×1080 with picker items 3 and 5, plus slot 1 at 1280×720, so the
// export counts three files.
TEST_F(SlotWorkflowTest, ImportingASetTellsTheSwitcherAboutEachSlotWrittenAtItsVideoSize) {
    constexpr VideoSize kHd{1280, 720};
    TPipSetup layout = workflow.Record();
    for (const auto& [slot, picture] : {std::pair{2, 3}, std::pair{6, 5}}) {
        layout[0].PIPType = picture;
        SaveTemplateFile(TemplateFileName(slot, 1, kFullHd), layout);
    }
    SaveTemplateFile(TemplateFileName(1, 1, kHd), layout);
    const QString setFile = home.Path() + QStringLiteral("/set.json");
    const SlotOutcome exported = workflow.ExportSet(setFile);
    ASSERT_EQ(exported.kind, SlotOutcome::Kind::Done) << exported.message.toStdString();
    EXPECT_TRUE(exported.message.endsWith(QStringLiteral("\": 3.")))
        << exported.message.toStdString();

    // Set 2 is empty, so the import plan replaces nothing.
    workflow.SetSet(2);
    const TemplatePlan plan = workflow.PlanImport(setFile);
    ASSERT_TRUE(plan.Ok()) << plan.error.toStdString();
    EXPECT_TRUE(plan.ExistingPaths().isEmpty());
    EXPECT_EQ(workflow.WritePlan(plan).kind, SlotOutcome::Kind::Done);
    // Only the two slots at the workflow's size of 1920×1080 are announced, each as 1000000 + slot
    // × 100 + picker item. Slot 1 at 1280×720 is written but not announced.
    EXPECT_EQ(link.sent, (std::vector<qint32>{1000203, 1000605}));
    for (const auto& [slot, size] :
         {std::pair{2, kFullHd}, std::pair{6, kFullHd}, std::pair{1, kHd}}) {
        // Each imported file must match, byte for byte, the one exported from set 1.
        EXPECT_EQ(test::ReadAll(home.Strevia() + TemplateFileName(slot, 2, size)),
                  test::ReadAll(home.Strevia() + TemplateFileName(slot, 1, size)))
            << slot;
    }

    // A set with no template exports nothing; a file that is no set imports nothing.
    workflow.SetSet(4);
    // Set 4 has no template, so exporting fails and leaves no file.
    EXPECT_EQ(workflow.ExportSet(home.Path() + QStringLiteral("/none.json")).kind,
              SlotOutcome::Kind::Error);
    EXPECT_FALSE(QFile::exists(home.Path() + QStringLiteral("/none.json")));
    // An empty JSON object is not taken as a set.
    test::WriteAll(setFile, "{}");
    EXPECT_TRUE(
        workflow.PlanImport(setFile).error.startsWith(QStringLiteral("Nada foi importado")));
}

// A template set as a whole: its slots converted to another video size (the plan, the refusal of
// existing files, the write), and the set file (export then import gives the same files byte for
// byte; whatever is malformed or newer is refused and nothing is written).

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>
#include <map>

#include "core/scale_layout.h"
#include "storage/layout_json.h"
#include "storage/template_file.h"
#include "storage/template_set.h"
#include "support/files.h"
#include "support/pip_fixtures.h"

using namespace quorvel;
using test::ReadAll;
using test::WriteAll;

namespace {

// Conversions go from kFullHd to kHd. kPal adds a third size to the exported set and, as the
// smallest, is ordered first.
constexpr VideoSize kFullHd{1920, 1080};
constexpr VideoSize kHd{1280, 720};
constexpr VideoSize kPal{720, 576};

// A template with something in every byte, the padding and the text's tails included, so that
// only an exact copy matches.
QByteArray Noisy(quint32 seed) {
    // The seed is fixed, so every run gets the same bytes, and each seed gives a different
    // template. kPipSetupSize is a whole template, 2272 bytes by the error texts below.
    QRandomGenerator random(seed);
    QByteArray bytes(static_cast<qsizetype>(kPipSetupSize), '\0');
    for (char& b : bytes) {
        b = static_cast<char>(random.bounded(256));
    }
    return bytes;
}

// The x argument shifts the first entry, so slots built with different x have different bytes. The
// second entry's Rec fields and the first's Border are set as well, so scaling has more than
// positions to change.
TPipSetup Layout(int x) {
    TPipSetup setup = InitialPipSetup();
    setup[0] = test::ShownPip(x, 0, 960, 540, 2);
    setup[0].Border = 3;
    setup[1] = test::ShownPip(960, 540, 960, 540, 3);
    setup[1].RecLeft = 10;
    setup[1].RecTop = 20;
    setup[1].RecRight = 1910;
    setup[1].RecBottom = 1070;
    return setup;
}

// Names and bytes of every file in a folder.
std::map<QString, QByteArray> Files(const QString& folder) {
    // A std::map keeps names sorted, so two folders compare equal whatever order the directory
    // lists them in. Hidden files are listed too, so a leftover dot-file would show.
    std::map<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        files[name] = ReadAll(dir.filePath(name));
    }
    return files;
}

// from holds the source templates and the converted targets; to receives set files and imports.
// QTemporaryDir removes both when the fixture ends.
class TemplateSetTest : public ::testing::Test {
protected:
    // With no folder given, the path lies in from.
    QString Path(int slot, int set, VideoSize size, const QString& folder = {}) const {
        return QDir(folder.isEmpty() ? from.path() : folder)
            .filePath(TemplateFileName(slot, set, size));
    }

    QTemporaryDir from;
    QTemporaryDir to;
};

} // namespace

TEST_F(TemplateSetTest, ConvertingASetPlansEachSlotFoundAndRefusesExistingTargetsUnlessListed) {
    for (int slot : {1, 3}) {
        // Slots 1 and 3 of set 2 exist at full HD, and slot 3's HD target exists already.
        SaveTemplatePath(Path(slot, 2, kFullHd), Layout(100 * slot));
    }
    SaveTemplatePath(Path(2, 1, kFullHd), Layout(7)); // another set: not converted
    const QByteArray old = test::Bytes(Layout(5));
    WriteAll(Path(3, 2, kHd), old);

    const TemplatePlan plan = PlanScaleSet(from.path(), 2, kFullHd, kHd);
    ASSERT_TRUE(plan.Ok()) << plan.error.toStdString();
    ASSERT_EQ(plan.files.size(), 2u);
    for (const PlannedTemplate& f : plan.files) {
        TPipSetup expected = Layout(100 * f.slot);
        // Each planned file holds exactly what ScaleLayout makes of its source, and only slot 3's
        // target is marked as existing.
        ScaleLayout(expected, kFullHd, kHd);
        EXPECT_EQ(f.path, Path(f.slot, 2, kHd));
        EXPECT_EQ(f.video, kHd);
        EXPECT_EQ(f.exists, f.slot == 3);
        EXPECT_EQ(f.bytes, test::Bytes(expected)) << f.slot;
    }
    EXPECT_EQ(plan.ExistingPaths(), QStringList{Path(3, 2, kHd)});

    // Refused by name, and nothing written: not even the slot whose target was free.
    const PlanWriteResult refused = WriteTemplatePlan(plan, ExistingTargets::Refuse);
    // Refuse stops at the existing target and writes nothing, so the set is converted whole or not
    // at all.
    EXPECT_EQ(refused.refused, Path(3, 2, kHd));
    EXPECT_TRUE(refused.written.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Path(1, 2, kHd)));
    EXPECT_EQ(ReadAll(Path(3, 2, kHd)), old);

    // A target that appeared after the plan was made was not listed: refused even so.
    WriteAll(Path(1, 2, kHd), old);
    EXPECT_EQ(WriteTemplatePlan(plan, ExistingTargets::ReplaceListed).refused, Path(1, 2, kHd));
    EXPECT_EQ(ReadAll(Path(3, 2, kHd)), old);
    ASSERT_TRUE(QFile::remove(Path(1, 2, kHd)));

    // With the stray file gone, both targets are written in slot order, and slot 3's old file is
    // replaced.
    const PlanWriteResult done = WriteTemplatePlan(plan, ExistingTargets::ReplaceListed);
    ASSERT_TRUE(done.Done()) << done.error.toStdString();
    EXPECT_EQ(done.written, (QStringList{Path(1, 2, kHd), Path(3, 2, kHd)}));
    for (const PlannedTemplate& f : plan.files) {
        EXPECT_EQ(ReadAll(f.path), f.bytes) << f.slot;
    }
}

// Each case fails at planning: same size (nothing to convert), a set with no files, and a file of
// 100 bytes. The error is one line, no file is planned, and writing the failed plan does not
// report done.
TEST_F(TemplateSetTest, ConvertingRefusesWhatItCannotDoWholeAndPlansNothing) {
    SaveTemplatePath(Path(1, 1, kFullHd), Layout(0));
    WriteAll(Path(4, 3, kFullHd), QByteArray(100, '\0'));
    struct Case {
        int set;
        VideoSize from;
        VideoSize to;
        const char* expected;
    } const cases[] = {
        {1, kFullHd, kFullHd, "nothing to convert"},
        {2, kFullHd, kHd, "no template of set 2 at 1920x1080"},
        {3, kFullHd, kHd, "is not a whole template (100 bytes, not 2272)"},
    };
    for (const Case& c : cases) {
        const TemplatePlan plan = PlanScaleSet(from.path(), c.set, c.from, c.to);
        EXPECT_TRUE(plan.error.contains(QLatin1String(c.expected))) << plan.error.toStdString();
        EXPECT_TRUE(plan.files.empty());
        EXPECT_FALSE(plan.error.contains(u'\n'));
        EXPECT_FALSE(WriteTemplatePlan(plan, ExistingTargets::ReplaceListed).Done());
    }
    // Converted files would land in this same folder, so a count of two, the files written at the
    // start, shows none was written.
    EXPECT_EQ(Files(from.path()).size(), 2u);
}

TEST_F(TemplateSetTest, ExportThenImportIntoAnEmptyFolderGivesTheSameFilesByteForByte) {
    // Set 2 at three sizes, among files that are not set 2's templates.
    const struct {
        int slot;
        VideoSize size;
    } mine[] = {{1, kFullHd}, {2, kFullHd}, {6, kFullHd}, {3, kHd}, {1, kPal}};
    quint32 seed = 1;
    for (const auto& m : mine) {
        WriteAll(Path(m.slot, 2, m.size), Noisy(seed++));
    }
    WriteAll(Path(1, 1, kFullHd), Noisy(90));                                      // set 1
    WriteAll(Path(1, 3, kFullHd), Noisy(91));                                      // set 3
    WriteAll(from.filePath(QStringLiteral("PIPTemplate_01920x1080 _1B.DAT")), {}); // not a name
    WriteAll(Path(1, 2, kFullHd) + QStringLiteral(".a1B2c3"), {}); // a cut-short save's leftover

    // The files of sets 1 and 3, the malformed name and the leftover are all left out, as the
    // count of five shows.
    const TemplateSet collected = CollectTemplateSet(from.path(), 2);
    ASSERT_TRUE(collected.error.isEmpty()) << collected.error.toStdString();
    ASSERT_EQ(collected.templates.size(), std::size(mine));
    const QString setFile = to.filePath(QStringLiteral("set.json"));
    // An empty text means the set file was saved.
    ASSERT_EQ(SaveTemplateSetFile(setFile, collected), QString());

    // What a person reads: the format, the version, and each template's layout as the tool prints
    // it, in order of size and slot.
    const QJsonObject root = QJsonDocument::fromJson(ReadAll(setFile)).object();
    EXPECT_EQ(root.value(QStringLiteral("format")).toString(),
              QStringLiteral("quorvel-template-set"));
    EXPECT_EQ(root.value(QStringLiteral("version")).toInt(), 1);
    EXPECT_EQ(root.value(QStringLiteral("set")).toInt(), 2);
    const QJsonArray templates = root.value(QStringLiteral("templates")).toArray();
    ASSERT_EQ(templates.size(), 5);
    const QJsonObject first = templates.at(0).toObject();
    EXPECT_EQ(first.value(QStringLiteral("file")).toString(), TemplateFileName(1, 2, kPal));
    // The layout shown for a template is LayoutToJson of its loaded bytes, even for random ones,
    // since the size is whole.
    TPipSetup pal = InitialPipSetup();
    ASSERT_TRUE(LoadTemplatePath(Path(1, 2, kPal), pal));
    EXPECT_EQ(first.value(QStringLiteral("layout")).toObject(),
              QJsonDocument::fromJson(LayoutToJson(pal)).object());

    // Imported as set 4 into an empty folder: the same bytes under set 4's names, nothing else.
    const QString into = to.filePath(QStringLiteral("Strevia"));
    ASSERT_TRUE(QDir().mkpath(into));
    const TemplatePlan plan = PlanImportTemplateSet(setFile, into, 4);
    ASSERT_TRUE(plan.Ok()) << plan.error.toStdString();
    EXPECT_TRUE(plan.ExistingPaths().isEmpty());
    ASSERT_TRUE(WriteTemplatePlan(plan, ExistingTargets::Refuse).Done());
    std::map<QString, QByteArray> expected;
    for (const auto& m : mine) {
        expected[TemplateFileName(m.slot, 4, m.size)] = ReadAll(Path(m.slot, 2, m.size));
    }
    EXPECT_EQ(Files(into), expected);

    // Again: every target exists now, and the plan says so.
    EXPECT_EQ(PlanImportTemplateSet(setFile, into, 4).ExistingPaths().size(), std::size(mine));
}

// The good file holds templates[0] = slot 2 at 1280x720 and templates[1] = slot 1 at 1920x1080,
// smaller size first. The last case's expected text depends on that order.
TEST_F(TemplateSetTest, AMalformedOrNewerSetFileIsRefusedInOneLineAndNothingIsWritten) {
    SaveTemplatePath(Path(1, 2, kFullHd), Layout(0));
    SaveTemplatePath(Path(2, 2, kHd), Layout(64));
    const QJsonObject good =
        QJsonDocument::fromJson(TemplateSetToJson(CollectTemplateSet(from.path(), 2))).object();
    using Edit = std::function<void(QJsonObject&)>;
    // QJson values are copies, so an edit inside templates[index] must read the array and the
    // object, change them and insert each back, or root would keep the old value.
    auto inTemplate = [](int index, const Edit& edit) {
        return [index, edit](QJsonObject& root) {
            QJsonArray list = root.value(QStringLiteral("templates")).toArray();
            QJsonObject t = list.at(index).toObject();
            edit(t);
            list.replace(index, t);
            root.insert(QStringLiteral("templates"), list);
        };
    };
    // This inserts the key, replacing any value already there.
    auto set = [](const char* key, const QJsonValue& value) {
        return [key, value](QJsonObject& o) { o.insert(QLatin1String(key), value); };
    };
    // One byte fewer than a template, encoded as valid base64, so only the length check can reject
    // it.
    const QByteArray shortBytes = QByteArray(2271, 'x').toBase64();
    struct Case {
        const char* what;
        QByteArray text; // used when not empty; otherwise the good file with `edit`
        Edit edit;
        const char* expected;
    } const cases[] = {
        {"not JSON", "{\"format\": ", {}, "malformed JSON"},
        {"a JSON array", "[1, 2]", {}, "not a template set"},
        {"another format",
         {},
         set("format", QStringLiteral("quorvel-layout")),
         "not a template set"},
        {"a newer version", {}, set("version", 2), "version 2, made by a newer Quorvel"},
        {"a version that is no number", {}, set("version", QStringLiteral("1")), "\"version\""},
        {"set 0", {}, set("set", 0), "\"set\" must be a whole number from 1 to 26"},
        {"no templates", {}, set("templates", QJsonArray()), "at least one template"},
        {"slot 7", {}, inTemplate(1, set("slot", 7)), "templates[1]: \"slot\""},
        {"a size of 0", {}, inTemplate(0, set("width", 0)), "templates[0]: \"width\""},
        {"bytes that are no base64",
         {},
         inTemplate(0, set("bytes", QStringLiteral("@@@@"))),
         "base64"},
        {"bytes one short",
         {},
         inTemplate(0, set("bytes", QString::fromLatin1(shortBytes))),
         "holds 2271 bytes; a template has 2272"},
        {"a file name of another slot",
         {},
         inTemplate(0, set("file", TemplateFileName(3, 2, kFullHd))),
         "\"file\" must be"},
        {"a layout edited by hand",
         {},
         inTemplate(1,
                    [](QJsonObject& t) {
                        QJsonObject layout = t.value(QStringLiteral("layout")).toObject();
                        QJsonArray entries = layout.value(QStringLiteral("entries")).toArray();
                        QJsonObject e = entries.at(0).toObject();
                        // Only the layout changes; the bytes still hold the old PosX, so the two
                        // disagree.
                        e.insert(QStringLiteral("PosX"), 5);
                        entries.replace(0, e);
                        layout.insert(QStringLiteral("entries"), entries);
                        t.insert(QStringLiteral("layout"), layout);
                    }),
         "\"layout\" does not agree with \"bytes\""},
        {"the same slot twice",
         {},
         [](QJsonObject& root) {
             QJsonArray list = root.value(QStringLiteral("templates")).toArray();
             // This repeats templates[0] as templates[2], giving a second slot 2 at 1280x720.
             list.append(list.at(0));
             root.insert(QStringLiteral("templates"), list);
         },
         "templates[2]: slot 2 at 1280x720 is there twice"},
    };
    const QString setFile = to.filePath(QStringLiteral("set.json"));
    const QString into = to.filePath(QStringLiteral("Strevia"));
    ASSERT_TRUE(QDir().mkpath(into));
    // Every case is imported as set 1 into the same empty folder, which must still be empty
    // afterwards.
    for (const Case& c : cases) {
        QByteArray text = c.text;
        if (text.isEmpty()) {
            // Each case starts from a fresh copy of good, so edits do not accumulate from one case
            // to the next.
            QJsonObject root = good;
            c.edit(root);
            text = QJsonDocument(root).toJson();
        }
        WriteAll(setFile, text);
        const TemplatePlan plan = PlanImportTemplateSet(setFile, into, 1);
        EXPECT_TRUE(plan.error.contains(QLatin1String(c.expected)))
            << c.what << ": " << plan.error.toStdString();
        EXPECT_FALSE(plan.error.contains(u'\n')) << c.what;
        EXPECT_TRUE(plan.files.empty()) << c.what;
        EXPECT_FALSE(WriteTemplatePlan(plan, ExistingTargets::ReplaceListed).Done()) << c.what;
        EXPECT_TRUE(Files(into).empty()) << c.what;
    }

    // The good file, written back through the same JSON library, imports; so does one whose
    // picture file names read otherwise (decoded in another code page): the bytes hold them.
    WriteAll(setFile, QJsonDocument(good).toJson());
    // This shows the cases above failed because of their edits and not because of the round trip
    // through QJsonDocument.
    EXPECT_TRUE(PlanImportTemplateSet(setFile, into, 1).Ok());
    // Unlike the PosX edit above, a changed BackFile in the layout does not make the import
    // refuse.
    QJsonObject otherCodePage = good;
    inTemplate(0, [](QJsonObject& t) {
        QJsonObject layout = t.value(QStringLiteral("layout")).toObject();
        QJsonArray entries = layout.value(QStringLiteral("entries")).toArray();
        QJsonObject e = entries.at(0).toObject();
        e.insert(QStringLiteral("BackFile"), QStringLiteral("fundo\u0439.png"));
        entries.replace(0, e);
        layout.insert(QStringLiteral("entries"), entries);
        t.insert(QStringLiteral("layout"), layout);
    })(otherCodePage);
    WriteAll(setFile, QJsonDocument(otherCodePage).toJson());
    const TemplatePlan plan = PlanImportTemplateSet(setFile, into, 1);
    ASSERT_TRUE(plan.Ok()) << plan.error.toStdString();
    // files.front() is templates[0], slot 2 at HD, and its bytes come from "bytes", not from the
    // edited layout.
    EXPECT_EQ(plan.files.front().bytes, ReadAll(Path(2, 2, kHd)));
}

// The separator may be x or X. Zero, negative, blank-padded, suffixed and seven-digit values give
// no size, as does a missing part.
TEST(TemplateSetSizes, ParseVideoSizeTakesWxHWithPositiveNumbersOnly) {
    EXPECT_EQ(ParseVideoSize(QStringLiteral("1280x720")), (VideoSize{1280, 720}));
    EXPECT_EQ(ParseVideoSize(QStringLiteral("720X576")), (VideoSize{720, 576}));
    for (const char* bad : {"", "1280", "1280x", "0x720", "1280x0", "-1280x720", "1280 x 720",
                            "1280x720p", "1234567x720"}) {
        EXPECT_FALSE(ParseVideoSize(QString::fromLatin1(bad)).has_value()) << bad;
    }
}

// quorvel-tool end to end: what scripts see on stdout, stderr, in exit codes and in files.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cstring>

#include "core/presets.h"
#include "core/scale_layout.h"
#include "storage/layout_json.h"
#include "storage/template_file.h"
#include "support/files.h"
#include "support/pip_fixtures.h"
#include "support/temp_home.h"

using namespace quorvel;

namespace {

// Holds what a script would see of one run: the exit code and both output streams in full.
struct ToolRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the built quorvel-tool with args and feeds input on standard input, closing it so that a
// tool reading stdin sees its end. Then waits up to 60 seconds and collects the exit code and both
// streams.
ToolRun Tool(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    // QUORVEL_BINARY_DIR must expand to a string literal, since it is joined to the tool's path by
    // literal concatenation.
    p.start(QStringLiteral(QUORVEL_BINARY_DIR "/tools/quorvel-tool"), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Returns the "entries" array of a JSON object; malformed or non-object output yields an empty
// array, so the size checks fail.
QJsonArray Entries(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object().value(QStringLiteral("entries")).toArray();
}

// Each test gets its own TempHome. home is declared before file so that the temporary folder
// exists when file's path is built from it. t.DAT is not created until a test writes it.
class QuorvelTool : public ::testing::Test {
protected:
    test::TempHome home;
    QString file = home.Path() + QStringLiteral("/t.DAT");
};

} // namespace

// Inputs are given in PIP order, so the first entry takes the first listed input, 4.
TEST_F(QuorvelTool, PresetPrintsTheLayoutTheButtonGives) {
    const ToolRun r =
        Tool({QStringLiteral("preset"), QStringLiteral("Distribuída 1-2"), QStringLiteral("--size"),
              QStringLiteral("1920x1080"), QStringLiteral("--inputs"), QStringLiteral("4,3,2,1")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonArray entries = Entries(r.out);
    ASSERT_EQ(entries.size(), 4);
    const QJsonObject first = entries[0].toObject();
    EXPECT_EQ(first.value(QStringLiteral("InputIndex")).toInt(), 4);
    EXPECT_EQ(first.value(QStringLiteral("RecLeft")).toInt(), 480);
    EXPECT_EQ(first.value(QStringLiteral("Width")).toInt(), 960);
    EXPECT_EQ(first.value(QStringLiteral("Visible")).toBool(), true);
    EXPECT_EQ(first.value(QStringLiteral("ProfileIndex")).toInt(), 5);
    EXPECT_EQ(entries[3].toObject().value(QStringLiteral("Visible")).toBool(), false);

    // The tool and the library agree on every field of every preset.
    for (const PresetInfo& p : PresetCatalogue()) {
        // No --inputs is passed here, so matching the library run with inputs 1 to 4 also checks
        // the tool's default inputs.
        const ToolRun byName = Tool({QStringLiteral("preset"), QLatin1String(p.buttonName),
                                     QStringLiteral("--size"), QStringLiteral("1366x768")});
        TPipSetup expected = InitialPipSetup();
        ApplyLayoutButton(p, {1, 2, 3, 4}, {1366, 768}, expected);
        // Whole stdout is compared with LayoutToJson's bytes, so formatting and line endings must
        // match too, not just the values.
        EXPECT_EQ(byName.out, LayoutToJson(expected)) << p.buttonName;
    }
}

// Only two entries are given. The second sets just PosX, so its other fields, and all of entries
// three and four, keep their initial values.
TEST_F(QuorvelTool, TemplateWriteShowAndAdjustRoundTrip) {
    const QByteArray layout = R"({"entries": [
        {"InputIndex": 2, "PosX": 96, "PosY": 90, "Width": 640, "Height": 360, "RecTop": 0,
         "RecLeft": 0, "RecBottom": 1080, "RecRight": 1920, "Visible": true, "Border": 6,
         "BorderColor": 255, "BackFile": "C:\\media\\fundo.png"},
        {"PosX": 5}]})";
    ToolRun r = Tool({QStringLiteral("template"), QStringLiteral("write"), file}, layout);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The template file has 2272 bytes even though the JSON gave only two entries.
    EXPECT_EQ(QFile(file).size(), 2272);

    // Each adjust run reads the file, changes PIP 1 and writes it back, so the three runs below
    // accumulate.
    r = Tool({QStringLiteral("adjust"), file, QStringLiteral("--pip"), QStringLiteral("1"),
              QStringLiteral("--size"), QStringLiteral("1920x1080"), QStringLiteral("--op"),
              QStringLiteral("zoom-in"), QStringLiteral("--mode"), QStringLiteral("interno")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Three steps of 5 to the right move PosX from 96 to 111.
    r = Tool({QStringLiteral("adjust"), file, QStringLiteral("--pip"), QStringLiteral("1"),
              QStringLiteral("--size"), QStringLiteral("1920x1080"), QStringLiteral("--op"),
              QStringLiteral("right"), QStringLiteral("--repeat"), QStringLiteral("3"),
              QStringLiteral("--step"), QStringLiteral("5")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // border-to-all copies PIP 1's Border 6 and BorderColor 255 to the other entries, which the
    // second entry's checks below confirm.
    r = Tool({QStringLiteral("adjust"), file, QStringLiteral("--pip"), QStringLiteral("1"),
              QStringLiteral("--size"), QStringLiteral("1920x1080"), QStringLiteral("--op"),
              QStringLiteral("border-to-all")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    r = Tool({QStringLiteral("template"), QStringLiteral("show"), file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonArray entries = Entries(r.out);
    const QJsonObject first = entries[0].toObject();
    EXPECT_EQ(first.value(QStringLiteral("RecLeft")).toInt(), 18);
    EXPECT_EQ(first.value(QStringLiteral("RecBottom")).toInt(), 1070);
    EXPECT_EQ(first.value(QStringLiteral("PosX")).toInt(), 111);
    // The backslashes of BackFile survive write, adjust and show unchanged.
    EXPECT_EQ(first.value(QStringLiteral("BackFile")).toString(),
              QStringLiteral("C:\\media\\fundo.png"));
    const QJsonObject second = entries[1].toObject();
    EXPECT_EQ(second.value(QStringLiteral("PosX")).toInt(), 5);
    EXPECT_EQ(second.value(QStringLiteral("RecBottom")).toInt(),
              kUnsetMarker); // missing keys: initial
    EXPECT_EQ(second.value(QStringLiteral("Border")).toInt(), 6);
    EXPECT_EQ(second.value(QStringLiteral("BorderColor")).toInt(), 255);

    // Written again from its own output, the file is byte-identical.
    const QByteArray before = [&] {
        // Reads the file as the three adjust runs left it, before the copy is written.
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const QString copy = home.Path() + QStringLiteral("/copy.DAT");
    // show's stdout fed straight back to write must rebuild the same bytes, so nothing stored is
    // lost between the two commands.
    ASSERT_EQ(Tool({QStringLiteral("template"), QStringLiteral("write"), copy}, r.out).code, 0);
    QFile c(copy);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    EXPECT_EQ(c.readAll(), before);
}

TEST_F(QuorvelTool, TemplateNameAndHandoff) {
    ToolRun r = Tool({QStringLiteral("template"), QStringLiteral("name"), QStringLiteral("--size"),
                      QStringLiteral("1280x720"), QStringLiteral("--slot"), QStringLiteral("6"),
                      QStringLiteral("--set"), QStringLiteral("2")});
    // The expected name is compared byte for byte, including the space before _6B and the single
    // trailing newline.
    EXPECT_EQ(r.out, QByteArray("PIPTemplate_1280x720 _6B.DAT\n"));

    const QString handoff = home.Path() + QStringLiteral("/Quorvel.dat");
    QFile f(handoff);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each value sits on its own CRLF-ended line: 2, 9, 12 and 25, then eight device flags
    // starting with 1, eight formats starting with 3, the caption and a final 2, which is what the
    // assertions below match.
    f.write("2\r\n9\r\n12\r\n25\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n3\r\n0\r\n0\r\n0\r\n0\r"
            "\n0\r\n0\r\n0\r\n"
            "Estúdio\r\n2\r\n");
    f.close();
    r = Tool({QStringLiteral("handoff"), handoff});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o.value(QStringLiteral("IndexProgram")).toInt(), 2);
    EXPECT_EQ(o.value(QStringLiteral("ButtonIndex")).toInt(), 6);  // clamped from 9
    EXPECT_EQ(o.value(QStringLiteral("QuantPreview")).toInt(), 8); // clamped from 12
    EXPECT_EQ(o.value(QStringLiteral("VideoFormat")).toInt(), 25);
    EXPECT_EQ(o.value(QStringLiteral("InputIsDevice")).toArray()[0].toBool(), true);
    EXPECT_EQ(o.value(QStringLiteral("InputFormat")).toArray()[0].toInt(), 3);
    EXPECT_EQ(o.value(QStringLiteral("DefIndex")).toInt(), 2);
    // Without a byte-order mark the file is read in the ANSI code page, so UTF-8 bytes show as
    // such.
    EXPECT_TRUE(
        o.value(QStringLiteral("Caption")).toString().startsWith(QStringLiteral("Quorvel - Est")));
}

// Every case must exit non-zero with exactly one stderr line naming the problem, and neither file
// nor missing may exist afterwards, so a failed command leaves no partial template.
TEST_F(QuorvelTool, BadInputSaysWhatIsWrongAndWritesNothing) {
    struct Case {
        QStringList args;
        QByteArray input;
        const char* mentions;
    };
    // missing is never created, so show and adjust on it must fail and must not create it either.
    const QString missing = home.Path() + QStringLiteral("/missing.DAT");
    // The bad --size row uses a valid preset name, so the size error must be reported on its own;
    // five entries exceed the four a template holds.
    const Case cases[] = {
        {{QStringLiteral("preset"), QStringLiteral("Vertical 9"), QStringLiteral("--size"),
          QStringLiteral("1920x1080")},
         {},
         "unknown preset"},
        {{QStringLiteral("preset"), QStringLiteral("Button1"), QStringLiteral("--size"),
          QStringLiteral("1920by1080")},
         {},
         "--size"},
        {{QStringLiteral("template"), QStringLiteral("show"), missing}, {}, "no template file"},
        {{QStringLiteral("template"), QStringLiteral("write"), file},
         "{\"entries\": [",
         "malformed JSON"},
        {{QStringLiteral("template"), QStringLiteral("write"), file},
         R"({"entries": [{"PosX": "ten"}]})",
         "PosX"},
        {{QStringLiteral("template"), QStringLiteral("write"), file},
         R"({"entries": [{"Posx": 1}]})",
         "unknown key"},
        {{QStringLiteral("template"), QStringLiteral("write"), file},
         R"({"entries": [{},{},{},{},{}]})",
         "four"},
        {{QStringLiteral("adjust"), missing, QStringLiteral("--pip"), QStringLiteral("1"),
          QStringLiteral("--size"), QStringLiteral("1920x1080"), QStringLiteral("--op"),
          QStringLiteral("up")},
         {},
         "no template file"},
        {{QStringLiteral("adjust"), file, QStringLiteral("--pip"), QStringLiteral("1"),
          QStringLiteral("--size"), QStringLiteral("1920x1080"), QStringLiteral("--op"),
          QStringLiteral("spin")},
         {},
         "unknown operation"},
        {{QStringLiteral("frobnicate")}, {}, "unknown command"},
    };
    for (const Case& c : cases) {
        const ToolRun r = Tool(c.args, c.input);
        EXPECT_NE(r.code, 0) << c.mentions;
        EXPECT_TRUE(r.err.contains(c.mentions)) << r.err.toStdString();
        // Counting newlines checks that the message is a single line that a script can read as one
        // message.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(file)) << c.mentions;
        EXPECT_FALSE(QFile::exists(missing)) << c.mentions;
    }
}

// Saves a Button4 layout at 1920x1080 as set 2, slots 1 and 3, plus an existing 1280x720 slot 3.
// Then checks scale on one file and scale-set on the folder.
TEST_F(QuorvelTool, ScaleConvertsOneTemplateOrAWholeSetAndOverwritesOnlyWhenAsked) {
    const QString folder = home.Path() + QStringLiteral("/set");
    ASSERT_TRUE(QDir().mkpath(folder));
    const VideoSize from{1920, 1080};
    const VideoSize to{1280, 720};
    TPipSetup layout = InitialPipSetup();
    ApplyLayoutButton(*FindPreset(QStringLiteral("Button4")), {1, 2, 3, 4}, from, layout);
    layout[0].Border = 6;
    layout[2].Padding[2] = 0x77; // a byte no reader looks at
    // Full path of a set 2 template in the folder, named by TemplateFileName from its slot and
    // size.
    auto path = [&](int slot, VideoSize size) {
        return folder + u'/' + TemplateFileName(slot, 2, size);
    };
    SaveTemplatePath(path(1, from), layout);
    SaveTemplatePath(path(3, from), layout);
    SaveTemplatePath(path(3, to), InitialPipSetup()); // already converted once
    TPipSetup expected = layout;
    // The expected result is the library's own ScaleLayout, so the tool must match it field for
    // field.
    ScaleLayout(expected, from, to);

    // One file.
    const ToolRun one =
        Tool({QStringLiteral("template"), QStringLiteral("scale"), path(1, from),
              QStringLiteral("--from"), QStringLiteral("1920x1080"), QStringLiteral("--to"),
              QStringLiteral("1280x720"), QStringLiteral("--out"), file});
    ASSERT_EQ(one.code, 0) << one.err.toStdString();
    TPipSetup read = InitialPipSetup();
    ASSERT_TRUE(LoadTemplatePath(file, read));
    // Comparing encoded records checks every field at once.
    EXPECT_EQ(test::Bytes(read), test::Bytes(expected));

    // The set: an existing target is refused by name and nothing is written.
    const QStringList set = {QStringLiteral("template"), QStringLiteral("scale-set"),
                             QStringLiteral("--folder"), folder,
                             QStringLiteral("--set"),    QStringLiteral("2"),
                             QStringLiteral("--from"),   QStringLiteral("1920x1080"),
                             QStringLiteral("--to"),     QStringLiteral("1280x720")};
    // Slot 3's 1280x720 target already exists, so without --overwrite the run is refused with code
    // 2, and slot 1's free target is not written either.
    const ToolRun refused = Tool(set);
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains(TemplateFileName(3, 2, to).toUtf8())) << refused.err.data();
    EXPECT_EQ(refused.err.count('\n'), 1);
    EXPECT_FALSE(QFile::exists(path(1, to)));

    // With --overwrite both targets are written and printed as full paths, slot 1 before slot 3,
    // replacing slot 3's earlier InitialPipSetup file.
    const ToolRun done = Tool(set + QStringList{QStringLiteral("--overwrite")});
    ASSERT_EQ(done.code, 0) << done.err.toStdString();
    EXPECT_EQ(done.out, (path(1, to) + u'\n' + path(3, to) + u'\n').toUtf8());
    for (int slot : {1, 3}) {
        ASSERT_TRUE(LoadTemplatePath(path(slot, to), read));
        EXPECT_EQ(test::Bytes(read), test::Bytes(expected)) << slot;
    }
    EXPECT_FALSE(QFile::exists(path(2, to))); // no source, no target

    // A file that is not a whole template, and the same size twice.
    QFile shortFile(path(4, from));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(QByteArray(100, '\0'));
    shortFile.close();
    const ToolRun partial = Tool(set + QStringList{QStringLiteral("--overwrite")});
    EXPECT_EQ(partial.code, 2);
    EXPECT_TRUE(partial.err.contains("not a whole template")) << partial.err.data();
    // Equal --from and --to sizes are also refused with code 2.
    const ToolRun same =
        Tool({QStringLiteral("template"), QStringLiteral("scale"), path(1, from),
              QStringLiteral("--from"), QStringLiteral("1920x1080"), QStringLiteral("--to"),
              QStringLiteral("1920x1080"), QStringLiteral("--out"), file});
    EXPECT_EQ(same.code, 2);
}

// Set 3 holds slot 2 at 1920x1080 and slot 5 at 1280x720. Export writes both into one JSON set
// file, and import writes them under another set's names.
TEST_F(QuorvelTool, SetExportAndImportCarryASetWholeAndRefuseWhatTheyCannotDoWhole) {
    const QString folder = home.Path() + QStringLiteral("/from");
    const QString into = home.Path() + QStringLiteral("/into");
    const QString setFile = home.Path() + QStringLiteral("/set.json");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(into));
    TPipSetup layout = InitialPipSetup();
    ApplyLayoutButton(*FindPreset(QStringLiteral("Button4")), {1, 2, 3, 4}, {1920, 1080}, layout);
    layout[1].Padding[0] = 0x5A; // a byte no reader looks at
    const VideoSize hd{1280, 720};
    const VideoSize fullHd{1920, 1080};
    SaveTemplatePath(folder + u'/' + TemplateFileName(2, 3, fullHd), layout);
    SaveTemplatePath(folder + u'/' + TemplateFileName(5, 3, hd), InitialPipSetup());
    // Builds the --folder and --set options shared by the export and import runs.
    auto opts = [](const QString& dir, const char* set) {
        return QStringList{QStringLiteral("--folder"), dir, QStringLiteral("--set"),
                           QString::fromLatin1(set)};
    };

    // Export prints the templates it put into the file, by size and slot.
    const ToolRun exported =
        Tool(QStringList{QStringLiteral("set"), QStringLiteral("export")} + opts(folder, "3") +
             QStringList{QStringLiteral("--out"), setFile});
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    // Export prints bare file names, while import below prints full target paths.
    EXPECT_EQ(
        exported.out,
        (TemplateFileName(5, 3, hd) + u'\n' + TemplateFileName(2, 3, fullHd) + u'\n').toUtf8());

    // Import as set 1, whatever set the file says: the same bytes under set 1's names.
    const QString target = into + u'/' + TemplateFileName(2, 1, fullHd);
    // The file was exported from set 3 and is imported as set 1, so the target names change to set
    // 1's while the bytes stay those of layout.
    const QStringList import =
        QStringList{QStringLiteral("set"), QStringLiteral("import"), setFile} + opts(into, "1");
    const ToolRun imported = Tool(import);
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out,
              (into + u'/' + TemplateFileName(5, 1, hd) + u'\n' + target + u'\n').toUtf8());
    // The imported file holds exactly the bytes the library encodes for layout.
    EXPECT_EQ(test::ReadAll(target), test::Bytes(layout));

    // Again: the targets exist. Refused in one line naming one, nothing written; then replaced.
    test::WriteAll(target, QByteArray(kPipSetupSize, '\1'));
    // Both targets now exist. The refusal names slot 5's 1280x720 file, the first one import
    // printed, and leaves the file of 1s at target untouched.
    const ToolRun refused = Tool(import);
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains(TemplateFileName(5, 1, hd).toUtf8())) << refused.err.data();
    EXPECT_EQ(refused.err.count('\n'), 1);
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_EQ(test::ReadAll(target), QByteArray(kPipSetupSize, '\1'));
    // --overwrite replaces the file of 1s with the set's bytes again.
    const ToolRun replaced = Tool(import + QStringList{QStringLiteral("--overwrite")});
    EXPECT_EQ(replaced.code, 0) << replaced.err.toStdString();
    EXPECT_EQ(test::ReadAll(target), test::Bytes(layout));

    // What cannot be done whole: one line on stderr, the exit code, nothing written.
    QByteArray newer = test::ReadAll(setFile);
    // Only the version number changes, so import must refuse a set file of a higher version even
    // though the rest of it is valid.
    newer.replace("\"version\": 1", "\"version\": 7");
    const QString newerFile = home.Path() + QStringLiteral("/newer.json");
    test::WriteAll(newerFile, newer);
    // Every case writes into or imports to this empty folder, so it must still be empty after
    // each. Exit code 2 marks refused input, and 3 a failure to write.
    const QString empty = home.Path() + QStringLiteral("/empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    struct Case {
        QStringList args;
        int code;
        const char* mentions;
    } const cases[] = {
        {QStringList{QStringLiteral("set"), QStringLiteral("import"), newerFile} + opts(empty, "1"),
         2, "made by a newer Quorvel"},
        {QStringList{QStringLiteral("set"), QStringLiteral("import"), home.Path()} +
             opts(empty, "1"),
         2, "no set file"},
        {QStringList{QStringLiteral("set"), QStringLiteral("import"), setFile} + opts(empty, "27"),
         2, "--set must be a number from 1 to 26"},
        {QStringList{QStringLiteral("set"), QStringLiteral("export")} + opts(empty, "1") +
             QStringList{QStringLiteral("--out"), empty + QStringLiteral("/x.json")},
         2, "no template of set 1"},
        {QStringList{QStringLiteral("set"), QStringLiteral("export")} + opts(folder, "3") +
             QStringList{QStringLiteral("--out"), empty + QStringLiteral("/no/such/x.json")},
         3, "cannot write"},
        {QStringList{QStringLiteral("set"), QStringLiteral("import"), setFile} +
             opts(empty + QStringLiteral("/no/such"), "1"),
         3, "Could not save the template"},
        {QStringList{QStringLiteral("set"), QStringLiteral("copy")}, 2, "export or import"},
    };
    for (const Case& c : cases) {
        const ToolRun r = Tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.mentions;
        EXPECT_TRUE(r.err.contains(c.mentions)) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(QDir(empty).isEmpty()) << c.mentions;
    }
}

// preset, template, set, adjust and handoff: the layout commands.

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>
#include <vector>

#include "commands.h"
#include "core/adjust.h"
#include "core/presets.h"
#include "core/scale_layout.h"
#include "storage/handoff.h"
#include "storage/layout_json.h"
#include "storage/template_file.h"
#include "storage/template_set.h"

namespace quorvel::tool {

namespace {

// Implements the preset, template, set, adjust and handoff subcommands. Each Run function parses
// its own arguments with QCommandLineParser through Parse, then checks them with the Require
// helpers. It then prints JSON or file names to stdout, or writes template files. Failures are
// reported through Fail, which prints one stderr line and yields the exit code, so each step
// returns early on a non-zero code and later steps never run. Reads start from InitialPipSetup
// before loading, and writes go through WriteTemplate or WritePlan, which map write failures to
// kExitWriteFailed. Print sends raw bytes and flushes at once, so stdout text is not held back.
void Print(const QByteArray& text) {
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    std::fflush(stdout);
}

// Parses options; on failure returns the message to print.
QString Parse(QCommandLineParser& parser, const QStringList& args) {
    // Single-dash words such as -size are read as --size rather than as a cluster of one-letter
    // flags.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // QCommandLineParser::parse takes the first list entry as the program name, so a name is put
    // in front; without it the first real argument would be swallowed.
    if (!parser.parse(QStringList{QStringLiteral("quorvel-tool")} + args)) {
        return parser.errorText();
    }
    return {};
}

// Returns nullopt when the text is not a whole int. That includes the empty value of an option
// that was never set, so "" and "3x" both fail, while "-2" yields -2 and is left to the caller's
// range check.
std::optional<int> ParseInt(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Fills video from the WxH option named by option, so --size, --from and --to share one check.
// Video is written only on success. A missing or malformed value prints which option was at fault
// and returns kExitBadInput.
int RequireSize(const QCommandLineParser& parser, VideoSize& video,
                const QString& option = QStringLiteral("size")) {
    if (!parser.isSet(option)) {
        return Fail(QStringLiteral("--%1 WxH is required").arg(option));
    }
    const auto size = ParseSize(parser.value(option));
    if (!size) {
        return Fail(
            QStringLiteral("--%1 must be WxH with positive numbers, e.g. 1920x1080 (got \"%2\")")
                .arg(option, parser.value(option)));
    }
    video = {size->width(), size->height()};
    return kExitOk;
}

// Only TemplateSaveError becomes kExitWriteFailed here; any other exception leaves the function
// and reaches the handler in main.
int WriteTemplate(const QString& path, const TPipSetup& setup) {
    try {
        SaveTemplatePath(path, setup);
    } catch (const TemplateSaveError& e) {
        return Fail(QString::fromStdString(e.what()), kExitWriteFailed);
    }
    return kExitOk;
}

// Checks isFile first, so a missing path or a folder gets its own message before the loader is
// tried.
int ReadTemplate(const QString& path, TPipSetup& setup) {
    if (!QFileInfo(path).isFile()) {
        return Fail(QStringLiteral("no template file at \"%1\"").arg(path));
    }
    if (!LoadTemplatePath(path, setup)) {
        return Fail(QStringLiteral("cannot read the template file \"%1\"").arg(path));
    }
    return kExitOk;
}

// Takes exactly one file name and prints the layout it holds as JSON; the setup starts from
// InitialPipSetup, so fields the loader leaves alone keep their initial values.
int TemplateShow(const QStringList& rest) {
    if (rest.size() != 1) {
        return Fail(QStringLiteral("usage: template show FILE"));
    }
    TPipSetup setup = InitialPipSetup();
    if (const int rc = ReadTemplate(rest.first(), setup); rc != kExitOk) {
        return rc;
    }
    Print(LayoutToJson(setup));
    return kExitOk;
}

// Reads all of stdin as layout JSON, applies it over InitialPipSetup and writes the template. A
// JSON error is reported with a "standard input:" prefix, and no file is written.
int TemplateWrite(const QStringList& rest) {
    if (rest.size() != 1) {
        return Fail(QStringLiteral("usage: template write FILE < layout.json"));
    }
    // An unnamed QFile wraps the process's stdin stream, so readAll reads a pipe or redirect to
    // its end.
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        return Fail(QStringLiteral("cannot read standard input"));
    }
    TPipSetup setup = InitialPipSetup();
    const QString error = LayoutFromJson(in.readAll(), setup);
    if (!error.isEmpty()) {
        return Fail(QStringLiteral("standard input: %1").arg(error));
    }
    return WriteTemplate(rest.first(), setup);
}

// Prints the file name TemplateFileName builds for a slot, set and video size, followed by a
// newline; nothing on disk is read or written.
int TemplateName(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("size"), QString(), QStringLiteral("WxH")},
                       {QStringLiteral("slot"), QString(), QStringLiteral("N")},
                       {QStringLiteral("set"), QString(), QStringLiteral("N")}});
    if (const QString error = Parse(parser, args); !error.isEmpty()) {
        return Fail(error);
    }
    VideoSize video;
    if (const int rc = RequireSize(parser, video); rc != kExitOk) {
        return rc;
    }
    // Both values are parsed before either is checked, and the size was checked first, so a
    // missing --size is reported ahead of a bad --slot or --set.
    const auto slot = ParseInt(parser.value(QStringLiteral("slot")));
    const auto set = ParseInt(parser.value(QStringLiteral("set")));
    // An unset --slot or --set parses to nullopt and fails here along with out-of-range numbers.
    if (!slot || *slot < 1 || *slot > kSlotCount) {
        return Fail(QStringLiteral("--slot must be a number from 1 to 6"));
    }
    if (!set || *set < 1 || *set > 26) {
        return Fail(QStringLiteral("--set must be a number from 1 to 26"));
    }
    Print(TemplateFileName(*slot, *set, video).toUtf8() + '\n');
    return kExitOk;
}

// The two video sizes of a conversion, which must differ.
int RequireFromTo(const QCommandLineParser& parser, VideoSize& from, VideoSize& to) {
    // --from is checked before --to, so when both are wrong only the --from error is printed.
    if (const int rc = RequireSize(parser, from, QStringLiteral("from")); rc != kExitOk) {
        return rc;
    }
    if (const int rc = RequireSize(parser, to, QStringLiteral("to")); rc != kExitOk) {
        return rc;
    }
    // Compares with VideoSize's ==; equal sizes end the command with kExitBadInput before any file
    // is read.
    if (from == to) {
        return Fail(QStringLiteral("--from and --to are the same size: nothing to convert"));
    }
    return kExitOk;
}

// A whole template only: a file of another length is not one the switcher wrote.
int ReadWholeTemplate(const QString& path, TPipSetup& setup) {
    if (!QFileInfo(path).isFile()) {
        return Fail(QStringLiteral("no template file at \"%1\"").arg(path));
    }
    QByteArray bytes;
    // The storage function of the same name needs its namespace here, because this local overload
    // hides it inside the tool namespace; a non-empty return is the message to print.
    if (const QString error = quorvel::ReadWholeTemplate(path, bytes); !error.isEmpty()) {
        return Fail(error);
    }
    // TemplateSetup builds the layout from the raw bytes just read and replaces whatever setup the
    // caller passed in.
    setup = TemplateSetup(bytes);
    return kExitOk;
}

// Converts one template file from --from to --to and writes the result to --out. All options are
// checked and the file is read before ScaleLayout runs, so a bad argument never creates the output
// file.
int TemplateScale(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("from"), QString(), QStringLiteral("WxH")},
                       {QStringLiteral("to"), QString(), QStringLiteral("WxH")},
                       {QStringLiteral("out"), QString(), QStringLiteral("FILE")}});
    parser.addPositionalArgument(QStringLiteral("file"), QString());
    if (const QString error = Parse(parser, args); !error.isEmpty()) {
        return Fail(error);
    }
    // Exactly one positional file and an --out option are required; the sizes are checked
    // afterwards by RequireFromTo.
    if (parser.positionalArguments().size() != 1 || !parser.isSet(QStringLiteral("out"))) {
        return Fail(QStringLiteral("usage: template scale FILE --from WxH --to WxH --out FILE"));
    }
    VideoSize from;
    VideoSize to;
    if (const int rc = RequireFromTo(parser, from, to); rc != kExitOk) {
        return rc;
    }
    TPipSetup setup = InitialPipSetup();
    if (const int rc = ReadWholeTemplate(parser.positionalArguments().first(), setup);
        rc != kExitOk) {
        return rc;
    }
    ScaleLayout(setup, from, to);
    return WriteTemplate(parser.value(QStringLiteral("out")), setup);
}

// Writes a plan of template files and prints each path written. Without `overwrite` a target that
// exists is refused by name and nothing is written.
int WritePlan(const TemplatePlan& plan, bool overwrite) {
    // A plan that failed while being built carries its own error, and nothing is written.
    if (!plan.Ok()) {
        return Fail(plan.error);
    }
    // The overwrite flag chooses between ReplaceListed and Refuse for targets already on disk.
    const PlanWriteResult result = WriteTemplatePlan(
        plan, overwrite ? ExistingTargets::ReplaceListed : ExistingTargets::Refuse);
    if (!result.refused.isEmpty()) {
        return Fail(QStringLiteral("\"%1\" exists already; nothing was written (--overwrite "
                                   "replaces it)")
                        .arg(result.refused));
    }
    // Files in result.written are printed before result.error is checked, so a partial write still
    // shows which files reached disk before the exit code becomes kExitWriteFailed.
    for (const QString& path : result.written) {
        Print(path.toUtf8() + '\n');
    }
    if (!result.error.isEmpty()) {
        return Fail(result.error, kExitWriteFailed);
    }
    return kExitOk;
}

// Unlike the other Require helpers, this one returns the set number or nullopt and prints its own
// error. Each caller then returns kExitBadInput, the same code Fail gives by default.
std::optional<int> RequireSet(const QCommandLineParser& parser) {
    const auto set = ParseInt(parser.value(QStringLiteral("set")));
    if (!set || *set < 1 || *set > kMaxTemplateSet) {
        Fail(QStringLiteral("--set must be a number from 1 to %1").arg(kMaxTemplateSet));
        return std::nullopt;
    }
    return set;
}

// Takes options only: any positional argument, or a missing --folder, brings the usage line.
int TemplateScaleSet(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("folder"), QString(), QStringLiteral("DIR")},
                       {QStringLiteral("set"), QString(), QStringLiteral("N")},
                       {QStringLiteral("from"), QString(), QStringLiteral("WxH")},
                       {QStringLiteral("to"), QString(), QStringLiteral("WxH")},
                       {QStringLiteral("overwrite"), QString()}});
    if (const QString error = Parse(parser, args); !error.isEmpty()) {
        return Fail(error);
    }
    if (!parser.isSet(QStringLiteral("folder")) || !parser.positionalArguments().isEmpty()) {
        return Fail(QStringLiteral("usage: template scale-set --folder DIR --set N --from WxH "
                                   "--to WxH [--overwrite]"));
    }
    // The set is checked before the sizes, so a bad --set is reported first.
    const auto set = RequireSet(parser);
    if (!set) {
        return kExitBadInput;
    }
    VideoSize from;
    VideoSize to;
    if (const int rc = RequireFromTo(parser, from, to); rc != kExitOk) {
        return rc;
    }
    // Everything is read and checked before anything is written.
    return WritePlan(PlanScaleSet(parser.value(QStringLiteral("folder")), *set, from, to),
                     parser.isSet(QStringLiteral("overwrite")));
}

// Collects the templates of set N found in the folder and saves them into one set file at --out.
// Only after that save succeeds does it print each collected template's file name, one per line.
int SetExport(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("folder"), QString(), QStringLiteral("DIR")},
                       {QStringLiteral("set"), QString(), QStringLiteral("N")},
                       {QStringLiteral("out"), QString(), QStringLiteral("FILE")}});
    if (const QString error = Parse(parser, args); !error.isEmpty()) {
        return Fail(error);
    }
    if (!parser.isSet(QStringLiteral("folder")) || !parser.isSet(QStringLiteral("out")) ||
        !parser.positionalArguments().isEmpty()) {
        return Fail(QStringLiteral("usage: set export --folder DIR --set N --out FILE"));
    }
    const auto set = RequireSet(parser);
    if (!set) {
        return kExitBadInput;
    }
    // A collection error stops the command before the output file is touched.
    const TemplateSet templates = CollectTemplateSet(parser.value(QStringLiteral("folder")), *set);
    if (!templates.error.isEmpty()) {
        return Fail(templates.error);
    }
    if (const QString error = SaveTemplateSetFile(parser.value(QStringLiteral("out")), templates);
        !error.isEmpty()) {
        return Fail(error, kExitWriteFailed);
    }
    for (const SetTemplate& t : templates.templates) {
        Print(TemplateFileName(t.slot, *set, t.video).toUtf8() + '\n');
    }
    return kExitOk;
}

// Writes the templates held in a set file into the folder as set N. PlanImportTemplateSet builds
// the targets, and WritePlan applies the overwrite rule and prints each path written.
int SetImport(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("folder"), QString(), QStringLiteral("DIR")},
                       {QStringLiteral("set"), QString(), QStringLiteral("N")},
                       {QStringLiteral("overwrite"), QString()}});
    parser.addPositionalArgument(QStringLiteral("file"), QString());
    if (const QString error = Parse(parser, args); !error.isEmpty()) {
        return Fail(error);
    }
    if (!parser.isSet(QStringLiteral("folder")) || parser.positionalArguments().size() != 1) {
        return Fail(QStringLiteral("usage: set import FILE --folder DIR --set N [--overwrite]"));
    }
    const auto set = RequireSet(parser);
    if (!set) {
        return kExitBadInput;
    }
    return WritePlan(PlanImportTemplateSet(parser.positionalArguments().first(),
                                           parser.value(QStringLiteral("folder")), *set),
                     parser.isSet(QStringLiteral("overwrite")));
}

} // namespace

// Prints as JSON the layout that a preset's layout button gives for a video size and four inputs.
// An unknown name is reported before the size is looked at.
int RunPreset(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("size"), QString(), QStringLiteral("WxH")},
                       {QStringLiteral("inputs"), QString(), QStringLiteral("a,b,c,d")}});
    parser.addPositionalArgument(QStringLiteral("name"), QString());
    if (const QString error = Parse(parser, args); !error.isEmpty()) {
        return Fail(error);
    }
    if (parser.positionalArguments().size() != 1) {
        return Fail(QStringLiteral("usage: preset NAME --size WxH [--inputs a,b,c,d]"));
    }
    const QString name = parser.positionalArguments().first();
    const PresetInfo* preset = FindPreset(name);
    // The error lists each catalogue entry as its caption and button name, so the user sees what
    // the catalogue holds.
    if (preset == nullptr) {
        QStringList known;
        for (const PresetInfo& p : PresetCatalogue()) {
            known << QStringLiteral("\"%1\" (%2)")
                         .arg(QString::fromUtf16(p.caption), QLatin1String(p.buttonName));
        }
        return Fail(
            QStringLiteral("unknown preset \"%1\"; known: %2").arg(name, known.join(u", ")));
    }
    VideoSize video;
    if (const int rc = RequireSize(parser, video); rc != kExitOk) {
        return rc;
    }
    // Inputs default to 1, 2, 3, 4 when --inputs is absent.
    std::array<int, kPipCount> inputs = {1, 2, 3, 4};
    if (parser.isSet(QStringLiteral("inputs"))) {
        // The value must split into exactly kPipCount parts, each trimmed, so "1, 2, 3, 4" is
        // accepted while "1,2,3" fails the count. The values are only checked for being whole
        // numbers here, not for range.
        const QStringList parts = parser.value(QStringLiteral("inputs")).split(u',');
        if (parts.size() != static_cast<qsizetype>(kPipCount)) {
            return Fail(QStringLiteral("--inputs takes four numbers, e.g. 1,2,3,4"));
        }
        for (std::size_t i = 0; i < kPipCount; ++i) {
            const auto n = ParseInt(parts[static_cast<qsizetype>(i)].trimmed());
            if (!n) {
                return Fail(QStringLiteral("--inputs: \"%1\" is not a number")
                                .arg(parts[static_cast<qsizetype>(i)]));
            }
            inputs[i] = *n;
        }
    }
    // ApplyLayoutButton fills a setup that starts from InitialPipSetup, the same starting point
    // template show uses.
    TPipSetup setup = InitialPipSetup();
    ApplyLayoutButton(*preset, inputs, video, setup);
    Print(LayoutToJson(setup));
    return kExitOk;
}

// Dispatches on the first word and hands the rest to the subcommand: show and write take their
// file straight from the list, and the others parse options.
int RunTemplate(const QStringList& args) {
    if (args.isEmpty()) {
        return Fail(QStringLiteral("usage: template show|write|name|scale|scale-set ..."));
    }
    const QString& sub = args.first();
    const QStringList rest = args.mid(1);
    if (sub == QLatin1String("show")) {
        return TemplateShow(rest);
    }
    if (sub == QLatin1String("write")) {
        return TemplateWrite(rest);
    }
    if (sub == QLatin1String("name")) {
        return TemplateName(rest);
    }
    if (sub == QLatin1String("scale")) {
        return TemplateScale(rest);
    }
    if (sub == QLatin1String("scale-set")) {
        return TemplateScaleSet(rest);
    }
    return Fail(QStringLiteral("unknown template command \"%1\" (show, write, name, scale or "
                               "scale-set)")
                    .arg(sub));
}

// Same dispatch as RunTemplate, for export and import; an empty list gets the usage line.
int RunSet(const QStringList& args) {
    if (args.isEmpty()) {
        return Fail(QStringLiteral("usage: set export|import ..."));
    }
    const QString& sub = args.first();
    if (sub == QLatin1String("export")) {
        return SetExport(args.mid(1));
    }
    if (sub == QLatin1String("import")) {
        return SetImport(args.mid(1));
    }
    return Fail(QStringLiteral("unknown set command \"%1\" (export or import)").arg(sub));
}

// Loads a template, applies one operation to one pip --repeat times, and writes the result back
// over the same file. Defaults are externo mode, step 10 and repeat 1. Example: --op up --step 5
// --repeat 3 calls ApplyAdjustOp three times with step 5 on one setup before the single write.
int RunAdjust(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOptions(
        {{QStringLiteral("pip"), QString(), QStringLiteral("N")},
         {QStringLiteral("size"), QString(), QStringLiteral("WxH")},
         {QStringLiteral("op"), QString(), QStringLiteral("OP")},
         {QStringLiteral("mode"), QString(), QStringLiteral("externo|interno"),
          QStringLiteral("externo")},
         {QStringLiteral("step"), QString(), QStringLiteral("F"), QStringLiteral("10")},
         {QStringLiteral("repeat"), QString(), QStringLiteral("K"), QStringLiteral("1")}});
    parser.addPositionalArgument(QStringLiteral("file"), QString());
    if (const QString error = Parse(parser, args); !error.isEmpty()) {
        return Fail(error);
    }
    if (parser.positionalArguments().size() != 1) {
        return Fail(
            QStringLiteral("usage: adjust FILE --pip N --size WxH --op OP [--mode externo|interno] "
                           "[--step F] [--repeat K]"));
    }
    // Pip numbers start at 1 and are bounded by kPipCount; an unset --pip parses to nullopt and
    // fails here.
    const auto pip = ParseInt(parser.value(QStringLiteral("pip")));
    if (!pip || *pip < 1 || *pip > static_cast<int>(kPipCount)) {
        return Fail(QStringLiteral("--pip must be a number from 1 to 4"));
    }
    VideoSize video;
    if (const int rc = RequireSize(parser, video); rc != kExitOk) {
        return rc;
    }
    // AdjustOpFromName yields nothing for a name it does not know; the message then lists the
    // operation names.
    const auto op = AdjustOpFromName(parser.value(QStringLiteral("op")));
    if (!op) {
        return Fail(
            QStringLiteral("unknown operation \"%1\"; known: up, down, left, right, zoom-in, "
                           "zoom-out, crop-right, crop-left, crop-top, crop-bottom, "
                           "ensure-crop, border-to-all")
                .arg(parser.value(QStringLiteral("op"))));
    }
    // The mode is matched after toLower, so INTERNO and Interno both select AdjustMode::Interno.
    const QString modeName = parser.value(QStringLiteral("mode")).toLower();
    if (modeName != QLatin1String("externo") && modeName != QLatin1String("interno")) {
        return Fail(QStringLiteral("--mode must be externo or interno"));
    }
    const AdjustMode mode =
        modeName == QLatin1String("interno") ? AdjustMode::Interno : AdjustMode::Externo;
    // The step is read as a whole number although the usage shows F, so 2.5 is refused.
    const auto step = ParseInt(parser.value(QStringLiteral("step")));
    if (!step || *step < 1 || *step > 10000) {
        return Fail(QStringLiteral("--step must be a whole number of pixels from 1 to 10000"));
    }
    const auto repeat = ParseInt(parser.value(QStringLiteral("repeat")));
    if (!repeat || *repeat < 1 || *repeat > 100000) {
        return Fail(QStringLiteral("--repeat must be a number from 1 to 100000"));
    }
    const QString path = parser.positionalArguments().first();
    TPipSetup setup = InitialPipSetup();
    // Nothing is written unless the template reads, so a failed read leaves the file as it was.
    if (const int rc = ReadTemplate(path, setup); rc != kExitOk) {
        return rc;
    }
    // Each pass works on the result of the one before, and only the final setup is saved.
    for (int i = 0; i < *repeat; ++i) {
        ApplyAdjustOp(*op, setup, *pip, *step, mode, video);
    }
    return WriteTemplate(path, setup);
}

// Prints as indented JSON what the hand-off file holds, taking the path from GetHandoffFileName
// when no file is given.
int RunHandoff(const QStringList& args) {
    if (args.size() > 1) {
        return Fail(QStringLiteral("usage: handoff [FILE]"));
    }
    const QString path = args.isEmpty() ? GetHandoffFileName() : args.first();
    // Only an explicit path is checked for existence; with the default path, a missing file is
    // left to the Read functions.
    if (!args.isEmpty() && !QFileInfo(path).isFile()) {
        return Fail(QStringLiteral("no hand-off file at \"%1\"").arg(path));
    }
    QJsonArray devices;
    QJsonArray formats;
    // Inputs are read from 1 to kMaxInputs, so entry i-1 of each JSON array belongs to input i.
    for (int i = 1; i <= kMaxInputs; ++i) {
        devices.append(ReadInputIsDevice(path, i));
        formats.append(ReadInputFormat(path, i));
    }
    const DefIndexAndCaption defAndCaption = ReadDefIndexAndCaption(path);
    QJsonObject out;
    out.insert(QStringLiteral("IndexProgram"), ReadIndexProgram(path));
    // The button index and preview count pass through ClampSlot and ClampInputCount, so the JSON
    // shows the clamped values rather than the raw ones.
    out.insert(QStringLiteral("ButtonIndex"), ClampSlot(ReadButtonIndex(path)));
    out.insert(QStringLiteral("QuantPreview"), ClampInputCount(ReadQuantPreview(path)));
    out.insert(QStringLiteral("VideoFormat"), ReadVideoFormat(path));
    out.insert(QStringLiteral("InputIsDevice"), devices);
    out.insert(QStringLiteral("InputFormat"), formats);
    out.insert(QStringLiteral("DefIndex"), defAndCaption.defIndex);
    // When no caption is read, the JSON shows Quorvel.
    out.insert(QStringLiteral("Caption"),
               defAndCaption.caption.value_or(QStringLiteral("Quorvel")));
    Print(QJsonDocument(out).toJson(QJsonDocument::Indented));
    return kExitOk;
}

} // namespace quorvel::tool

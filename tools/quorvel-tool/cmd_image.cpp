// quorvel-tool image: the picture tools from the command line. resample and fit-widescreen read
// any picture Qt reads and write PNG (lossless, so the exact arithmetic can be checked byte by
// byte); convert-jpeg runs the JPEG converter the preview uses. Outputs appear whole or not at all.

#include <QCommandLineParser>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>

#include "commands.h"
#include "util/image/image_tools.h"

namespace quorvel::tool {

namespace {

// Runs the picture tools from the command line. RunImage handles help, picks a tool by the first
// argument and passes the rest to that tool's runner. Each runner builds its own
// QCommandLineParser, has ParseArguments require exactly two file names, and checks its options
// before it touches any file. resample and fit-widescreen read with ReadPicture and write through
// WritePng, which writes to a temporary file and commits it only on success. convert-jpeg passes
// absolute paths to ConvertJPEGFile and turns each ConvertResult into a message and an exit code,
// and RunImage turns any ImageError into a write-failed exit.
constexpr char kImageUsage[] =
    "usage: quorvel-tool image <tool> IN OUT [options]\n"
    "\n"
    "  resample IN OUT --size WxH       resize by exact bilinear interpolation; PNG out\n"
    "  fit-widescreen IN OUT [--radius R]\n"
    "                                   centre the picture in a 16:9 frame whose bands show a\n"
    "                                   blurred, stretched copy of it (R: 0 to 50, default 10); "
    "PNG out\n"
    "  convert-jpeg IN OUT --width W --height H [--quality Q] [--enlarge] [--fit-widescreen]\n"
    "               [--exact-size]      the preview's JPEG converter: scale a JPEG to W wide\n"
    "                                   (quality 1 to 100, default 100); writes nothing when the\n"
    "                                   picture is not wider than W, unless --enlarge or "
    "--exact-size\n";

// These bounds and the default quality are repeated as numbers in kImageUsage and in the radius
// error message, so changing one means changing that text too.
constexpr float kDefaultRadius = 10.0f;
constexpr float kMaxRadius = 50.0f;
constexpr int kDefaultQuality = 100;

void PrintLine(const QString& line) {
    QTextStream(stdout) << line << Qt::endl;
}

// Gives "WxH", for example "1920x1080", for the success lines and error messages.
QString SizeText(const QImage& image) {
    return QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
}

// Parses "<tool> IN OUT [options]"; the tool name itself is already known.
struct Parsed {
    QString in;
    QString out;
};

std::optional<Parsed> ParseArguments(QCommandLineParser& parser, const QStringList& args,
                                     const QString& tool, QString& error) {
    // With this mode a single-dash word such as "-size" is read as the long option "size", not as
    // the letters s, i, z, e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // QCommandLineParser takes the program name first.
    if (!parser.parse(QStringList{QStringLiteral("quorvel-tool image")} + args)) {
        error = QStringLiteral("image %1: %2").arg(tool, parser.errorText());
        return std::nullopt;
    }
    const QStringList positional = parser.positionalArguments();
    // A call such as "resample a.png --size 2x2" has one positional argument and fails here, and
    // the count appears in the message.
    if (positional.size() != 2) {
        error =
            QStringLiteral("image %1: expected IN and OUT, got %2 file names (see image --help)")
                .arg(tool)
                .arg(positional.size());
        return std::nullopt;
    }
    return Parsed{positional[0], positional[1]};
}

// Reads a picture; an empty image and a message when it cannot.
QImage ReadPicture(const QString& path, QString& error) {
    QImageReader reader(path);
    const QImage image = reader.read();
    // read() returns a null image on any failure, and callers test isNull rather than the error
    // text.
    if (image.isNull()) {
        error = QStringLiteral("cannot read %1: %2").arg(path, reader.errorString());
    }
    return image;
}

// Writes PNG through a temporary file, so that a failure leaves no partial file behind.
int WritePng(const QImage& image, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return Fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()),
                    kExitWriteFailed);
    }
    QImageWriter writer(&file, "png");
    // If the write fails, commit is skipped, and the uncommitted QSaveFile drops its temporary
    // file. The message uses the writer's error when it has one and otherwise the file's, which
    // covers a failed commit.
    if (!writer.write(image) || !file.commit()) {
        const QString reason = writer.error() != QImageWriter::UnknownError ? writer.errorString()
                                                                            : file.errorString();
        return Fail(QStringLiteral("cannot write %1: %2").arg(path, reason), kExitWriteFailed);
    }
    PrintLine(QStringLiteral("%1: %2").arg(path, SizeText(image)));
    return kExitOk;
}

int RunResample(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption sizeOption(QStringLiteral("size"), QString(), QStringLiteral("WxH"));
    parser.addOption(sizeOption);
    QString error;
    const std::optional<Parsed> files =
        ParseArguments(parser, args, QStringLiteral("resample"), error);
    if (!files) {
        return Fail(error);
    }
    // --size is checked before the input is read, so a bad command line fails without any file
    // access.
    if (!parser.isSet(sizeOption)) {
        return Fail(QStringLiteral("image resample: --size WxH is required"));
    }
    const std::optional<QSize> size = ParseSize(parser.value(sizeOption));
    if (!size) {
        return Fail(QStringLiteral("image resample: --size must look like 1920x1080, not \"%1\"")
                        .arg(parser.value(sizeOption)));
    }
    const QImage src = ReadPicture(files->in, error);
    if (src.isNull()) {
        return Fail(error);
    }
    // ResampleBitmap takes its target size from dst, so dst is allocated first, and a size too
    // large to allocate gives a null image.
    QImage dst(*size, QImage::Format_BGR888);
    if (dst.isNull()) {
        return Fail(QStringLiteral("image resample: %1x%2 is too large")
                        .arg(size->width())
                        .arg(size->height()));
    }
    ResampleBitmap(src, dst);
    return WritePng(dst, files->out);
}

int RunFitWidescreen(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption radiusOption(QStringLiteral("radius"), QString(), QStringLiteral("R"));
    parser.addOption(radiusOption);
    QString error;
    const std::optional<Parsed> files =
        ParseArguments(parser, args, QStringLiteral("fit-widescreen"), error);
    if (!files) {
        return Fail(error);
    }
    float radius = kDefaultRadius;
    // Without --radius the default of 10 applies. With it, toFloat's ok flag rejects text,
    // isfinite rejects nan and inf, and 0 and 50 are both accepted.
    if (parser.isSet(radiusOption)) {
        bool ok = false;
        radius = parser.value(radiusOption).toFloat(&ok);
        if (!ok || !std::isfinite(radius) || radius < 0.0f || radius > kMaxRadius) {
            return Fail(QStringLiteral("image fit-widescreen: --radius must be a number from 0 to "
                                       "50, not \"%1\"")
                            .arg(parser.value(radiusOption)));
        }
    }
    const QImage src = ReadPicture(files->in, error);
    if (src.isNull()) {
        return Fail(error);
    }
    QImage dst;
    FitToWidescreen(src, dst, radius);
    // A null result is reported as a frame too large to allocate. For example, a 600x800 picture
    // needs a 1422x800 frame.
    if (dst.isNull()) {
        return Fail(QStringLiteral("image fit-widescreen: the 16:9 frame for %1 is too large")
                        .arg(SizeText(src)));
    }
    return WritePng(dst, files->out);
}

// A positive whole number option; nullopt (and a message) when it is missing or malformed.
std::optional<int> PositiveOption(const QCommandLineParser& parser,
                                  const QCommandLineOption& option, QString& error) {
    // The option's first name, such as "width", is used in both messages.
    const QString name = option.names().constFirst();
    if (!parser.isSet(option)) {
        error = QStringLiteral("image convert-jpeg: --%1 is required").arg(name);
        return std::nullopt;
    }
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    // toInt rejects text, and value <= 0 rejects 0 and negatives, so the converter never gets the
    // zero width that makes it write nothing.
    if (!ok || value <= 0) {
        error =
            QStringLiteral("image convert-jpeg: --%1 must be a positive whole number, not \"%2\"")
                .arg(name, parser.value(option));
        return std::nullopt;
    }
    return value;
}

int RunConvertJpeg(const QStringList& args) {
    QCommandLineParser parser;
    const QCommandLineOption widthOption(QStringLiteral("width"), QString(), QStringLiteral("W"));
    const QCommandLineOption heightOption(QStringLiteral("height"), QString(), QStringLiteral("H"));
    const QCommandLineOption qualityOption(QStringLiteral("quality"), QString(),
                                           QStringLiteral("Q"));
    const QCommandLineOption enlargeOption(QStringLiteral("enlarge"));
    const QCommandLineOption fitOption(QStringLiteral("fit-widescreen"));
    const QCommandLineOption exactOption(QStringLiteral("exact-size"));
    parser.addOptions(
        {widthOption, heightOption, qualityOption, enlargeOption, fitOption, exactOption});
    QString error;
    const std::optional<Parsed> files =
        ParseArguments(parser, args, QStringLiteral("convert-jpeg"), error);
    if (!files) {
        return Fail(error);
    }
    const std::optional<int> width = PositiveOption(parser, widthOption, error);
    if (!width) {
        return Fail(error);
    }
    const std::optional<int> height = PositiveOption(parser, heightOption, error);
    if (!height) {
        return Fail(error);
    }
    // Quality defaults to 100 and is accepted only from 1 to 100 inclusive.
    int quality = kDefaultQuality;
    if (parser.isSet(qualityOption)) {
        bool ok = false;
        quality = parser.value(qualityOption).toInt(&ok);
        if (!ok || quality < 1 || quality > 100) {
            return Fail(QStringLiteral("image convert-jpeg: --quality must be from 1 to 100, "
                                       "not \"%1\"")
                            .arg(parser.value(qualityOption)));
        }
    }
    const QFileInfo in(files->in);
    // A missing path or a folder gets a "no such file" message here instead of SourceUnreadable
    // from the converter.
    if (!in.isFile()) {
        return Fail(QStringLiteral("cannot read %1: no such file").arg(files->in));
    }
    // The converter splits each path into folder and name; a bare name gets the current folder.
    const QString out = QFileInfo(files->out).absoluteFilePath();
    const ConvertResult result = ConvertJPEGFile(
        in.absoluteFilePath(), out, *width, *height, quality, parser.isSet(enlargeOption),
        parser.isSet(fitOption), parser.isSet(exactOption));
    switch (result) {
    case ConvertResult::Written: {
        // The size is read back from the written file because only the width is fixed and the
        // height follows the picture's shape. For example, 2400x1600 with W 1920 gives 1920x1280.
        const QImageReader written(out);
        PrintLine(QStringLiteral("%1: %2x%3")
                      .arg(files->out)
                      .arg(written.size().width())
                      .arg(written.size().height()));
        return kExitOk;
    }
    case ConvertResult::SourceUnreadable:
        return Fail(QStringLiteral("cannot read %1: not a JPEG picture").arg(files->in));
    // Writing nothing is a normal outcome, so it exits with success, not failure.
    case ConvertResult::NothingToWrite:
        PrintLine(QStringLiteral("no file written: the picture is not wider than %1 pixels "
                                 "(--enlarge writes narrower pictures too)")
                      .arg(*width));
        return kExitOk;
    case ConvertResult::FolderUnavailable:
        return Fail(QStringLiteral("cannot create the folder of %1").arg(files->out),
                    kExitWriteFailed);
    }
    // Reached only if the converter returns a value outside the four handled cases.
    return kExitOk;
}

} // namespace

int RunImage(const QStringList& args) {
    if (args.isEmpty()) {
        return Fail(QStringLiteral("image: which tool? resample, fit-widescreen or convert-jpeg "
                                   "(see image --help)"));
    }
    const QString& tool = args.first();
    const QStringList rest = args.mid(1);
    const auto isHelp = [](const QString& arg) {
        return arg == QLatin1String("--help") || arg == QLatin1String("-h");
    };
    // Every argument is scanned, so "resample a b --help" prints the usage instead of running, and
    // so does "-h" in any position.
    if (tool == QLatin1String("help") || std::any_of(args.begin(), args.end(), isHelp)) {
        QTextStream(stdout) << kImageUsage;
        return kExitOk;
    }
    // Only the tool runs are inside the try, so an ImageError from the converter or the image
    // tools becomes a write-failed exit with its own text.
    try {
        if (tool == QLatin1String("resample")) {
            return RunResample(rest);
        }
        if (tool == QLatin1String("fit-widescreen")) {
            return RunFitWidescreen(rest);
        }
        if (tool == QLatin1String("convert-jpeg")) {
            return RunConvertJpeg(rest);
        }
    } catch (const ImageError& e) {
        return Fail(QString::fromStdString(e.what()), kExitWriteFailed);
    }
    // An unknown tool name falls through to here after the try block.
    return Fail(QStringLiteral("image: unknown tool \"%1\" (resample, fit-widescreen or "
                               "convert-jpeg)")
                    .arg(tool));
}

} // namespace quorvel::tool

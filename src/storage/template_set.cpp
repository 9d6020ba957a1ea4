/*
 * Converts and carries whole template sets. PlanScaleSet reads every slot of a set at one size,
 * scales it, and plans files at the other size. CollectTemplateSet and TemplateSetToJson export a
 * set; ReadSetFile, TemplateSetFromJson and PlanImportTemplateSet import one. The plan-building
 * functions only build a TemplatePlan, and WriteTemplatePlan checks every target before the first
 * SaveTemplateBytes. A refused plan therefore writes nothing, while a failed save keeps the files
 * written before it. Templates pass through as raw bytes of exactly kPipSetupSize, so a copy
 * matches its source byte for byte.
 */
#include "storage/template_set.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/scale_layout.h"
#include "storage/handoff.h"
#include "storage/layout_json.h"
#include "storage/template_file.h"

namespace quorvel {

namespace {

// Far more than a set holds (a few kilobytes per template): a bigger file is not a set file, and
// is not read into memory.
constexpr qint64 kMaxSetFileBytes = qint64{16} * 1024 * 1024;
// Caps width and height read from a set file at the most that ParseVideoSize and the file name
// pattern accept, which is six digits on each side.
constexpr int kMaxSide = 999999; // six digits, as a size is typed

// Every path in an error line passes through here, so it shows the platform's separators.
QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Quotes and escapes the text as a JSON string by writing a one-element array compactly and
// cutting off its first and last characters. For example, a"b becomes ["a\"b"], and mid keeps
// "a\"b" with its quotes.
QByteArray JsonString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2); // strip the brackets
}

// The layout as the tool prints it, indented to sit inside a template's object.
QByteArray IndentedLayout(const QByteArray& layout, const QByteArray& indent) {
    // The first line gets no indent because the caller places it after its key. For "{\n  x\n}"
    // and six spaces, the result is "{", then "\n      " + "  x", then "\n      }".
    QByteArray out;
    const QList<QByteArray> lines = layout.trimmed().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            out += '\n' + indent;
        }
        out += lines[i];
    }
    return out;
}

// A whole number in [low, high] under `key`, or an error naming it.
QString ReadNumber(const QJsonObject& object, const QString& where, const char* key, int low,
                   int high, int& out) {
    const QJsonValue v = object.value(QLatin1String(key));
    const double d = v.toDouble();
    if (!v.isDouble() || std::floor(d) != d || d < low || d > high) {
        return QStringLiteral("%1\"%2\" must be a whole number from %3 to %4")
            .arg(where, QLatin1String(key))
            .arg(low)
            .arg(high);
    }
    out = static_cast<int>(d);
    return {};
}

// A layout without its two file names: their text depends on the code page of the machine that
// decoded the bytes (a set exported on one Windows and imported on another may differ there), so
// only the bytes speak for them.
QJsonValue WithoutFileNames(const QJsonValue& layout) {
    // Anything that is not an object is compared as it stands, so a missing or malformed layout
    // still differs from the one decoded from the bytes.
    if (!layout.isObject()) {
        return layout;
    }
    QJsonObject object = layout.toObject();
    // Only BackFile and FrontFile are dropped from each entry; every other field of the layout
    // must match exactly.
    QJsonArray entries = object.value(QLatin1String("entries")).toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QJsonObject entry = entries.at(i).toObject();
        entry.remove(QLatin1String("BackFile"));
        entry.remove(QLatin1String("FrontFile"));
        entries.replace(i, entry);
    }
    object.insert(QLatin1String("entries"), entries);
    return object;
}

// Checks one element of "templates" in this order: the three numbers, the file name, the base64
// bytes and their length, then the layout against the bytes. The first failure is returned,
// prefixed with the element's index. t is only complete when the result is empty.
QString ReadTemplate(const QJsonValue& value, int index, int set, SetTemplate& t) {
    const QString where = QStringLiteral("templates[%1]: ").arg(index);
    if (!value.isObject()) {
        return where + QStringLiteral("must be an object");
    }
    const QJsonObject object = value.toObject();
    QString error = ReadNumber(object, where, "width", 1, kMaxSide, t.video.width);
    if (error.isEmpty()) {
        error = ReadNumber(object, where, "height", 1, kMaxSide, t.video.height);
    }
    if (error.isEmpty()) {
        error = ReadNumber(object, where, "slot", 1, kSlotCount, t.slot);
    }
    if (!error.isEmpty()) {
        return error;
    }
    // The name is rebuilt from slot, size and set, so a "file" with leading zeros or another set's
    // letter is rejected. For example, slot 2 at 1920x1080 in set 2 must be "PIPTemplate_1920x1080
    // _2B.DAT".
    const QString name = TemplateFileName(t.slot, set, t.video);
    if (object.value(QLatin1String("file")).toString() != name) {
        return where + QStringLiteral("\"file\" must be \"%1\", the name of slot %2 at %3x%4 in "
                                      "set %5")
                           .arg(name)
                           .arg(t.slot)
                           .arg(t.video.width)
                           .arg(t.video.height)
                           .arg(set);
    }
    const QJsonValue text = object.value(QLatin1String("bytes"));
    // AbortOnBase64DecodingErrors makes any non-base64 character fail the decode instead of being
    // skipped. A non-string "bytes" yields empty text, which would decode to nothing, so isString
    // is tested as well.
    const auto decoded = QByteArray::fromBase64Encoding(text.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!text.isString() || !decoded) {
        return where + QStringLiteral("\"bytes\" must be the template's bytes in base64");
    }
    // Only a whole template is accepted, so TemplateSetup never pads these bytes with zeros and
    // the planned file is exactly kPipSetupSize long.
    if (decoded.decoded.size() != static_cast<qsizetype>(kPipSetupSize)) {
        return where + QStringLiteral("\"bytes\" holds %1 bytes; a template has %2")
                           .arg(decoded.decoded.size())
                           .arg(kPipSetupSize);
    }
    t.bytes = decoded.decoded;
    // The layout is regenerated from the bytes with the same LayoutToJson the export uses, then
    // parsed. Both sides are therefore compared as JSON values, so spacing and key order do not
    // matter.
    const QJsonObject layout =
        QJsonDocument::fromJson(LayoutToJson(TemplateSetup(t.bytes))).object();
    if (WithoutFileNames(object.value(QLatin1String("layout"))) != WithoutFileNames(layout)) {
        return where + QStringLiteral("\"layout\" does not agree with \"bytes\" (the bytes are "
                                      "what is written; edit neither by hand)");
    }
    return {};
}

// The size is checked before readAll, so an oversized file is refused without being loaded into
// memory. A read error after loading is reported separately.
QString ReadSetFile(const QString& path, QByteArray& json) {
    QFile file(path);
    // A missing path or a folder gets its own message instead of the open error.
    if (!QFileInfo(path).isFile()) {
        return QStringLiteral("no set file at \"%1\"").arg(Shown(path));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read \"%1\": %2").arg(Shown(path), file.errorString());
    }
    if (file.size() > kMaxSetFileBytes) {
        return QStringLiteral("\"%1\" is not a template set (%2 bytes, far more than a set holds)")
            .arg(Shown(path))
            .arg(file.size());
    }
    json = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return QStringLiteral("cannot read \"%1\": %2").arg(Shown(path), file.errorString());
    }
    return {};
}

} // namespace

// The length is checked twice. The file size before reading refuses a file of another length, and
// the count after readAll catches a read that stopped early, with the device's error string as the
// reason.
QString ReadWholeTemplate(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read the template \"%1\": %2")
            .arg(Shown(path), file.errorString());
    }
    if (file.size() != static_cast<qint64>(kPipSetupSize)) {
        return QStringLiteral("\"%1\" is not a whole template (%2 bytes, not %3)")
            .arg(Shown(path))
            .arg(file.size())
            .arg(kPipSetupSize);
    }
    bytes = file.readAll();
    if (bytes.size() != static_cast<qsizetype>(kPipSetupSize)) {
        return QStringLiteral("cannot read the template \"%1\": %2")
            .arg(Shown(path), file.errorString());
    }
    return {};
}

// Each side allows only 1 to 6 digits, so toInt cannot overflow, and either case of x separates
// them. "0x720" and "000x5" match the pattern but are rejected because a side is not positive.
std::optional<VideoSize> ParseVideoSize(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,6})[xX](\\d{1,6})$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const VideoSize size{m.captured(1).toInt(), m.captured(2).toInt()};
    if (size.width <= 0 || size.height <= 0) {
        return std::nullopt;
    }
    return size;
}

// Lists, in plan order, the targets that were present when the plan was made; these are the only
// ones ReplaceListed may replace.
QStringList TemplatePlan::ExistingPaths() const {
    QStringList paths;
    for (const PlannedTemplate& f : files) {
        if (f.exists) {
            paths << f.path;
        }
    }
    return paths;
}

// Works in two passes. The first checks every file's length and every target before anything is
// written, so a bad plan or a refused target leaves the folder untouched. The second saves in plan
// order and stops at the first failure, leaving the earlier files written and listed in written.
PlanWriteResult WriteTemplatePlan(const TemplatePlan& plan, ExistingTargets existing) {
    PlanWriteResult result;
    if (!plan.Ok()) {
        result.error = plan.error;
        return result;
    }
    for (const PlannedTemplate& f : plan.files) {
        if (f.bytes.size() != static_cast<qsizetype>(kPipSetupSize)) {
            result.error = QStringLiteral("\"%1\" would not be a whole template; nothing was "
                                          "written")
                               .arg(Shown(f.path));
            return result;
        }
        // A target present now is refused under Refuse. Under ReplaceListed it is also refused
        // when the plan did not see it (exists false). A listed target that has vanished since the
        // plan was made is simply written.
        if (QFileInfo::exists(f.path) && (existing == ExistingTargets::Refuse || !f.exists)) {
            result.refused = f.path;
            return result;
        }
    }
    for (const PlannedTemplate& f : plan.files) {
        try {
            SaveTemplateBytes(f.path, f.bytes);
        } catch (const TemplateSaveError& e) {
            result.error = QString::fromUtf8(e.what());
            return result;
        }
        result.written << f.path;
    }
    return result;
}

TemplatePlan PlanScaleSet(const QString& folder, int set, VideoSize from, VideoSize to) {
    TemplatePlan plan;
    // With equal sizes, each target path would be its own source.
    if (from == to) {
        plan.error = QStringLiteral("%1x%2 is the size the templates have already: nothing to "
                                    "convert")
                         .arg(to.width)
                         .arg(to.height);
        return plan;
    }
    const QDir dir(folder);
    // Slots with no file at from are skipped, but a file that exists and is not a whole template
    // stops the whole plan. Each kept slot is decoded, scaled with ScaleLayout and re-encoded, and
    // exists records whether its target at to is already there.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const QString source = dir.filePath(TemplateFileName(slot, set, from));
        if (!QFileInfo::exists(source)) {
            continue;
        }
        QByteArray bytes;
        if (const QString error = ReadWholeTemplate(source, bytes); !error.isEmpty()) {
            // The plan comes back empty with only the error, even when earlier slots were read.
            return {{}, error};
        }
        TPipSetup setup = TemplateSetup(bytes);
        ScaleLayout(setup, from, to);
        PlannedTemplate target{slot, to, dir.filePath(TemplateFileName(slot, set, to)), false,
                               TemplateBytes(setup)};
        target.exists = QFileInfo::exists(target.path);
        plan.files.push_back(std::move(target));
    }
    if (plan.files.empty()) {
        plan.error = QStringLiteral("no template of set %1 at %2x%3 in \"%4\"")
                         .arg(set)
                         .arg(from.width)
                         .arg(from.height)
                         .arg(Shown(folder));
    }
    return plan;
}

TemplateSet CollectTemplateSet(const QString& folder, int set) {
    TemplateSet result;
    result.set = set;
    // Allows slots 1 to 6 and up to six digits per side. The optional letter is not captured; the
    // rebuilt name below checks it.
    static const QRegularExpression pattern(
        QStringLiteral("^PIPTemplate_(\\d{1,6})x(\\d{1,6}) _([1-6])[A-Z]?\\.DAT$"));
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("PIPTemplate_*.DAT")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch()) {
            continue;
        }
        // For set 1, "PIPTemplate_1920x1080 _3.DAT" rebuilds to itself and is kept.
        // "PIPTemplate_01920x1080 _3.DAT" and "PIPTemplate_1920x1080 _3B.DAT" rebuild to other
        // names and are skipped.
        SetTemplate t{m.captured(3).toInt(), {m.captured(1).toInt(), m.captured(2).toInt()}, {}};
        // Only names this set's own would be (no leading zeros, this set's letter).
        if (TemplateFileName(t.slot, set, t.video) != name) {
            continue;
        }
        if (const QString error = ReadWholeTemplate(dir.filePath(name), t.bytes);
            !error.isEmpty()) {
            // One file that is not a whole template discards the whole collection, templates
            // included.
            return {set, {}, error};
        }
        result.templates.push_back(std::move(t));
    }
    if (result.templates.empty()) {
        result.error =
            QStringLiteral("no template of set %1 in \"%2\"").arg(set).arg(Shown(folder));
    }
    // Sorting by width, then height, then slot makes the export's order depend only on the
    // templates found.
    std::sort(result.templates.begin(), result.templates.end(),
              [](const SetTemplate& a, const SetTemplate& b) {
                  return std::tuple(a.video.width, a.video.height, a.slot) <
                         std::tuple(b.video.width, b.video.height, b.slot);
              });
    return result;
}

// Builds the text piece by piece, so the keys come out in this order and the layout keeps
// LayoutToJson's lines, indented to its depth. set.error is not looked at, and "file" uses the
// name for set.set.
QByteArray TemplateSetToJson(const TemplateSet& set) {
    QByteArray out = "{\n  \"format\": ";
    out += JsonString(QString::fromLatin1(kTemplateSetFormat));
    out += ",\n  \"version\": " + QByteArray::number(kTemplateSetVersion);
    out += ",\n  \"set\": " + QByteArray::number(set.set);
    out += ",\n  \"templates\": [";
    for (std::size_t i = 0; i < set.templates.size(); ++i) {
        const SetTemplate& t = set.templates[i];
        out += i == 0 ? "\n" : ",\n";
        out += "    {\n      \"width\": " + QByteArray::number(t.video.width);
        out += ",\n      \"height\": " + QByteArray::number(t.video.height);
        out += ",\n      \"slot\": " + QByteArray::number(t.slot);
        out += ",\n      \"file\": " + JsonString(TemplateFileName(t.slot, set.set, t.video));
        out += ",\n      \"layout\": " +
               IndentedLayout(LayoutToJson(TemplateSetup(t.bytes)), "      ");
        // Base64 holds no quote or backslash, so it goes between quotes without JsonString.
        out += ",\n      \"bytes\": \"" + t.bytes.toBase64() + "\"\n    }";
    }
    out += "\n  ]\n}\n";
    return out;
}

// Checks run from the outside in: the JSON itself, then object and format, version, set, and
// finally each template. The first failure returns fail's result, which has set 0 and no
// templates.
TemplateSet TemplateSetFromJson(const QByteArray& json) {
    TemplateSet result;
    auto fail = [](const QString& error) { return TemplateSet{0, {}, error}; };
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull()) {
        return fail(QStringLiteral("not a template set: malformed JSON at offset %1 (%2)")
                        .arg(parseError.offset)
                        .arg(parseError.errorString()));
    }
    const QJsonObject root = doc.object();
    if (!doc.isObject() ||
        root.value(QLatin1String("format")).toString() != QLatin1String(kTemplateSetFormat)) {
        return fail(QStringLiteral("not a template set (\"format\" is not \"%1\")")
                        .arg(QLatin1String(kTemplateSetFormat)));
    }
    const QJsonValue version = root.value(QLatin1String("version"));
    const double v = version.toDouble();
    // A version that is not whole or is below 1 is malformed; a whole number above
    // kTemplateSetVersion gets its own message below.
    if (!version.isDouble() || std::floor(v) != v || v < 1) {
        return fail(QStringLiteral("\"version\" must be a whole number from 1"));
    }
    if (v > kTemplateSetVersion) {
        // std::min keeps the cast to qint64 in range for huge versions such as 1e300, printing
        // 1000000000000000 instead.
        return fail(QStringLiteral("the set file is version %1, made by a newer Quorvel; this one "
                                   "reads version %2")
                        .arg(static_cast<qint64>(std::min(v, 1e15)))
                        .arg(kTemplateSetVersion));
    }
    // With an empty prefix, ReadNumber's message starts with the key itself.
    if (const QString error = ReadNumber(root, {}, "set", 1, kMaxTemplateSet, result.set);
        !error.isEmpty()) {
        return fail(error);
    }
    const QJsonValue templates = root.value(QLatin1String("templates"));
    if (!templates.isArray() || templates.toArray().isEmpty()) {
        return fail(QStringLiteral("\"templates\" must be an array of at least one template"));
    }
    const QJsonArray array = templates.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        SetTemplate t;
        // The templates are checked against the set the file declares, not the set they may be
        // imported as, so each "file" must carry that set's letter.
        if (const QString error = ReadTemplate(array.at(i), static_cast<int>(i), result.set, t);
            !error.isEmpty()) {
            return fail(error);
        }
        // Two entries for one slot and size would plan the same target twice, so a repeat is an
        // error. Only the entries accepted so far are scanned.
        for (const SetTemplate& earlier : result.templates) {
            if (earlier.slot == t.slot && earlier.video == t.video) {
                return fail(QStringLiteral("templates[%1]: slot %2 at %3x%4 is there twice")
                                .arg(i)
                                .arg(t.slot)
                                .arg(t.video.width)
                                .arg(t.video.height));
            }
        }
        result.templates.push_back(std::move(t));
    }
    return result;
}

// QSaveFile writes a temporary file that commit puts in place of out, so a failed open, short
// write or failed commit leaves an earlier set file as it was.
QString SaveTemplateSetFile(const QString& out, const TemplateSet& set) {
    const QByteArray json = TemplateSetToJson(set);
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
        return QStringLiteral("cannot write \"%1\": %2").arg(Shown(out), file.errorString());
    }
    return {};
}

// Each template is renamed for the set given here, in folder, so a set exported as 2 can be
// imported as 4. exists records the targets already there, for WriteTemplatePlan and
// ExistingPaths.
TemplatePlan PlanImportTemplateSet(const QString& setFile, const QString& folder, int set) {
    QByteArray json;
    if (const QString error = ReadSetFile(setFile, json); !error.isEmpty()) {
        return {{}, error};
    }
    const TemplateSet read = TemplateSetFromJson(json);
    if (!read.error.isEmpty()) {
        // Errors from the text are prefixed with the set file's path, since TemplateSetFromJson
        // only sees the bytes.
        return {{}, QStringLiteral("\"%1\": %2").arg(Shown(setFile), read.error)};
    }
    TemplatePlan plan;
    const QDir dir(folder);
    for (const SetTemplate& t : read.templates) {
        PlannedTemplate target{
            t.slot, t.video, dir.filePath(TemplateFileName(t.slot, set, t.video)), false, t.bytes};
        target.exists = QFileInfo::exists(target.path);
        plan.files.push_back(std::move(target));
    }
    return plan;
}

} // namespace quorvel

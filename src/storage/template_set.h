#pragma once
// A template set as a whole: its six slots converted to another video size, and the set as one
// file (every template of the set, at every video size found, in one JSON document) to carry it to
// another machine or keep it. Both end in a plan of the files to write, with their bytes and
// whether a file is there already; the plan is checked whole before anything is written, and then
// written through the template's safe save.
//
// The set file, version 1:
//   {"format": "quorvel-template-set", "version": 1, "set": N,
//    "templates": [{"width": W, "height": H, "slot": S, "file": the template's name in set N,
//                   "layout": the layout as `quorvel-tool template show` prints it,
//                   "bytes": the template file's 2272 bytes in base64}, ...]}
// The bytes are what is written; the layout is there to be read, and must agree with them (but for
// the two file names, whose text depends on the code page of the machine that decoded them).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/pip_entry.h"

namespace quorvel {

inline constexpr char kTemplateSetFormat[] = "quorvel-template-set";
inline constexpr int kTemplateSetVersion = 1;
// Sets are named by a letter after "PIPTemplate_WxH _<slot>": none for 1, B for 2, up to Z.
inline constexpr int kMaxTemplateSet = 26;

// "1920x1080" -> 1920 x 1080; nothing for anything else (both numbers positive, at most 6 digits).
std::optional<VideoSize> ParseVideoSize(const QString& text);

// Reads a template file that must be a whole template (a file of another length is not one the
// designer or the switcher wrote). Returns an error line naming the file, or nothing.
QString ReadWholeTemplate(const QString& path, QByteArray& bytes);

// One template file to write.
struct PlannedTemplate {
    int slot = 0;
    VideoSize video;
    QString path;        // where it goes
    bool exists = false; // a file was there when the plan was made
    QByteArray bytes;    // exactly what is written: a whole template
};

struct TemplatePlan {
    std::vector<PlannedTemplate> files;
    QString error; // one line saying why nothing can be written; empty when the plan is good

    bool Ok() const { return error.isEmpty(); }
    QStringList ExistingPaths() const;
};

// What to do with a target that exists: refuse the whole plan, or replace it when the plan listed
// it (the operator was asked); a file that appeared after the plan was made is always refused.
enum class ExistingTargets { Refuse, ReplaceListed };

struct PlanWriteResult {
    QStringList written; // the paths written, in the plan's order
    QString refused;     // a target that may not be replaced: nothing at all was written
    QString error;       // a save that failed (its file and reason); `written` went before it

    bool Done() const { return refused.isEmpty() && error.isEmpty(); }
};

// Every target is looked at before the first is written.
PlanWriteResult WriteTemplatePlan(const TemplatePlan& plan, ExistingTargets existing);

// The slots of `set` found at `from` in `folder`, each converted to `to` (ScaleLayout) as a file
// of the same slot at `to`. An error when the sizes are the same, when no slot has a file at
// `from`, or when one of them is not a whole template.
TemplatePlan PlanScaleSet(const QString& folder, int set, VideoSize from, VideoSize to);

// One template of a set: its slot, its video size and the file's bytes.
struct SetTemplate {
    int slot = 0;
    VideoSize video;
    QByteArray bytes;
};

struct TemplateSet {
    int set = 0;
    std::vector<SetTemplate> templates; // by width, height, then slot
    QString error;                      // one line; empty when it was read whole
};

// Every template of `set` in `folder`, at every video size. An error when there is none, or when
// one of them is not a whole template.
TemplateSet CollectTemplateSet(const QString& folder, int set);

QByteArray TemplateSetToJson(const TemplateSet& set);
// Reads a set file's text. Anything malformed, another format or a newer version gives an error
// naming the problem, and no templates.
TemplateSet TemplateSetFromJson(const QByteArray& json);

// Writes the set file `out` (replacing it as a whole, never leaving half a file). Returns an error
// line naming the file and the reason, or nothing.
QString SaveTemplateSetFile(const QString& out, const TemplateSet& set);

// Reads the set file and plans its templates as set `set` in `folder`, whatever set it was
// exported from.
TemplatePlan PlanImportTemplateSet(const QString& setFile, const QString& folder, int set);

} // namespace quorvel

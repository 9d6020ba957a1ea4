#pragma once
// The slot workflow behind the designer window, without a widget: the layout being edited, which
// slot of which set it belongs to, loading a slot, the checks before "Salvar", the save and the
// switcher's notice, the saved layouts the slot bar shows, and putting one PIP's place into all six
// slots, and the set as a whole (converted to another video size, exported, imported). The window
// asks the questions and shows the answers; everything else happens here.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

#include "core/layout_checks.h"
#include "core/pip_entry.h"
#include "storage/handoff.h"
#include "storage/template_set.h"

namespace quorvel {

class SwitcherLink;

// What a save left for the operator to read: nothing (or, for the set's commands, a summary), an
// error (nothing of it was written, or some files were not), or a note (the files were written,
// the switcher was not told).
struct SlotOutcome {
    enum class Kind { Done, Error, Note };
    Kind kind = Kind::Done;
    QString message;

    bool Saved() const { return kind != Kind::Error; }
};

class SlotWorkflow {
public:
    // The layout on screen, as the window, the preview and the overlay edit it. Its address stays
    // the same for the workflow's life.
    TPipSetup& Record() { return m_record; }
    const TPipSetup& Record() const { return m_record; }

    // The slot being edited, 1 to 6 (0: none), and the template set, 1 (A) upwards.
    int Slot() const { return m_slot; }
    void SetSlot(int slot) { m_slot = slot; }
    int Set() const { return m_set; }
    void SetSet(int set) { m_set = set; }

    // The video size, unknown (0 x 0) until the preview tells it; the template names carry it.
    VideoSize Video() const { return m_video; }
    void SetVideo(VideoSize video) { m_video = video; }
    bool VideoKnown() const { return m_video.width > 0 && m_video.height > 0; }

    // The switcher's inputs the PIPs may show.
    int InputCount() const { return m_inputCount; }
    void SetInputCount(int count) { m_inputCount = count; }

    // Where notices go; none: nobody is told, and that is no failure.
    void SetLink(SwitcherLink* link) { m_link = link; }

    // The template file of a slot of the open set, at the current video size.
    QString FileName(int slot) const;
    QStringList AllSlotFiles() const;

    // Makes `slot` the one being edited and reads its template into the record. False when the file
    // is missing or unreadable: the record keeps the layout on screen.
    bool LoadSlot(int slot);

    // Why "Salvar" cannot write anything now (no slot chosen, the video size not known yet), or
    // nothing when it can.
    std::optional<QString> SaveRefusal() const;
    // What the checks before saving find in the record.
    std::vector<LayoutProblem> Problems() const;
    // Writes the record, with the layout picture's index, into the slot's template, and tells the
    // switcher which slot changed. A failed write tells nobody: the switcher's template is as it
    // was.
    SlotOutcome Save(int pickerIndex);

    // Each slot's saved layout, 1 to 6 at index 0 to 5; empty where the slot has no readable file
    // (or the video size is not known).
    std::array<std::optional<TPipSetup>, kSlotCount> SavedLayouts() const;

    // The question asked before ApplyPlaceToAllSlots, with the files it writes.
    QString AllSlotsQuestion(int pip) const;
    // Gives PIP `pip` of all six slots the place and size it has in the record: every file keeps
    // all else it holds, a slot without a file starts from the record, each saved slot is told to
    // the switcher. The record is left as it was: the window applies the place to it as an edit.
    SlotOutcome ApplyPlaceToAllSlots(int pip);

    // The open set as a whole, in the Strevia folder: its templates converted to another video
    // size, exported to one set file, imported from one. A plan lists the files it writes and
    // which exist already; WritePlan writes them (replacing the existing ones it listed) and
    // tells the switcher about each slot written at the current video size.
    TemplatePlan PlanConvert(VideoSize to) const; // the slots with a file at the current size
    TemplatePlan PlanImport(const QString& setFile) const;
    static QString PlanQuestion(const QString& what, const TemplatePlan& plan);
    SlotOutcome WritePlan(const TemplatePlan& plan);
    SlotOutcome ExportSet(const QString& setFile) const;

private:
    bool Notify(int slot, int pickerIndex);

    TPipSetup m_record{};
    int m_slot = 0;
    int m_set = 1;
    VideoSize m_video{};
    int m_inputCount = 0;
    SwitcherLink* m_link = nullptr;
};

// A slot as the operator knows it: "PIP A" to "PIP F" for 1 to 6.
QString SlotCaption(int slot);

// Copies the place and size of `from` into `to`, and nothing else.
void CopyPlace(const TPipEntry& from, TPipEntry& to);

} // namespace quorvel

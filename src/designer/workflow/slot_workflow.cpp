/*
 * Implements the slot workflow over shared state: the record being edited, the slot, the set, the
 * video size and an optional switcher link. Template file names come from the slot, the set and
 * the video size. Loading, saving and the bulk PIP-place write all go through those names. Every
 * write that depends on the name refuses while the video size is unknown. Each successful write is
 * followed by a notice through Notify. The set-wide commands build a plan first, and WritePlan
 * writes it and then sends the notices.
 */
#include "designer/workflow/slot_workflow.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

#include "link/switcher_link.h"
#include "storage/template_file.h"

namespace quorvel {

namespace {

// A template's name carries the video size: one written before the size is known would be named
// 0x0, and the switcher never reads it.
QString VideoUnknownText() {
    return QStringLiteral("Nada foi gravado: o tamanho do vídeo ainda não é conhecido. Espere a "
                          "prévia mostrar a imagem do programa e tente de novo.");
}

// The templates were written (`done`: "salvos" or "gravados"), but the switcher was not told of
// the `untold` slots: their layout picture names no switcher layout.
SlotOutcome UntoldNote(const QString& done, const QStringList& untold) {
    // The slots are joined with ", ", so untold slots 1 and 3 read "PIP A, PIP C".
    return {SlotOutcome::Kind::Note,
            QStringLiteral("Os modelos foram %1, mas o switcher não foi avisado de %2: escolha a "
                           "imagem do layout desses modelos e salve de novo.")
                .arg(done, untold.join(QStringLiteral(", ")))};
}

} // namespace

QString SlotCaption(int slot) {
    // The slot number is offset from 'A': slot 1 gives "PIP A", slot 6 gives "PIP F".
    return QStringLiteral("PIP ") + QChar(u'A' + (slot - 1));
}

void CopyPlace(const TPipEntry& from, TPipEntry& to) {
    // Only the four place fields are written; every other field of `to` keeps its value.
    to.PosX = from.PosX;
    to.PosY = from.PosY;
    to.Width = from.Width;
    to.Height = from.Height;
}

QString SlotWorkflow::FileName(int slot) const {
    // Changing the set or the video size changes which file every reading and writing method uses.
    return TemplateFileName(slot, m_set, m_video);
}

QStringList SlotWorkflow::AllSlotFiles() const {
    QStringList names;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        names << FileName(slot);
    }
    return names;
}

bool SlotWorkflow::LoadSlot(int slot) {
    // The slot switches even when the load fails.
    m_slot = slot;
    return LoadTemplateFile(FileName(slot), m_record);
}

std::optional<QString> SlotWorkflow::SaveRefusal() const {
    // The slot is checked before the video size, so with neither known the operator is told to
    // pick a slot first.
    if (m_slot < 1 || m_slot > kSlotCount) {
        return QStringLiteral("Escolha um modelo, de PIP A a PIP F, antes de salvar.");
    }
    if (!VideoKnown()) {
        return VideoUnknownText();
    }
    return std::nullopt;
}

std::vector<LayoutProblem> SlotWorkflow::Problems() const {
    return CheckLayout(m_record, m_video, m_inputCount);
}

SlotOutcome SlotWorkflow::Save(int pickerIndex) {
    if (const std::optional<QString> refusal = SaveRefusal()) {
        return {SlotOutcome::Kind::Error, *refusal};
    }
    // The picture index lives in the first entry's PIPType. It stays in the record even if the
    // write below throws.
    m_record[0].PIPType = pickerIndex;
    try {
        SaveTemplateFile(FileName(m_slot), m_record);
    } catch (const std::exception& e) { // TemplateSaveError names the file and the reason
        return {SlotOutcome::Kind::Error, QString::fromUtf8(e.what())};
    }
    // A failed notice is a Note, and Saved() still reports true: the file is already on disk.
    if (!Notify(m_slot, pickerIndex)) {
        return {SlotOutcome::Kind::Note,
                QStringLiteral("O modelo foi salvo, mas o switcher não foi avisado: escolha a "
                               "imagem do layout e salve de novo.")};
    }
    // The default outcome is Done with an empty message.
    return {};
}

std::array<std::optional<TPipSetup>, kSlotCount> SlotWorkflow::SavedLayouts() const {
    std::array<std::optional<TPipSetup>, kSlotCount> layouts{};
    // With no video size the files are not touched at all, and all six entries stay empty.
    if (!VideoKnown()) {
        return layouts;
    }
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        TPipSetup setup = InitialPipSetup();
        if (LoadTemplateFile(FileName(slot), setup)) {
            // A slot's entry is filled only when its load reports success.
            layouts[static_cast<std::size_t>(slot - 1)] = setup;
        }
    }
    return layouts;
}

QString SlotWorkflow::AllSlotsQuestion(int pip) const {
    // `pip` is 1-based: PIP 1 reads m_record[0].
    const TPipEntry& e = m_record[static_cast<std::size_t>(pip - 1)];
    return QStringLiteral("Aplicar a posição e o tamanho do PIP %1 (%2, %3, %4 x %5) ao PIP %1 dos "
                          "seis modelos? Estes arquivos serão gravados:\n\n%6\n\nModelos que ainda "
                          "não existem são criados a partir do layout atual.")
        .arg(pip)
        .arg(e.PosX)
        .arg(e.PosY)
        .arg(e.Width)
        .arg(e.Height)
        .arg(AllSlotFiles().join(u'\n'));
}

SlotOutcome SlotWorkflow::ApplyPlaceToAllSlots(int pip) {
    if (!VideoKnown()) {
        return {SlotOutcome::Kind::Error, VideoUnknownText()};
    }
    const auto index = static_cast<std::size_t>(pip - 1);
    // A copy of the source entry. The loop only ever edits `setup`, so the record itself is never
    // changed.
    const TPipEntry source = m_record[index];
    QStringList failures;
    QStringList untold; // saved slots whose layout picture does not name a switcher layout
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        TPipSetup setup = m_record;
        // The load result is ignored on purpose. A slot without a readable file keeps the record's
        // copy as its starting layout.
        LoadTemplateFile(FileName(slot), setup);
        CopyPlace(source, setup[index]);
        try {
            SaveTemplateFile(FileName(slot), setup);
        } catch (const std::exception& e) {
            failures << QString::fromUtf8(e.what());
            // A failed slot gets no notice, and the loop goes on, so some slots can be written
            // while others fail.
            continue;
        }
        // The notice carries the picture index of the layout just written: the file's own, or the
        // record's when the slot had no file.
        if (!Notify(slot, setup[0].PIPType)) {
            untold << SlotCaption(slot);
        }
    }
    // Write failures outrank untold slots; any untold list is dropped from the outcome.
    if (!failures.isEmpty()) {
        return {SlotOutcome::Kind::Error, failures.join(u'\n')};
    }
    if (!untold.isEmpty()) {
        return UntoldNote(QStringLiteral("salvos"), untold);
    }
    return {};
}

TemplatePlan SlotWorkflow::PlanConvert(VideoSize to) const {
    if (!VideoKnown()) {
        return {{}, VideoUnknownText()};
    }
    // Converting to the current size would rewrite each file under its own name, so it is refused.
    if (to == m_video) {
        return {
            {},
            QStringLiteral("Os modelos já estão em %1x%2, o tamanho do vídeo: nada a converter.")
                .arg(to.width)
                .arg(to.height)};
    }
    TemplatePlan plan = PlanScaleSet(StreviaDataFolder(), m_set, m_video, to);
    if (!plan.Ok()) {
        plan.error = QStringLiteral("Nada foi convertido: %1.").arg(plan.error);
    }
    return plan;
}

TemplatePlan SlotWorkflow::PlanImport(const QString& setFile) const {
    TemplatePlan plan = PlanImportTemplateSet(setFile, StreviaDataFolder(), m_set);
    if (!plan.Ok()) {
        plan.error = QStringLiteral("Nada foi importado: %1.").arg(plan.error);
    }
    return plan;
}

QString SlotWorkflow::PlanQuestion(const QString& what, const TemplatePlan& plan) {
    QStringList lines;
    for (const PlannedTemplate& f : plan.files) {
        // Only file names are listed; the folder is left out.
        lines << QFileInfo(f.path).fileName() +
                     (f.exists ? QStringLiteral("  (já existe: será substituído)") : QString());
    }
    const qsizetype existing = plan.ExistingPaths().size();
    return QStringLiteral("%1 Estes arquivos serão gravados:\n\n%2\n\n%3")
        .arg(what, lines.join(u'\n'),
             existing == 0 ? QStringLiteral("Nenhum deles existe ainda.")
                           : QStringLiteral("Arquivos que já existem e serão substituídos: %1.")
                                 .arg(existing));
}

SlotOutcome SlotWorkflow::WritePlan(const TemplatePlan& plan) {
    const PlanWriteResult result = WriteTemplatePlan(plan, ExistingTargets::ReplaceListed);
    // A non-empty `refused` returns before any notice is sent.
    if (!result.refused.isEmpty()) {
        return {SlotOutcome::Kind::Error,
                QStringLiteral("Nada foi gravado: \"%1\" passou a existir depois da pergunta. "
                               "Tente de novo para vê-lo na lista.")
                    .arg(QDir::toNativeSeparators(result.refused))};
    }
    QStringList untold; // written slots whose layout picture does not name a switcher layout
    for (const PlannedTemplate& f : plan.files) {
        if (!result.written.contains(f.path)) {
            // The loop stops at the first planned file that was not written. Only the files before
            // it are considered for a notice.
            break;
        }
        // The switcher reads the templates of its own video size only.
        if (f.video == m_video) {
            // The picture index is read from the first entry of the bytes that were written.
            if (!Notify(f.slot, TemplateSetup(f.bytes)[0].PIPType)) {
                untold << SlotCaption(f.slot);
            }
        }
    }
    // A write error outranks untold slots. It reports how many files were written out of those
    // planned, for example "2 de 6".
    if (!result.error.isEmpty()) {
        return {SlotOutcome::Kind::Error,
                QStringLiteral("%1\n\n%2 de %3 arquivos foram gravados antes.")
                    .arg(result.error)
                    .arg(result.written.size())
                    .arg(plan.files.size())};
    }
    if (!untold.isEmpty()) {
        return UntoldNote(QStringLiteral("gravados"), untold);
    }
    return {SlotOutcome::Kind::Done,
            QStringLiteral("Modelos gravados: %1.").arg(result.written.size())};
}

SlotOutcome SlotWorkflow::ExportSet(const QString& setFile) const {
    const TemplateSet set = CollectTemplateSet(StreviaDataFolder(), m_set);
    QString error = set.error;
    // The set file is saved only when collecting the set found no error. An empty string from
    // SaveTemplateSetFile counts as success.
    if (error.isEmpty()) {
        error = SaveTemplateSetFile(setFile, set);
    }
    if (!error.isEmpty()) {
        return {SlotOutcome::Kind::Error, QStringLiteral("Nada foi exportado: %1.").arg(error)};
    }
    return {SlotOutcome::Kind::Done,
            QStringLiteral("Modelos do conjunto %1 exportados para \"%2\": %3.")
                .arg(m_set)
                .arg(QDir::toNativeSeparators(setFile))
                .arg(set.templates.size())};
}

bool SlotWorkflow::Notify(int slot, int pickerIndex) {
    // With no link, NotifyTemplateSaved is never called and the result is true.
    return m_link == nullptr || m_link->NotifyTemplateSaved(slot, pickerIndex);
}

} // namespace quorvel

// The slot bar, the layout buttons and the layout picker, and saving: "Salvar" with the checks
// before it, the slot thumbnails, and one PIP's place put into all six slots. The slot workflow
// loads, checks, writes and tells the switcher; here the operator is asked and told.

#include <QAbstractButton>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <utility>

#include "designer/ask_first.h"
#include "designer/frm_quorvel.h"
#include "designer/pictures.h"

namespace quorvel {

// Builds a window-modal question box that deletes itself when closed and runs go only when the
// accept button is clicked. Cancel is the default button, so Enter or Escape clicks Cancel and go
// does not run. The box is returned so the caller can keep track of it or raise it while it is
// open.
QMessageBox* AskFirst(QWidget* parent, QMessageBox::Icon icon, const char* name,
                      const QString& text, const Choice& yes, const char* cancelName,
                      std::function<void()> go) {
    // open() below does not block, so go runs later through the buttonClicked connection, never
    // before AskFirst returns.
    auto* box = new QMessageBox(icon, parent->windowTitle(), text, QMessageBox::NoButton, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton* goButton = box->addButton(yes.caption, QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    goButton->setObjectName(QString::fromLatin1(yes.name));
    cancel->setObjectName(QString::fromLatin1(cancelName));
    for (QPushButton* button : {goButton, cancel}) {
        button->setAccessibleName(button->text());
    }
    box->setDefaultButton(cancel);
    // The connection's context is parent, so the lambda and the go moved into it are dropped if
    // parent is destroyed first.
    QObject::connect(box, &QMessageBox::buttonClicked, parent,
                     [goButton, go = std::move(go)](QAbstractButton* clicked) {
                         if (clicked == goButton) {
                             go();
                         }
                     });
    box->open();
    return box;
}

// Keeps three views on the same input count: the input lists, the slot workflow and, when there is
// one, the selected PIP.
void TfrmQuorvel::SetQuantPreview(int iQuant) {
    m_oInputLists.SetQuantPreview(iQuant);
    m_slots.SetInputCount(iQuant);
    if (m_oSelectedPIP) {
        m_oSelectedPIP->SetInputCount(iQuant);
    }
}

void TfrmQuorvel::FillPIPTypeList() {
    // Item i shows layout picture i and is captioned with its number, so an item's index is the
    // picture index that records keep in PIPType.
    for (int i = 0; i < kLayoutPictureCount; ++i) {
        ComboPIPType->addItem(QIcon(LayoutPicture(i)), QStringLiteral(" %1 ").arg(i));
    }
    // No item is chosen until a slot or a layout button sets one.
    ComboPIPType->setCurrentIndex(-1);
}

void TfrmQuorvel::ButPIP1Click(QAbstractButton* sender) {
    // The slot number is carried in the button's "tag" property, and it is set before LoadPIPSetup
    // reads the slot.
    m_slots.SetSlot(sender->property("tag").toInt());
    LoadPIPSetup();
}

void TfrmQuorvel::Button1Click(QAbstractButton* sender) {
    ApplyLayoutButtonOf(sender);
}
void TfrmQuorvel::Button4Click(QAbstractButton* sender) {
    ApplyLayoutButtonOf(sender);
}
void TfrmQuorvel::Button5Click(QAbstractButton* sender) {
    ApplyLayoutButtonOf(sender);
}
void TfrmQuorvel::Button6Click(QAbstractButton* sender) {
    ApplyLayoutButtonOf(sender);
}
void TfrmQuorvel::Button7Click(QAbstractButton* sender) {
    ApplyLayoutButtonOf(sender);
}

// All the layout buttons share this handler, and the button's object name picks the preset; an
// unknown name is ignored. RecordChanged runs before LoadSelectedPIP so that the selected PIP is
// reloaded from the changed record.
void TfrmQuorvel::ApplyLayoutButtonOf(QAbstractButton* sender) {
    const PresetInfo* preset = FindPreset(sender->objectName());
    if (preset == nullptr) {
        return;
    }
    ComboPIPType->setCurrentIndex(preset->pickerItem);
    ApplyLayoutButton(*preset, m_oInputLists.Numbers(), Video(), m_slots.Record());
    RecordChanged();
    LoadSelectedPIP();
}

void TfrmQuorvel::LoadPIPSetup() {
    // A missing or unreadable file keeps the layout on screen.
    if (m_slots.LoadSlot(m_slots.Slot())) {
        RecordChanged();
    }
    // The first entry carries the slot's picture index and profile. An out-of-range index, such as
    // 7 with 5 items or a negative one, clears the picker to -1 rather than picking a wrong item.
    const TPipEntry& first = m_slots.Record()[0];
    ComboPIPType->setCurrentIndex(
        first.PIPType >= 0 && first.PIPType < ComboPIPType->count() ? first.PIPType : -1);
    ShowRecordInputsAndProfile();
    LoadSelectedPIP();
    // The PIPs selected with it belonged to the layout before.
    m_overlay->SetSelection({SelectedPip()});
}

void TfrmQuorvel::ShowRecordInputsAndProfile() {
    // PIPs are counted from 1 but the record from 0, so PIP 3 shows Record()[2].InputIndex.
    for (int pip = 1; pip <= static_cast<int>(kPipCount); ++pip) {
        m_oInputLists.ShowInput(pip,
                                m_slots.Record()[static_cast<std::size_t>(pip - 1)].InputIndex);
    }
    m_iProfileIndex = m_slots.Record()[0].ProfileIndex;
    ShowProfileButton();
}

void TfrmQuorvel::ShowProfileButton() {
    // Profiles are counted from 1, so profile 2 checks m_layoutButtons[1]. A value of 0, or one
    // past the last button, checks nothing and leaves the current check as it is.
    if (m_iProfileIndex >= 1 && m_iProfileIndex <= static_cast<int>(m_layoutButtons.size())) {
        m_layoutButtons[static_cast<std::size_t>(m_iProfileIndex - 1)]->setChecked(true);
    }
}

bool TfrmQuorvel::VideoSizeKnownOrSay() {
    if (m_slots.VideoKnown()) {
        return true;
    }
    ShowMessage(m_slots.SaveRefusal().value_or(QString()), true);
    return false;
}

void TfrmQuorvel::ButtonAplicarClick() {
    if (const std::optional<QString> refusal = m_slots.SaveRefusal()) {
        ShowMessage(*refusal, true);
        return;
    }
    // A second click while the check list is open only brings that list forward; it does not stack
    // another one.
    if (m_saveCheckBox != nullptr) {
        m_saveCheckBox->raise();
        return; // the list is still open
    }
    const std::vector<LayoutProblem> problems = m_slots.Problems();
    if (problems.empty()) {
        SaveSlot(); // one click when all is well
        return;
    }
    QStringList lines;
    for (const LayoutProblem& problem : problems) {
        lines << QStringLiteral("• ") + problem.text;
    }
    m_saveCheckBox = AskFirst(this, QMessageBox::Warning, "VerificacaoSalvar",
                              QStringLiteral("O layout tem problemas:\n\n%1\n\nSalvar mesmo assim?")
                                  .arg(lines.join(u'\n')),
                              {"SalvarAssimMesmo", QStringLiteral("Salvar assim mesmo")},
                              "CancelarSalvar", [this] { SaveSlot(); });
    // Clearing the pointer when the box finishes lets the next click build a new list; the box
    // deletes itself on close.
    connect(m_saveCheckBox, &QDialog::finished, this, [this] { m_saveCheckBox = nullptr; });
}

void TfrmQuorvel::SaveSlot() {
    // The picker's index is saved into the record, and it is -1 when no item is chosen.
    const SlotOutcome outcome = m_slots.Save(ComboPIPType->currentIndex());
    RecordChanged(); // the record carries the layout picture's index now
    if (outcome.Saved()) {
        // Thumbnails are redrawn only when the slot was written, but the outcome message is shown
        // either way.
        RefreshSlotThumbnails();
    }
    ShowOutcome(outcome);
}

void TfrmQuorvel::ShowOutcome(const SlotOutcome& outcome) {
    // Done shows nothing. Every other kind shows its message, marked as an error only for Error.
    if (outcome.kind != SlotOutcome::Kind::Done) {
        ShowMessage(outcome.message, outcome.kind == SlotOutcome::Kind::Error);
    }
}

void TfrmQuorvel::AskApplyGeometryToAllSlots() {
    if (!VideoSizeKnownOrSay()) {
        return;
    }
    AskFirst(this, QMessageBox::Question, "AplicarEmTodos", m_slots.AllSlotsQuestion(SelectedPip()),
             {"AplicarEmTodosSim", QStringLiteral("Aplicar e gravar")}, "AplicarEmTodosNao",
             [this] { ApplyGeometryToAllSlots(); });
}

void TfrmQuorvel::ApplyGeometryToAllSlots() {
    // SelectedPip() is read again here, when the operator accepts, and not when the question was
    // asked.
    const SlotOutcome outcome = m_slots.ApplyPlaceToAllSlots(SelectedPip());
    // The layout on screen has the place already: it becomes an edit that can be undone.
    RecordChanged();
    LoadSelectedPIP();
    RefreshSlotThumbnails();
    ShowOutcome(outcome);
}

void TfrmQuorvel::RefreshSlotThumbnails() {
    // Tile i shows slot i + 1: a thumbnail of saved[i] when that slot has a saved layout,
    // otherwise the plain numbered tile.
    const auto saved = m_slots.SavedLayouts();
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        QToolButton* tile = m_tiles[i];
        const int slot = static_cast<int>(i) + 1;
        tile->setIcon(saved[i] ? SlotThumbnailPicture(slot, tile->iconSize(), *saved[i], Video())
                               : SlotTilePicture(slot, tile->iconSize().height()));
        tile->setProperty("thumbnail", saved[i].has_value());
    }
}

} // namespace quorvel

// Editing the layout on the preview with the mouse and the keyboard, undo and redo, the overlay
// options, and copying a PIP's look onto another.

#include <QAction>
#include <QComboBox>
#include <QInputDialog>

#include <algorithm>

#include "designer/frm_quorvel.h"

namespace quorvel {

namespace {

constexpr int kMinGridSize = 4;
constexpr int kMaxGridSize = 1000;

// The look of a PIP that copy and paste carry: its place, size, crop and border.
void CopyLook(const TPipEntry& from, TPipEntry& to) {
    CopyPlace(from, to);
    to.RecTop = from.RecTop;
    to.RecLeft = from.RecLeft;
    to.RecBottom = from.RecBottom;
    to.RecRight = from.RecRight;
    to.Border = from.Border;
    to.BorderColor = from.BorderColor;
}

} // namespace

void TfrmQuorvel::ApplyOverlayOptions() {
    m_iGridSize = std::clamp(m_iGridSize, kMinGridSize, kMaxGridSize);
    OverlayOptions options;
    options.safeAreas = m_bShowSafeAreas;
    options.grid = m_bShowGrid;
    options.gridSize = m_iGridSize;
    options.snapping = m_bSnapping;
    m_overlay->SetOptions(options);
}

void TfrmQuorvel::AskGridSize() {
    auto* ask = new QInputDialog(this);
    ask->setObjectName(QStringLiteral("TamanhoGrade"));
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowModality(Qt::WindowModal);
    ask->setWindowTitle(windowTitle());
    ask->setLabelText(QStringLiteral("Tamanho da grade, em pixels do vídeo:"));
    ask->setInputMode(QInputDialog::IntInput);
    ask->setIntRange(kMinGridSize, kMaxGridSize);
    ask->setIntValue(m_iGridSize);
    connect(ask, &QInputDialog::intValueSelected, this, [this](int value) {
        m_iGridSize = value;
        ApplyOverlayOptions();
    });
    ask->open();
}

void TfrmQuorvel::UpdateEditActions() {
    if (m_undoAction != nullptr) {
        m_undoAction->setEnabled(m_history.CanUndo());
        m_redoAction->setEnabled(m_history.CanRedo());
        m_pasteAction->setEnabled(m_copiedLook.has_value());
    }
}

void TfrmQuorvel::Undo() {
    if (m_overlay->Dragging()) {
        return; // the drag's step is not closed yet
    }
    if (const std::optional<TPipSetup> back = m_history.Undo()) {
        RestoreRecord(*back);
    }
}

void TfrmQuorvel::Redo() {
    if (m_overlay->Dragging()) {
        return;
    }
    if (const std::optional<TPipSetup> forward = m_history.Redo()) {
        RestoreRecord(*forward);
    }
}

void TfrmQuorvel::RestoreRecord(const TPipSetup& setup) {
    m_bRestoring = true;
    m_slots.Record() = setup;
    RecordChanged();
    m_bRestoring = false;
    ShowRecordInputsAndProfile();
    LoadSelectedPIP(); // the grid shows the record again; the borders follow
    UpdateEditActions();
}

void TfrmQuorvel::SelectPip(int pip) {
    if (pip >= 1 && pip <= static_cast<int>(kPipCount)) {
        ComboPIP->setCurrentIndex(pip - 1); // ComboPIPChange loads the grid
        m_overlay->SetSelectedPip(pip);
    }
}

void TfrmQuorvel::NudgeByKey(int dx, int dy, int times) {
    const int step = m_iFatorAjuste * times;
    if (dx != 0) {
        MoveHorizontal(dx * step);
    }
    if (dy != 0) {
        MoveVertical(dy * step);
    }
}

void TfrmQuorvel::ZoomByKey(int direction) {
    ZoomSelectedPIP(direction);
}

void TfrmQuorvel::OverlayDragged(int pip, const TPipEntry& entry) {
    m_slots.Record()[static_cast<std::size_t>(pip - 1)] = entry;
    RecordChanged();
}

void TfrmQuorvel::OverlayDragFinished() {
    m_history.EndGroup();
    LoadSelectedPIP(); // the grid follows, as after " Atribuir"
    UpdateEditActions();
}

void TfrmQuorvel::CopyPipLook() {
    m_copiedLook = SelectedEntry();
    UpdateEditActions();
}

void TfrmQuorvel::PastePipLook() {
    if (!m_copiedLook) {
        return;
    }
    CopyLook(*m_copiedLook, SelectedEntry());
    RecordChanged();
    LoadSelectedPIP();
}

} // namespace quorvel

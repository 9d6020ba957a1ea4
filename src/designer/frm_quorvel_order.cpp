// The PIPs' drawing order and exchanging PIPs: PIP 1 is drawn first, PIP 4 on top.

#include <QAction>
#include <QMenu>

#include "core/pip_order.h"
#include "designer/frm_quorvel.h"

namespace quorvel {

// Ctrl+] and Ctrl+[ move the selected PIP one place in the drawing order; below them come one swap
// action and one input swap per PIP, kept at index pip - 1, and their enabled states are set once
// all exist.
void TfrmQuorvel::BuildOrderMenu(QMenu* menu) {
    m_forwardAction = AddEditAction(
        menu, QStringLiteral("AcaoTrazerParaFrente"), QStringLiteral("Trazer para a frente"),
        [this] { MovePipInOrder(true); }, QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
    m_backwardAction = AddEditAction(
        menu, QStringLiteral("AcaoEnviarParaTras"), QStringLiteral("Enviar para trás"),
        [this] { MovePipInOrder(false); }, QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
    QMenu* swap = menu->addMenu(QStringLiteral("Trocar com outro PIP"));
    swap->setObjectName(QStringLiteral("MenuTrocarPIP"));
    QMenu* inputs = menu->addMenu(QStringLiteral("Trocar entradas com outro PIP"));
    inputs->setObjectName(QStringLiteral("MenuTrocarEntradas"));
    for (int pip = 1; pip <= static_cast<int>(kPipCount); ++pip) {
        const QString n = QString::number(pip);
        m_swapActions[static_cast<std::size_t>(pip - 1)] = AddEditAction(
            swap, QStringLiteral("AcaoTrocarPIP") + n, QStringLiteral("Trocar com o PIP ") + n,
            [this, pip] { SwapSelectedPipWith(pip, false); });
        m_swapInputActions[static_cast<std::size_t>(pip - 1)] =
            AddEditAction(inputs, QStringLiteral("AcaoTrocarEntradas") + n,
                          QStringLiteral("Trocar entradas com o PIP ") + n,
                          [this, pip] { SwapSelectedPipWith(pip, true); });
    }
    UpdateOrderActions();
}

// A null forward action means the menu was never built, and the other actions are not there
// either.
void TfrmQuorvel::UpdateOrderActions() {
    if (m_forwardAction == nullptr) {
        return;
    }
    const int selected = SelectedPip();
    // With PIP 1 selected, forward is on, backward is off, and the swap and input swap with PIP 1
    // are off.
    m_forwardAction->setEnabled(selected < static_cast<int>(kPipCount));
    m_backwardAction->setEnabled(selected > 1);
    for (std::size_t i = 0; i < kPipCount; ++i) {
        const bool other = static_cast<int>(i) + 1 != selected;
        m_swapActions[i]->setEnabled(other);
        m_swapInputActions[i]->setEnabled(other);
    }
}

// The record helpers return the PIP's new number; an unchanged number means nothing moved and
// nothing is recorded.
void TfrmQuorvel::MovePipInOrder(bool forward) {
    const int selected = SelectedPip();
    const int now = forward ? BringPipForward(m_slots.Record(), selected)
                            : SendPipBackward(m_slots.Record(), selected);
    if (now == selected) {
        return; // already on top, or at the bottom
    }
    PipsExchanged(now);
}

void TfrmQuorvel::SwapSelectedPipWith(int pip, bool inputsOnly) {
    const int selected = SelectedPip();
    // Swapping a PIP with itself or with a number outside 1..kPipCount changes nothing.
    if (pip == selected || pip < 1 || pip > static_cast<int>(kPipCount)) {
        return;
    }
    if (inputsOnly) {
        SwapPipInputs(m_slots.Record(), selected, pip);
        PipsExchanged(selected); // no PIP moved: the selection stays
    } else {
        SwapPips(m_slots.Record(), selected, pip);
        // The selection follows the exchanged PIP to its new number.
        PipsExchanged(pip);
    }
}

// The record is marked changed and the inputs shown before the grid reloads; a combo set to the
// index it already has signals no change, so an unchanged selection reloads the grid directly.
void TfrmQuorvel::PipsExchanged(int select) {
    RecordChanged();
    ShowRecordInputsAndProfile();
    if (select == SelectedPip()) {
        LoadSelectedPIP();
    } else {
        SelectPip(select); // loads the grid
    }
}

} // namespace quorvel

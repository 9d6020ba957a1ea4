// Several PIPs selected at once (Shift+click on the preview, Shift in the PIP selector, or the
// "Selecionar também" menu), and the commands that align, distribute and size them alike. Each
// command is one step to undo.

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <utility>

#include "designer/frm_quorvel.h"

namespace quorvel {

namespace {

// Shift with a choice in the open PIP selector adds that PIP to the selection (or takes it out)
// instead of selecting it alone; the selector stays on the first selected PIP.
class ShiftChoiceFilter : public QObject {
public:
    ShiftChoiceFilter(QComboBox* combo, std::function<void(int)> toggle)
        : QObject(combo)
        , m_combo(combo)
        , m_toggle(std::move(toggle)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only a click or a key is looked at: other events also come while the selector is being
        // destroyed, when it may no longer be asked for its view.
        if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::KeyPress) {
            return false;
        }
        QAbstractItemView* view = m_combo->view();
        QModelIndex chosen;
        if (event->type() == QEvent::MouseButtonRelease && watched == view->viewport()) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                mouse->modifiers().testFlag(Qt::ShiftModifier)) {
                chosen = view->indexAt(mouse->position().toPoint());
            }
        } else if (event->type() == QEvent::KeyPress && watched == view) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                key->modifiers().testFlag(Qt::ShiftModifier)) {
                chosen = view->currentIndex();
            }
        }
        if (!chosen.isValid()) {
            return false;
        }
        m_combo->hidePopup();
        m_toggle(chosen.row() + 1);
        return true;
    }

private:
    QComboBox* m_combo;
    std::function<void(int)> m_toggle;
};

struct ArrangeItem {
    const char* name;
    const char* caption;
    QKeyCombination keys;
    ArrangeCommand command;
};

// With the preview focused, as the nudge keys; Ctrl+Shift so that they clash with none of them.
const ArrangeItem kArrangeItems[] = {
    {"AcaoAlinharEsquerda", "Alinhar à esquerda", Qt::CTRL | Qt::SHIFT | Qt::Key_Left,
     ArrangeCommand::AlignLeft},
    {"AcaoAlinharDireita", "Alinhar à direita", Qt::CTRL | Qt::SHIFT | Qt::Key_Right,
     ArrangeCommand::AlignRight},
    {"AcaoAlinharTopo", "Alinhar ao topo", Qt::CTRL | Qt::SHIFT | Qt::Key_Up,
     ArrangeCommand::AlignTop},
    {"AcaoAlinharBase", "Alinhar à base", Qt::CTRL | Qt::SHIFT | Qt::Key_Down,
     ArrangeCommand::AlignBottom},
    {"AcaoCentralizarHorizontal", "Centralizar na horizontal", Qt::CTRL | Qt::SHIFT | Qt::Key_H,
     ArrangeCommand::CenterHorizontal},
    {"AcaoCentralizarVertical", "Centralizar na vertical", Qt::CTRL | Qt::SHIFT | Qt::Key_V,
     ArrangeCommand::CenterVertical},
    {"AcaoDistribuirHorizontal", "Distribuir na horizontal", Qt::CTRL | Qt::SHIFT | Qt::Key_J,
     ArrangeCommand::DistributeHorizontal},
    {"AcaoDistribuirVertical", "Distribuir na vertical", Qt::CTRL | Qt::SHIFT | Qt::Key_K,
     ArrangeCommand::DistributeVertical},
    {"AcaoMesmaLargura", "Mesma largura", Qt::CTRL | Qt::SHIFT | Qt::Key_L,
     ArrangeCommand::SameWidth},
    {"AcaoMesmaAltura", "Mesma altura", Qt::CTRL | Qt::SHIFT | Qt::Key_A,
     ArrangeCommand::SameHeight},
};

QString PipList(const std::vector<int>& pips) {
    QStringList names;
    for (int pip : pips) {
        names << QStringLiteral("PIP %1").arg(pip);
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

void TfrmQuorvel::BuildArrangeMenu(QMenu* editMenu) {
    QMenu* also = editMenu->addMenu(QStringLiteral("Selecionar também"));
    also->setObjectName(QStringLiteral("MenuSelecionarTambem"));
    for (int pip = 1; pip <= static_cast<int>(kPipCount); ++pip) {
        // The check mark follows the selection, which ToggleInSelection may refuse to change.
        QAction* action = AddEditAction(also, QStringLiteral("AcaoSelecionarTambemPIP%1").arg(pip),
                                        QStringLiteral("PIP %1").arg(pip),
                                        [this, pip] { ToggleInSelection(pip); });
        action->setCheckable(true);
        m_alsoSelectActions[static_cast<std::size_t>(pip - 1)] = action;
    }

    m_arrangeMenu = editMenu->addMenu(QStringLiteral("Alinhar e distribuir"));
    m_arrangeMenu->setObjectName(QStringLiteral("MenuAlinhar"));
    // Says what the commands act on, and why some are off.
    m_selectionNote = m_arrangeMenu->addAction(QString());
    m_selectionNote->setObjectName(QStringLiteral("AcaoSelecaoAtual"));
    m_selectionNote->setEnabled(false);
    m_arrangeMenu->addSeparator();
    for (const ArrangeItem& item : kArrangeItems) {
        if (item.command == ArrangeCommand::DistributeHorizontal ||
            item.command == ArrangeCommand::SameWidth) {
            m_arrangeMenu->addSeparator();
        }
        const ArrangeCommand command = item.command;
        QAction* action = AddEditAction(
            m_arrangeMenu, QString::fromLatin1(item.name), QString::fromUtf8(item.caption),
            [this, command] { ArrangeSelection(command); }, QKeySequence(item.keys));
        m_arrangeActions.emplace_back(action, command);
    }

    connect(m_overlay, &EditOverlay::selectionToggled, this, &TfrmQuorvel::ToggleInSelection);
    connect(m_overlay, &EditOverlay::selectionChanged, this, &TfrmQuorvel::UpdateArrangeActions);
    connect(m_arrangeMenu, &QMenu::aboutToShow, this, &TfrmQuorvel::UpdateArrangeActions);
    // view() sets up the popup and its own filter first: this one, installed later, runs before it.
    (void)ComboPIP->view();
    auto* filter = new ShiftChoiceFilter(ComboPIP, [this](int pip) { ToggleInSelection(pip); });
    ComboPIP->view()->installEventFilter(filter);
    ComboPIP->view()->viewport()->installEventFilter(filter);
    UpdateArrangeActions();
}

void TfrmQuorvel::ToggleInSelection(int pip) {
    if (pip < 1 || pip > static_cast<int>(kPipCount) || m_overlay->Dragging()) {
        UpdateArrangeActions();
        return;
    }
    std::vector<int> selection = m_overlay->Selection();
    const auto at = std::find(selection.begin(), selection.end(), pip);
    if (at == selection.end()) {
        selection.push_back(pip);
    } else if (selection.size() > 1) {
        selection.erase(at); // when it was the first, the next one becomes the reference
    }
    m_overlay->SetSelection(selection);
    if (m_overlay->Selection().front() != SelectedPip()) {
        // ComboPIPChange loads the grid; the overlay keeps the others, its first being the same.
        ComboPIP->setCurrentIndex(m_overlay->Selection().front() - 1);
    }
    UpdateArrangeActions();
}

void TfrmQuorvel::UpdateArrangeActions() {
    if (m_arrangeMenu == nullptr) {
        return;
    }
    const std::vector<int>& selection = m_overlay->Selection();
    const int count = static_cast<int>(selection.size());
    for (const auto& [action, command] : m_arrangeActions) {
        action->setEnabled(count >= MinimumSelection(command));
    }
    for (std::size_t i = 0; i < kPipCount; ++i) {
        const int pip = static_cast<int>(i) + 1;
        m_alsoSelectActions[i]->setChecked(std::find(selection.begin(), selection.end(), pip) !=
                                           selection.end());
    }
    m_selectionNote->setText(
        count == 1 ? QStringLiteral("Selecionado: PIP %1, alinha ao quadro (Shift+clique ou "
                                    "\"Selecionar também\" para mais PIPs)")
                         .arg(selection.front())
                   : QStringLiteral("Selecionados: %1; referência: PIP %2%3")
                         .arg(PipList(selection))
                         .arg(selection.front())
                         .arg(count < 3 ? QStringLiteral(" (distribuir pede 3)") : QString()));
}

void TfrmQuorvel::ArrangeSelection(ArrangeCommand command) {
    if (m_overlay->Dragging()) {
        return; // the drag's step is not closed yet
    }
    const std::vector<int> selection = m_overlay->Selection();
    if (static_cast<int>(selection.size()) < MinimumSelection(command)) {
        return;
    }
    if (selection.size() == 1 && !VideoSizeKnownOrSay()) {
        return; // one PIP goes against the picture, whose size is not known yet
    }
    const std::optional<TPipSetup> arranged = Arrange(Struct(), selection, command, Video());
    if (!arranged) {
        return;
    }
    m_slots.Record() = *arranged;
    RecordChanged(); // one step, whatever the number of PIPs moved
    LoadSelectedPIP();
}

} // namespace quorvel

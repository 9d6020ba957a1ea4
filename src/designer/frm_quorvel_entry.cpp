// The grid's PosX, PosY, "Largura" and "Altura" read what is typed as a number, a share of the
// picture, a change of the value or a sum (core/value_entry.h); "Manter proporção" makes a typed
// width set the height (and the other way round) and keeps the proportions on the preview's resize
// handles. A text that gives no value leaves the row as it was and the line under the grid says
// why. Only the grid's working copy changes here: the layout, and with it the one undo step,
// follows at "&Aplicar".

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <limits>

#include "core/value_entry.h"
#include "designer/designer_log.h"
#include "designer/frm_quorvel.h"
#include "designer/property_grid.h"
#include "util/guarded.h"
#include "util/muldiv.h"

namespace quorvel {

namespace {

// The proportions of a PIP with no size yet: those of the picture of an HD layout.
constexpr int kDefaultAspectWidth = 16;
constexpr int kDefaultAspectHeight = 9;

bool IsEntryRow(const QString& property) {
    return property == u"PosX" || property == u"PosY" || property == u"Width" ||
           property == u"Height";
}

// Rows measured along the picture's height take their shares of the height.
bool IsVertical(const QString& property) {
    return property == u"PosY" || property == u"Height";
}

} // namespace

QWidget* TfrmQuorvel::BuildEntryControls(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("PanelEntrada"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(1, 2, 1, 2);
    column->setSpacing(2);

    const QString caption = QStringLiteral("Manter proporção");
    CheckManterProporcao = new QCheckBox(caption, panel);
    CheckManterProporcao->setObjectName(QStringLiteral("CheckManterProporcao"));
    CheckManterProporcao->setAccessibleName(caption);
    CheckManterProporcao->setToolTip(
        QStringLiteral("Largura e altura mudam juntas, na grade e nas alças da pré-visualização"));
    connect(CheckManterProporcao, &QCheckBox::toggled, this, &TfrmQuorvel::KeepProportionsToggled);
    column->addWidget(CheckManterProporcao);

    m_entryMessage = new QLabel(panel);
    m_entryMessage->setObjectName(QStringLiteral("MensagemGrade"));
    m_entryMessage->setWordWrap(true);
    m_entryMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_entryMessage->setStyleSheet(QStringLiteral("QLabel { color: rgb(255,196,110); }"));
    column->addWidget(m_entryMessage);

    connect(cxRTTIInspector1, &PropertyGrid::valueTextEdited, this,
            &TfrmQuorvel::GridValueTextEdited);
    return panel;
}

void TfrmQuorvel::LoadEntrySettings() {
    Guarded(lcDesigner, "reading the proportion lock from the settings", [&] {
        m_bKeepProportions = SaveDesktop1->AdicionarVariavel(QStringLiteral("KeepProportions"),
                                                             &m_bKeepProportions, false);
    });
    const QSignalBlocker quiet(CheckManterProporcao);
    CheckManterProporcao->setChecked(m_bKeepProportions);
    m_overlay->SetKeepProportions(m_bKeepProportions);
}

void TfrmQuorvel::KeepProportionsToggled(bool on) {
    m_bKeepProportions = on;
    m_overlay->SetKeepProportions(on);
}

void TfrmQuorvel::SetupEntryRow(int row) {
    if (IsEntryRow(cxRTTIInspector1->RowPropertyName(row))) {
        cxRTTIInspector1->SetRowEditor(row, RowEditor::ValueText);
    }
}

void TfrmQuorvel::ClearEntryMessage() {
    if (m_entryMessage != nullptr) {
        m_entryMessage->clear();
        m_entryMessage->setAccessibleName(QString());
    }
}

void TfrmQuorvel::GridValueTextEdited(int row, const QString& text) {
    PropertyGrid* grid = cxRTTIInspector1;
    const QString property = grid->RowPropertyName(row);
    const std::int32_t current = grid->RowValueText(row).toInt();
    const VideoSize video = m_slots.Video();
    const ValueEntryResult typed =
        ParseValueEntry(text, current, IsVertical(property) ? video.height : video.width);

    auto refuse = [&](const QString& reason) {
        const QString line = QStringLiteral("%1: %2; ficou %3.")
                                 .arg(grid->RowCaption(row), reason, QString::number(current));
        m_entryMessage->setText(line);
        m_entryMessage->setAccessibleName(line);
    };
    if (!typed.Ok()) {
        refuse(typed.reason);
        return;
    }

    // With the lock, the other side follows in the PIP's proportions as they were before.
    int otherRow = -1;
    std::int64_t other = 0;
    if (m_bKeepProportions && (property == u"Width" || property == u"Height")) {
        const int width = m_oSelectedPIP->Width();
        const int height = m_oSelectedPIP->Height();
        const bool sized = width > 0 && height > 0;
        const int aspectWidth = sized ? width : kDefaultAspectWidth;
        const int aspectHeight = sized ? height : kDefaultAspectHeight;
        const bool typedWidth = property == u"Width";
        otherRow =
            grid->RowOfProperty(typedWidth ? QStringLiteral("Height") : QStringLiteral("Width"));
        other = typedWidth ? MulDiv64(*typed.value, aspectHeight, aspectWidth)
                           : MulDiv64(*typed.value, aspectWidth, aspectHeight);
        if (other < std::numeric_limits<std::int32_t>::min() ||
            other > std::numeric_limits<std::int32_t>::max()) {
            refuse(QStringLiteral("%1 em proporção daria %2, que não cabe em 32 bits")
                       .arg(typedWidth ? QStringLiteral("a altura") : QStringLiteral("a largura"))
                       .arg(other));
            return;
        }
    }
    ClearEntryMessage();
    grid->SetRowValue(row, *typed.value);
    if (otherRow >= 0) {
        grid->SetRowValue(otherRow, static_cast<int>(other));
    }
}

} // namespace quorvel

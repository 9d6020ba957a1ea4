// The statistics line under the preview ("Mostrar estatísticas" in "Editar") and the "Sem sinal"
// marks on the PIPs whose input gives no picture. Both are read from the preview once a second.

#include <QLabel>
#include <QTimer>

#include "designer/frm_quorvel.h"
#include "designer/workflow/preview_statistics.h"

namespace quorvel {

namespace {

constexpr int kStatisticsIntervalMs = 1000;

} // namespace

void TfrmQuorvel::BuildStatistics(QWidget* parent) {
    m_statsLine = new QLabel(parent);
    m_statsLine->setObjectName(QStringLiteral("LinhaEstatisticas"));
    m_statsLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statsLine->setContentsMargins(6, 2, 6, 2);
    m_statsLine->setStyleSheet(QStringLiteral("QLabel { background-color: rgb(45,45,48);"
                                              " color: rgb(220,220,220); }"));
    m_statsLine->hide();
    m_statsTimer = new QTimer(this);
    m_statsTimer->setObjectName(QStringLiteral("TimerEstatisticas"));
    m_statsTimer->setInterval(kStatisticsIntervalMs);
    connect(m_statsTimer, &QTimer::timeout, this, &TfrmQuorvel::StatisticsTick);
}

void TfrmQuorvel::ShowStatistics(bool on) {
    m_bShowStatistics = on;
    m_statsLine->setVisible(on);
    if (on) {
        StatisticsTick(); // the line says something at once
    }
}

void TfrmQuorvel::StatisticsTick() {
    const PreviewStats stats = m_preview->Statistics();
    // The marks show whether or not the line does.
    m_overlay->SetNoSignal(NoSignalReasons(stats, m_slots.Record()));
    const std::optional<double> cpu = m_cpu.Sample();
    if (!m_bShowStatistics) {
        return;
    }
    const QString line = quorvel::StatisticsLine(stats, cpu, m_slots.Record());
    m_statsLine->setText(line);
    m_statsLine->setAccessibleName(line);
}

} // namespace quorvel

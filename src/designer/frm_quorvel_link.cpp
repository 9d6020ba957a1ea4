// The switcher link of the designer window: making it once the window has its native id, the
// window's title for the switcher, the switcher's restore request, minimise and restore, and
// letting the last notices go on the way out.

#include <QEvent>

#include <exception>

#include "designer/designer_log.h"
#include "designer/frm_quorvel.h"
#include "designer/minimise_policy.h"
#include "designer/null_link.h"

namespace quorvel {

void TfrmQuorvel::ConnectLink(const LinkFactory& factory) {
    if (factory) {
        try {
            m_link = factory(static_cast<quint64>(winId()));
        } catch (const std::exception& e) {
            qCWarning(lcDesigner, "the switcher link could not be made: %s", e.what());
        }
    }
    if (!m_link) {
        m_link = std::make_unique<NullLink>(static_cast<quint64>(winId()));
    }
    m_slots.SetLink(m_link.get());
    m_link->SetDesignerTitle(windowTitle());
    connect(m_link.get(), &SwitcherLink::restoreRequested, this,
            [this] { ProcessMessage(kRestoreInfo); });
    m_minimise = new MinimisePolicy(this, [this] { return m_link->SendMinimiseRequest(); });
}

void TfrmQuorvel::CloseLink() {
    // The link waits here for its notices on the way (a "Salvar" just before closing), so that
    // the halt at destruction cannot cut them off.
    m_link = std::make_unique<NullLink>(static_cast<quint64>(winId()));
    m_slots.SetLink(m_link.get());
}

void TfrmQuorvel::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange && m_link) {
        m_link->SetDesignerTitle(windowTitle());
    }
    if (m_minimise != nullptr) {
        m_minimise->WindowEvent(event);
    }
}

void TfrmQuorvel::HandleMinimizeRequest(Qt::WindowStates previous) {
    m_minimise->HandleMinimizeRequest(previous);
}

void TfrmQuorvel::ProcessMessage(qint32 info) {
    if (info == kRestoreInfo) {
        m_minimise->Restore();
    }
}

} // namespace quorvel

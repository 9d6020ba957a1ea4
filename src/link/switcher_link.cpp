/*
 * Forms the two notices out of the backend's SendStreviaMessage and SwitcherRunning, and keeps the
 * designer window id that every notice carries.
 */
#include "link/switcher_link.h"

namespace quorvel {

SwitcherLink::SwitcherLink(quint64 designerWindowId, QObject* parent)
    : QObject(parent)
    , m_designerWindowId(designerWindowId) {}

SwitcherLink::~SwitcherLink() = default;

// No backend here needs the title; the Windows backend overrides this.
void SwitcherLink::SetDesignerTitle(const QString& /*title*/) {}

bool SwitcherLink::NotifyTemplateSaved(qint32 slot, qint32 pickerIndex) {
    const std::optional<qint32> code = SavedTemplateCode(slot, pickerIndex);
    // No code formed, so nothing is queued.
    if (!code) {
        return false;
    }
    SendStreviaMessage(*code);
    return true;
}

bool SwitcherLink::SendMinimiseRequest() {
    // Asked before sending, so the caller knows whether to minimise.
    if (!SwitcherRunning()) {
        return false;
    }
    SendStreviaMessage(kMinimiseRequestCode);
    return true;
}

} // namespace quorvel

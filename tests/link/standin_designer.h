#pragma once
// Stands in for the designer window in the link tests: the wiring that the real window does with
// the link, with the window's own minimise and restore policy, and nothing else.

#include "designer/minimise_policy.h"
#include "link/switcher_link.h"

#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace quorvel::test {

class StandInDesigner : public QWidget {
    Q_OBJECT
public:
    StandInDesigner() {
        setWindowTitle(QStringLiteral("Quorvel"));
        auto* layout = new QVBoxLayout(this);
        for (QLineEdit* field : {m_first, m_second}) {
            layout->addWidget(field);
        }
        m_first->setAccessibleName(QStringLiteral("Primeiro"));
        m_second->setAccessibleName(QStringLiteral("Segundo"));
        // winId() makes the native window now; its id goes with every notice.
        m_link = SwitcherLink::Create(winId(), this);
        m_minimise = new MinimisePolicy(this, [this] { return m_link->SendMinimiseRequest(); });
        connect(m_link.get(), &SwitcherLink::restoreRequested, m_minimise,
                &MinimisePolicy::Restore);
    }

    SwitcherLink& link() { return *m_link; }
    QLineEdit* first() const { return m_first; }
    QLineEdit* second() const { return m_second; }

    // The end of "Salvar", once the template file is written.
    void NotifyTemplateSaved(int slot, int pickerIndex) {
        m_link->NotifyTemplateSaved(slot, pickerIndex);
    }

protected:
    void changeEvent(QEvent* event) override {
        if (m_minimise != nullptr) {
            m_minimise->WindowEvent(event);
        }
        QWidget::changeEvent(event);
    }

private:
    QLineEdit* m_first = new QLineEdit;
    QLineEdit* m_second = new QLineEdit;
    std::unique_ptr<SwitcherLink> m_link;
    MinimisePolicy* m_minimise = nullptr;
};

} // namespace quorvel::test

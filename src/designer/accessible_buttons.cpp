#include "designer/accessible_buttons.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVariant>

namespace quorvel {

namespace {

QMenu* MenuOf(const QAbstractButton* button) {
    if (const auto* tool = qobject_cast<const QToolButton*>(button)) {
        return tool->menu();
    }
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        return push->menu();
    }
    return nullptr;
}

QAccessible::Role RoleOf(const QAbstractButton* button) {
    if (qobject_cast<const QCheckBox*>(button) != nullptr) {
        return QAccessible::CheckBox;
    }
    if (qobject_cast<const QRadioButton*>(button) != nullptr) {
        return QAccessible::RadioButton;
    }
    return MenuOf(button) != nullptr ? QAccessible::ButtonMenu : QAccessible::Button;
}

class ClickableButton final : public QAccessibleWidget {
public:
    explicit ClickableButton(QAbstractButton* button)
        : QAccessibleWidget(button, RoleOf(button)) {}

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(object()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            QString name = button()->accessibleName();
            if (name.isEmpty()) {
                name = button()->text();
                name.remove(u'&');
            }
            return name;
        }
        if (t == QAccessible::Description && button()->accessibleDescription().isEmpty()) {
            return button()->toolTip();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const QAbstractButton* b = button();
        s.checkable = b->isCheckable();
        s.checked = b->isChecked();
        s.pressed = b->isDown();
        s.hasPopup = MenuOf(b) != nullptr;
        if (const auto* push = qobject_cast<const QPushButton*>(b)) {
            s.defaultButton = push->isDefault();
        }
        return s;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (button()->isEnabled()) {
            if (MenuOf(button()) != nullptr) {
                names << showMenuAction();
            }
            names << pressAction();
            if (button()->isCheckable()) {
                names << toggleAction();
            }
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        QAbstractButton* b = button();
        if (name != pressAction() && name != toggleAction() && name != showMenuAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (!b->isEnabled()) {
            return;
        }
        if (MenuOf(b) != nullptr) {
            // The menu runs a loop of its own: it opens once the accessibility call has returned.
            QPointer<QAbstractButton> guard(b);
            QMetaObject::invokeMethod(
                b,
                [guard] {
                    if (auto* tool = qobject_cast<QToolButton*>(guard.data())) {
                        tool->showMenu();
                    } else if (auto* push = qobject_cast<QPushButton*>(guard.data())) {
                        push->showMenu();
                    }
                },
                Qt::QueuedConnection);
            return;
        }
        // As the mouse does: a checkable button changes its state and its handler runs.
        b->click();
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == pressAction() && !button()->shortcut().isEmpty()) {
            return {button()->shortcut().toString(QKeySequence::NativeText)};
        }
        return QAccessibleWidget::keyBindingsForAction(name);
    }

    // The menu, open or not, so that its items are found by their text under the button.
    int childCount() const override {
        return QAccessibleWidget::childCount() + (MenuOf(button()) != nullptr ? 1 : 0);
    }
    QAccessibleInterface* child(int index) const override {
        const int own = QAccessibleWidget::childCount();
        if (index == own) {
            if (QMenu* menu = MenuOf(button())) {
                return QAccessible::queryAccessibleInterface(menu);
            }
        }
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (QMenu* menu = MenuOf(button());
            menu != nullptr && child != nullptr && child->object() == menu) {
            return QAccessibleWidget::childCount();
        }
        return QAccessibleWidget::indexOfChild(child);
    }
};

constexpr char kContextMenuProperty[] = "quorvelAccessibleContextMenu";

QMenu* ContextMenuOf(const QWidget* owner) {
    return qobject_cast<QMenu*>(owner->property(kContextMenuProperty).value<QObject*>());
}

// A widget whose right-click menu is its last accessible child, opened with "ShowMenu".
class ContextMenuOwner final : public QAccessibleWidget {
public:
    explicit ContextMenuOwner(QWidget* owner)
        : QAccessibleWidget(owner) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name != showMenuAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        QPointer<QWidget> owner(widget());
        QMetaObject::invokeMethod(
            owner.data(),
            [owner] {
                if (owner) {
                    if (QMenu* menu = ContextMenuOf(owner)) {
                        menu->popup(owner->mapToGlobal(owner->rect().center()));
                    }
                }
            },
            Qt::QueuedConnection);
    }
    int childCount() const override { return QAccessibleWidget::childCount() + 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == QAccessibleWidget::childCount()) {
            return QAccessible::queryAccessibleInterface(ContextMenuOf(widget()));
        }
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child != nullptr && child->object() == ContextMenuOf(widget())) {
            return QAccessibleWidget::childCount();
        }
        return QAccessibleWidget::indexOfChild(child);
    }
};

QAccessibleInterface* ButtonFactory(const QString& /*className*/, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        return new ClickableButton(button);
    }
    auto* widget = static_cast<QWidget*>(object);
    if (ContextMenuOf(widget) != nullptr) {
        return new ContextMenuOwner(widget);
    }
    return nullptr;
}

} // namespace

void SetAccessibleContextMenu(QWidget* owner, QMenu* menu) {
    owner->setProperty(kContextMenuProperty, QVariant::fromValue<QObject*>(menu));
}

void InstallButtonAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(ButtonFactory);
        return true;
    }();
    (void)installed;
}

} // namespace quorvel

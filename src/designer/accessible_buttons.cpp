/*
 * Gives screen readers and UI automation their own interface for buttons and for widgets given a
 * right-click menu with SetAccessibleContextMenu. InstallButtonAccessibility registers
 * ButtonFactory with Qt. The factory hands each QAbstractButton a ClickableButton, and each other
 * widget whose context-menu property holds a QMenu a ContextMenuOwner. It returns nullptr for
 * everything else, so Qt builds its usual interface there. Both classes derive from WithMenuChild,
 * which adds the menu as one extra child after the widget's own children. Actions that open a menu
 * are queued, so the menu opens after the accessibility call has returned.
 */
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

// Only tool buttons and push buttons can carry a menu. A check box or radio button always yields
// nullptr here, so RoleOf, the state and the actions treat it as having none.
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
    // Check box and radio button are tested before the menu, so either keeps its own role. For
    // example, a QToolButton with a menu gets ButtonMenu, and the same button without one gets
    // Button.
    return MenuOf(button) != nullptr ? QAccessible::ButtonMenu : QAccessible::Button;
}

// A widget whose menu, open or not, is its last accessible child, so that the menu's items are
// found by their text under it.
class WithMenuChild : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    // The menu counts as a child whether or not it is open. A widget with three children of its
    // own and a menu reports 4.
    int childCount() const override {
        return QAccessibleWidget::childCount() + (Menu() != nullptr ? 1 : 0);
    }
    QAccessibleInterface* child(int index) const override {
        // The menu takes the index just past the widget's own children, index 3 in the example
        // above. Every other index goes to the base class, and child and indexOfChild must keep to
        // this same slot.
        if (QMenu* menu = Menu(); menu != nullptr && index == QAccessibleWidget::childCount()) {
            return QAccessible::queryAccessibleInterface(menu);
        }
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The match is on the underlying object, so any interface for the menu maps back to the
        // last index. A null child falls through to the base class.
        if (QMenu* menu = Menu(); menu != nullptr && child != nullptr && child->object() == menu) {
            return QAccessibleWidget::childCount();
        }
        return QAccessibleWidget::indexOfChild(child);
    }

protected:
    // Subclasses say where the menu comes from; nullptr means there is no extra child.
    virtual QMenu* Menu() const = 0;
};

class ClickableButton final : public WithMenuChild {
public:
    // The role is computed by RoleOf once, when the interface is built.
    explicit ClickableButton(QAbstractButton* button)
        : WithMenuChild(button, RoleOf(button)) {}

    // object() is the button that was passed to the constructor, so the static_cast holds.
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(object()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            // An explicit accessible name wins. Otherwise the visible text is used with every '&'
            // removed, so "&Salvar" is read as "Salvar".
            QString name = button()->accessibleName();
            if (name.isEmpty()) {
                name = button()->text();
                name.remove(u'&');
            }
            return name;
        }
        // The tooltip stands in for the description only when no accessible description is set.
        if (t == QAccessible::Description && button()->accessibleDescription().isEmpty()) {
            return button()->toolTip();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        // Starts from Qt's widget state and overwrites the button flags from the live button on
        // each query, so check and press changes show up without separate tracking. defaultButton
        // applies to push buttons only.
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

    // A disabled button offers only the base actions. An enabled checkable tool button with a menu
    // lists ShowMenu, Press, Toggle, then the base actions.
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
        // Other names go to the base class. Below, all three names act alike: with a menu each one
        // opens it, and without a menu each one clicks.
        if (name != pressAction() && name != toggleAction() && name != showMenuAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // Matches actionNames, which offers none of the three on a disabled button.
        if (!b->isEnabled()) {
            return;
        }
        if (MenuOf(b) != nullptr) {
            // The menu runs a loop of its own: it opens once the accessibility call has returned.
            QPointer<QAbstractButton> guard(b);
            // The lambda runs later from the event queue; if the button has been destroyed by
            // then, guard.data() is null, both casts fail, and nothing happens.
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

    // Only Press reports a key binding: the button's shortcut in the platform's native text form.
    // A button with no shortcut gets the base answer.
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == pressAction() && !button()->shortcut().isEmpty()) {
            return {button()->shortcut().toString(QKeySequence::NativeText)};
        }
        return QAccessibleWidget::keyBindingsForAction(name);
    }

protected:
    QMenu* Menu() const override { return MenuOf(button()); }
};

// The dynamic property that SetAccessibleContextMenu writes and ContextMenuOf reads.
constexpr char kContextMenuProperty[] = "quorvelAccessibleContextMenu";

// An unset property, a null pointer or an object that is not a QMenu all give nullptr.
QMenu* ContextMenuOf(const QWidget* owner) {
    return qobject_cast<QMenu*>(owner->property(kContextMenuProperty).value<QObject*>());
}

// A widget whose right-click menu is its last accessible child, opened with "ShowMenu".
class ContextMenuOwner final : public WithMenuChild {
public:
    explicit ContextMenuOwner(QWidget* owner)
        : WithMenuChild(owner) {}

    // hasPopup is set without checking, because the factory builds this interface only for a
    // widget that already has a menu.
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
        // The menu pops up centred on the widget, in global coordinates. The call is queued like
        // the button's, and it is skipped if the widget is gone or its menu property has been
        // cleared in the meantime.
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

protected:
    QMenu* Menu() const override { return ContextMenuOf(widget()); }
};

// The class name is not used. Buttons are tested first, so a button that also has a context-menu
// property still gets ClickableButton.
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

// The menu is stored as a QObject*; passing nullptr stores a null pointer, which ContextMenuOf
// reads as no menu.
void SetAccessibleContextMenu(QWidget* owner, QMenu* menu) {
    owner->setProperty(kContextMenuProperty, QVariant::fromValue<QObject*>(menu));
}

void InstallButtonAccessibility() {
    // The function-local static runs the lambda only on the first call, and C++ makes that
    // initialisation thread-safe. Later calls never register the factory a second time.
    static const bool installed = [] {
        QAccessible::installFactory(ButtonFactory);
        return true;
    }();
    (void)installed;
}

} // namespace quorvel

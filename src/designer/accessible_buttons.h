#pragma once
// What the accessibility interface (AT-SPI on Linux, UI Automation on Windows) offers for the
// window's buttons, so that a screen reader or UI automation does what a click does:
// - a checkable button's "Toggle" (and "Press") clicks it, so its handler runs, as with the mouse;
// - a button with a menu opens it with "Press" or "ShowMenu", and its menu's items are its
//   accessible children, each found by its text and triggered with its own "Press", open or not.
// - a widget with a right-click menu offers "ShowMenu" and has that menu as an accessible child.
// Other widgets keep Qt's own accessible interface.

class QMenu;
class QWidget;

namespace quorvel {

// Makes `menu`, which a right-click on `owner` opens, reachable through `owner`'s accessible
// interface. Call before the window is shown.
void SetAccessibleContextMenu(QWidget* owner, QMenu* menu);

// Installs the accessible-interface factory once for the whole application.
void InstallButtonAccessibility();

} // namespace quorvel

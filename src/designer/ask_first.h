#pragma once
// A question asked without blocking the window thread: window-modal, gone once answered, with a
// button that goes ahead and "Cancelar" (the default); `go` runs only after the first. The box and
// its buttons carry object names, so that tests and automation find them.

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace quorvel {

struct Choice {
    const char* name;
    QString caption;
};

QMessageBox* AskFirst(QWidget* parent, QMessageBox::Icon icon, const char* name,
                      const QString& text, const Choice& yes, const char* cancelName,
                      std::function<void()> go);

} // namespace quorvel

#pragma once
// The designer window's logging category, "quorvel.designer": failures it absorbs, one line each.

#include <QLoggingCategory>

namespace quorvel {
Q_DECLARE_LOGGING_CATEGORY(lcDesigner)
}

#pragma once
// The storage area's logging category, "quorvel.storage": failures it absorbs, one line each.

#include <QLoggingCategory>

namespace quorvel {
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
}

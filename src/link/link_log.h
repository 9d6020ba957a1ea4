#pragma once
// The link area's logging category, "quorvel.link": failures it absorbs, one line each.

#include <QLoggingCategory>

namespace quorvel {
Q_DECLARE_LOGGING_CATEGORY(lcLink)
}

/*
 * Defines the preview's logging category, named "quorvel.preview".
 */
#include "preview/preview_log.h"

namespace quorvel {
Q_LOGGING_CATEGORY(lcPreview, "quorvel.preview")
} // namespace quorvel

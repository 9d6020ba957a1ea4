/*
 * Defines the designer's logging category that the header declares.
 */
#include "designer/designer_log.h"

namespace quorvel {
Q_LOGGING_CATEGORY(lcDesigner, "quorvel.designer")
}

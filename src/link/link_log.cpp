/*
 * Defines the category object behind lcLink, which link_log.h declares.
 */
#include "link/link_log.h"

namespace quorvel {
Q_LOGGING_CATEGORY(lcLink, "quorvel.link")
}

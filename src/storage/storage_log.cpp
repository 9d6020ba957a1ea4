/*
 * Defines the storage logging category, named "quorvel.storage", that the header declares.
 */
#include "storage/storage_log.h"

namespace quorvel {
Q_LOGGING_CATEGORY(lcStorage, "quorvel.storage")
}

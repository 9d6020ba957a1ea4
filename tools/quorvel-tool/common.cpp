/*
 * Holds the two helpers every subcommand shares: Fail prints one prefixed stderr line and returns
 * the given code, and ParseSize turns the storage layer's VideoSize parse into a QSize.
 */
#include <QTextStream>

#include "commands.h"
#include "storage/template_set.h"

namespace quorvel::tool {

int Fail(const QString& message, int code) {
    QTextStream err(stderr);
    err << "quorvel-tool: " << message << Qt::endl;
    return code;
}

std::optional<QSize> ParseSize(const QString& text) {
    const std::optional<VideoSize> size = ParseVideoSize(text);
    return size ? std::optional<QSize>(QSize(size->width, size->height)) : std::nullopt;
}

} // namespace quorvel::tool

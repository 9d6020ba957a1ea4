#pragma once
// The preview's diagnostics: one warning on standard error for each failure the preview absorbs
// (a source that cannot be opened, a picture that cannot be loaded, a thread that cannot start),
// once per failing state, never per frame. Filtered as usual with QT_LOGGING_RULES, e.g.
// "quorvel.preview.warning=false".

#include <QLoggingCategory>

namespace quorvel {
Q_DECLARE_LOGGING_CATEGORY(lcPreview)
} // namespace quorvel

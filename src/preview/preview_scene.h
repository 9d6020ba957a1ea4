#pragma once
// What the playback worker composes a frame from, as one immutable snapshot: the layout, the
// borders it implies, the overlay file names worked out from the record, and the transparent base
// of the border layer. Made once on the window thread when the layout is published (cheap: no
// picture is drawn), then shared by every frame until the next layout comes.

#include <QString>

#include <memory>
#include <vector>

#include "core/pip_entry.h"
#include "preview/compose_frame.h"
#include "preview/media/media_frame.h"

namespace quorvel {

struct PreviewScene {
    TPipSetup layout{};
    // Some PIP is visible: only then is the border layer (base and fills) drawn.
    bool anyVisible = false;
    // The bands of every visible PIP with a border, in drawing order (a later PIP's over an
    // earlier one's).
    std::vector<BorderFill> borders;
    // back_transp.png, drawn under the borders when it has the frame's size; null when missing or
    // wholly transparent (it then changes no pixel).
    media::FramePtr borderBase;

    // Entry 1's overlay files, decoded from the record once.
    QString backFile;
    bool backIsImage = false;    // a still picture or an image sequence, by its name
    bool backIsSequence = false; // an image sequence ("*" in the name)
    QString frontFile;
};

using ScenePtr = std::shared_ptr<const PreviewScene>;

// The scene for a layout. Border colours that name a system colour are resolved now.
ScenePtr MakePreviewScene(const TPipSetup& layout, media::FramePtr borderBase = nullptr);

// The base for the border layer: the picture as loaded, or null when it changes no pixel.
media::FramePtr BorderBaseOf(const media::FramePtr& transparentPicture);

} // namespace quorvel

/*
 * Builds the shared, immutable scene from a layout. It notes whether any PIP is visible and
 * collects the border bands of the visible PIPs as colour fills, in layout order. It reads the
 * first entry's overlay file names once and judges from the back file's name whether it is a
 * picture or, with a "*", a sequence. BorderBaseOf keeps a copy of the transparent picture only
 * when some pixel of it is non-zero.
 */
#include "preview/preview_scene.h"

#include "preview/borders.h"
#include "util/helpers.h"

namespace quorvel {

ScenePtr MakePreviewScene(const TPipSetup& layout, media::FramePtr borderBase) {
    auto scene = std::make_shared<PreviewScene>();
    scene->layout = layout;
    scene->borderBase = std::move(borderBase);
    for (const TPipEntry& e : layout) {
        if (e.Visible == 0) {
            continue;
        }
        scene->anyVisible = true;
        // The top byte is forced to 0xFF whatever the resolved colour held there, so every fill
        // gets the same top byte.
        const std::uint32_t pixel = ResolveBorderColor(e.BorderColor) | 0xFF000000u;
        for (const QRect& r : BorderBand(e)) {
            scene->borders.push_back(BorderFill{r, pixel});
        }
    }
    const TPipEntry& first = layout[0];
    scene->backFile = ShortStringText(first.BackFile);
    scene->backIsImage = IsImageFileName(scene->backFile);
    scene->backIsSequence = scene->backIsImage && scene->backFile.contains(u'*');
    scene->frontFile = ShortStringText(first.FrontFile);
    return scene;
}

media::FramePtr BorderBaseOf(const media::FramePtr& transparentPicture) {
    if (!transparentPicture) {
        return nullptr;
    }
    for (int y = 0; y < transparentPicture->height(); ++y) {
        const std::uint32_t* row = transparentPicture->row(y);
        for (int x = 0; x < transparentPicture->width(); ++x) {
            if (row[x] != 0) {
                media::MutableFramePtr base = transparentPicture->Copy();
                base->Analyse();
                return base;
            }
        }
    }
    return nullptr;
}

} // namespace quorvel

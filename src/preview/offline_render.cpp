/*
 * Renders one composed preview frame without a window. It opens every input and a background with
 * frozen test motion, then polls the background until it gives a frame in the requested size or
 * the wait runs out. Next it rebuilds the layers with a composer that loads pictures while
 * blocking, until every expected picture is there or the same deadline passes. Missing pictures
 * become warnings and the frame is composed from whatever layers exist. All readers are closed
 * asynchronously before returning, whether or not a frame was made.
 */
#include "preview/offline_render.h"

#include <thread>

#include "preview/composer.h"
#include "preview/input_sources.h"
#include "preview/preview_scene.h"
#include "storage/handoff.h"
#include "util/helpers.h"

namespace quorvel {

namespace {

// The sleep between polls in both waiting loops below. Both loops share one deadline, so the whole
// call waits about request.wait at most.
constexpr std::chrono::milliseconds kPoll{20};

// Ready when every visible PIP with a valid input has a frame, and each named overlay has one.
bool LayersComplete(const ComposeLayers& layers, const TPipSetup& layout, int inputCount) {
    // A PIP holds readiness back only when it is visible, names an input in 1..inputCount and has
    // a positive size. A PIP with input 0 or a zero width never gets a frame, so waiting on it
    // would only use up the deadline.
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const TPipEntry& e = layout[i];
        if (e.Visible != 0 && e.InputIndex >= 1 && e.InputIndex <= inputCount &&
            !layers.pips[i].frame && e.Width > 0 && e.Height > 0) {
            return false;
        }
    }
    // The back and front file names are read from the first layout entry only.
    if (!ShortStringText(layout[0].BackFile).isEmpty() && !layers.back) {
        return false;
    }
    if (!ShortStringText(layout[0].FrontFile).isEmpty() && !layers.front) {
        return false;
    }
    return true;
}

} // namespace

OfflineRenderResult RenderLayoutFrame(const OfflineRenderRequest& request) {
    OfflineRenderResult result;
    const std::map<int, QString> inputMap = ReadInputMap(request.settingsPath);
    // Clamped so that the loop below stays inside the InputSet arrays, which are indexed from 1.
    const int inputCount = ClampInputCount(request.inputCount);

    auto inputs = std::make_shared<InputSet>();
    for (int i = 1; i <= inputCount; ++i) {
        inputs->readers[std::size_t(i)] =
            OpenSource(InputUrl(i), QString(), inputMap, TestSourceMotion::Frozen);
        inputs->isDevice[std::size_t(i)] = ReadInputIsDevice(request.handoffPath, i);
        inputs->formats[std::size_t(i)].formatCode = ReadInputFormat(request.handoffPath, i);
    }
    // An empty background falls back to the programme input's URL. It is opened as a reader of its
    // own, separate from that input's reader.
    const QString backgroundUrl =
        request.background.isEmpty() ? InputUrl(request.indexProgram) : request.background;
    const media::ReaderPtr background =
        OpenSource(backgroundUrl, QString(), inputMap, TestSourceMotion::Frozen);

    media::AVProps format;
    format.width = request.size.width;
    format.height = request.size.height;
    // The deadline is computed once, so the layer loop only gets what the background wait left.
    // For example, with a wait of 1000 ms and a background frame after 300 ms, about 700 ms remain
    // for the layers.
    const auto deadline = std::chrono::steady_clock::now() + request.wait;
    media::FramePtr frame;
    while (!(frame = background->FrameInFormat(format)) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPoll);
    }
    if (frame) {
        media::FramePtr transparent;
        if (!request.executableFolder.isEmpty()) {
            LoadPictureFile(WithTrailingDelimiter(request.executableFolder) +
                                QStringLiteral("back_transp.png"),
                            transparent);
        }
        const ScenePtr scene = MakePreviewScene(request.layout, BorderBaseOf(transparent));
        PreviewComposer composer(inputs, inputMap, PreviewComposer::PictureLoading::Blocking,
                                 TestSourceMotion::Frozen);
        ComposeLayers layers = composer.BuildLayers(frame, *scene);
        // Each retry rebuilds from the same background frame and scene, so only the overlay
        // pictures can change between tries.
        while (!LayersComplete(layers, request.layout, inputCount) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kPoll);
            layers = composer.BuildLayers(frame, *scene);
        }
        // Unlike LayersComplete, this check covers every visible PIP. A PIP with an out-of-range
        // input or a zero size is also reported.
        for (std::size_t i = 0; i < request.layout.size(); ++i) {
            const TPipEntry& e = request.layout[i];
            if (e.Visible != 0 && !layers.pips[i].frame) {
                result.warnings << QStringLiteral(
                                       "PIP %1 (input %2) gave no picture and is left out")
                                       .arg(i + 1)
                                       .arg(e.InputIndex);
            }
        }
        if (!ShortStringText(request.layout[0].BackFile).isEmpty() && !layers.back) {
            result.warnings << QStringLiteral("the back file \"%1\" gave no picture")
                                   .arg(ShortStringText(request.layout[0].BackFile));
        }
        if (!ShortStringText(request.layout[0].FrontFile).isEmpty() && !layers.front) {
            result.warnings << QStringLiteral("the front file \"%1\" gave no picture")
                                   .arg(ShortStringText(request.layout[0].FrontFile));
        }
        // The output takes the background frame's own size, which can differ from request.size.
        media::MutableFramePtr out =
            media::MediaFrame::CreateUninitialised(frame->width(), frame->height());
        ComposeFast(layers, *out);
        result.frame = std::move(out);
        composer.CloseOverlayReaders();
    } else {
        result.warnings
            << QStringLiteral("the background \"%1\" gave no picture").arg(backgroundUrl);
    }
    background->CloseAsync();
    for (const media::ReaderPtr& reader : inputs->readers) {
        if (reader) {
            reader->CloseAsync();
        }
    }
    return result;
}

} // namespace quorvel

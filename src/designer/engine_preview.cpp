/*
 * Adapts PreviewEngine to the PreviewPort interface: most calls are passed straight to the engine,
 * and its videoSizeChanged and frameReady are re-emitted as the port's signals. The preview
 * surface is the one part kept here. CreateSurface builds it, SetShowing reaches it directly, and
 * the destructor unhooks it.
 */
#include "designer/engine_preview.h"

#include "designer/preview_surface.h"

namespace quorvel {

EnginePreview::EnginePreview(QObject* parent)
    : PreviewPort(parent) {
    connect(&m_engine, &PreviewEngine::videoSizeChanged, this, &PreviewPort::videoSizeChanged);
    connect(&m_engine, &PreviewEngine::frameReady, this, &PreviewPort::frameReady);
}

EnginePreview::~EnginePreview() {
    // Unhooks the surface from this port, so it is not left pointing at this object after
    // destruction.
    if (m_surface) {
        m_surface->SetPort(nullptr);
    }
}

// Each call builds a new surface, and m_surface holds only the last one.
QWidget* EnginePreview::CreateSurface(QWidget* parent) {
    auto* surface = new PreviewSurface(parent);
    surface->SetPort(this);
    m_surface = surface;
    return surface;
}

void EnginePreview::InitVideo(int videoFormatCode) {
    m_engine.InitVideo(videoFormatCode);
}

void EnginePreview::LoadTransparentFrame(const QString& executableFolder) {
    m_engine.LoadTransparentFrame(executableFolder);
}

void EnginePreview::StartPreview(const PreviewStartup& startup) {
    m_engine.StartPreview(startup);
}

void EnginePreview::PublishLayout(const TPipSetup& setup) {
    m_engine.PublishLayout(setup);
}
void EnginePreview::SetComposing(bool on) {
    m_engine.SetComposing(on);
}
void EnginePreview::SetClosing(bool on) {
    m_engine.SetClosing(on);
}

// Showing goes to the surface, not the engine; without a surface the call does nothing.
void EnginePreview::SetShowing(bool on) {
    if (m_surface) {
        m_surface->SetShowing(on);
    }
}

void EnginePreview::StopPreview() {
    m_engine.StopPreview();
}

std::shared_ptr<const QImage> EnginePreview::LatestFrame() const {
    return m_engine.LatestFrame();
}

VideoSize EnginePreview::videoSize() const {
    return m_engine.videoSize();
}

void EnginePreview::SetShownSize(QSize devicePixels) {
    m_engine.SetShownSize(devicePixels);
}

PreviewStats EnginePreview::Statistics() const {
    return m_engine.Statistics();
}

} // namespace quorvel

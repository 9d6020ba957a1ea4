#pragma once
// The layer over the preview on which the operator edits the layout with the mouse: it outlines
// the PIPs, gives the selected one eight handles, shows the snap guides, the safe areas and the
// grid, and turns presses and drags into video-pixel edits for the window. It maps itself onto the
// video through the same letterbox as the preview picture beneath it.

#include <QWidget>

#include <array>
#include <vector>

#include "core/edit_geometry.h"
#include "core/pip_entry.h"

namespace quorvel {

struct OverlayOptions {
    bool safeAreas = false; // the title-safe and action-safe rectangles
    bool grid = false;      // grid lines, which also become snap targets
    int gridSize = 40;      // video pixels
    bool snapping = true;
};

class EditOverlay : public QWidget {
    Q_OBJECT
public:
    explicit EditOverlay(QWidget* parent = nullptr);

    // The record shown and edited; owned by the window, which calls update() after changing it.
    void SetRecord(const TPipSetup* setup);
    void SetVideoSize(VideoSize video);
    // The selected PIP, the first of the selection: choosing the one already first keeps the
    // others selected with it; choosing another selects it alone.
    void SetSelectedPip(int pip);
    // Several PIPs selected, in the order they were picked; the first is the one the grid, the
    // handles and the keys act on, the reference of the arranging commands.
    void SetSelection(const std::vector<int>& pips);
    const std::vector<int>& Selection() const { return m_selection; }
    void SetOptions(const OverlayOptions& options);
    // Handles crop rather than scale without Alt held (the "Interno" mode; also where the window
    // manager takes Alt-drags for itself).
    void SetHandlesCrop(bool on) { m_handlesCrop = on; }
    // The resize handles keep the PIP's proportions without Shift ("Manter proporção").
    void SetKeepProportions(bool on) { m_keepProportions = on; }
    const OverlayOptions& Options() const { return m_options; }
    // Why each PIP's input gives no picture (index 0 is PIP 1), empty for one that does: such a
    // PIP is marked "Sem sinal" with its input's number, and the reason is its tooltip.
    void SetNoSignal(const std::array<QString, kPipCount>& reasons);
    const std::array<QString, kPipCount>& NoSignal() const { return m_noSignal; }

    // Where the video lies in the overlay (letterboxed, centred), and the mappings through it.
    QRectF VideoRect() const;
    QPointF ToVideo(QPointF widgetPoint) const;
    QPointF ToWidget(QPointF videoPoint) const;

    // A drag ends with the release of the button and with every way the release can be lost: a
    // move with no button held, another button pressed, the focus lost, the layer hidden. What it
    // did stays, as one step. Escape cancels it instead.
    bool Dragging() const { return m_handle != EditHandle::None; }
    const std::vector<SnapGuide>& Guides() const { return m_guides; }

signals:
    // A press on a PIP other than the selected one selects it first.
    void pipPicked(int pip);
    // Shift and a press on a PIP: it joins the selection, or leaves it.
    void selectionToggled(int pip);
    void selectionChanged();
    void dragStarted();
    // The dragged PIP as it now should be; only sent when it differs from the last one sent.
    void dragged(int pip, const TPipEntry& entry);
    void dragFinished();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double VideoPerWidgetPixel() const;
    // What a press at the point takes hold of: a PIP (0 for none) and its handle or body.
    struct Hit {
        int pip = 0;
        EditHandle handle = EditHandle::None;
    };
    Hit HitAt(QPointF videoPoint) const;
    void DragTo(QPointF widgetPoint, Qt::KeyboardModifiers modifiers);
    void EndDrag();
    // Escape: the PIP goes back to where the drag began, and the drag ends.
    void CancelDrag();
    void UpdateCursor(QPointF widgetPoint);

    const TPipSetup* m_record = nullptr;
    VideoSize m_video{};
    int m_selected = 1;
    std::vector<int> m_selection{1}; // m_selected first
    OverlayOptions m_options;
    bool m_handlesCrop = false;
    bool m_keepProportions = false;

    // The drag under way: the PIP, the handle taken, where it began and the record then.
    int m_dragPip = 0;
    EditHandle m_handle = EditHandle::None;
    QPointF m_pressVideo;
    QPointF m_pressWidget;
    bool m_moved = false; // the pointer has left the press point: a click alone changes nothing
    TPipSetup m_startRecord{};
    TPipEntry m_lastSent{};
    std::vector<SnapGuide> m_guides;
    std::array<QString, kPipCount> m_noSignal{};
};

} // namespace quorvel

/*
 * Draws the editing layer over the preview and turns mouse input into edits of one PIP at a time.
 * It reads a record it does not own and maps between widget and video pixels through the same
 * letterbox as the picture. It paints the grid, safe areas, outlines, no-signal marks, selection
 * handles and guides, in that order. A left press finds a PIP with HitAt and copies the whole
 * record; each move then runs DragPip on that copy with the total offset and emits dragged only
 * when the result changes. Every end of a drag passes through EndDrag, and Escape first restores
 * the starting entry.
 */
#include "designer/edit_overlay.h"

#include <QFocusEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "designer/geometry.h"

namespace quorvel {

namespace {

constexpr double kHandleRadiusPx = 6.0; // screen pixels around a handle that take hold of it
// Side of each handle square in widget pixels; the square is centred on its handle point.
constexpr double kHandleSizePx = 7.0;
constexpr double kSnapDistancePx = 8.0;  // screen pixels within which an edge snaps
constexpr double kDragThresholdPx = 3.0; // how far the pointer goes before a press is a drag

const QColor kOutline(255, 255, 255, 150);
const QColor kSelected(255, 196, 0);
const QColor kAlsoSelected(255, 255, 255); // the handles of the other selected PIPs
const QColor kGuide(0, 230, 255);
const QColor kSafeArea(255, 80, 80, 170);
const QColor kGridLine(255, 255, 255, 45);
const QColor kNoSignalBack(0, 0, 0, 170);
const QColor kNoSignalText(255, 90, 90);

// Edge handles get one-axis arrows and corners get diagonal ones, with TopLeft and BottomRight
// sharing one shape. None gives the plain arrow.
Qt::CursorShape CursorFor(EditHandle handle) {
    switch (handle) {
    case EditHandle::Left:
    case EditHandle::Right:
        return Qt::SizeHorCursor;
    case EditHandle::Top:
    case EditHandle::Bottom:
        return Qt::SizeVerCursor;
    case EditHandle::TopLeft:
    case EditHandle::BottomRight:
        return Qt::SizeFDiagCursor;
    case EditHandle::TopRight:
    case EditHandle::BottomLeft:
        return Qt::SizeBDiagCursor;
    case EditHandle::Body:
        return Qt::SizeAllCursor;
    case EditHandle::None:
        break;
    }
    return Qt::ArrowCursor;
}

// Compares the two entries byte for byte, so a change in any field counts as different.
bool SameEntry(const TPipEntry& a, const TPipEntry& b) {
    return std::memcmp(&a, &b, sizeof(TPipEntry)) == 0;
}

} // namespace

// Mouse tracking lets moves with no button held update the cursor. StrongFocus lets the layer
// receive Escape. WA_NoSystemBackground leaves the picture beneath visible.
EditOverlay::EditOverlay(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("EditOverlay"));
    setAccessibleName(QStringLiteral("Edição do layout"));
    setToolTip(QStringLiteral("Clique num PIP para selecioná-lo; arraste para mover, pelas alças "
                              "para redimensionar (Shift: mantém a proporção), com Alt para "
                              "cortar; Ctrl desliga o encaixe. Shift+clique: seleciona também "
                              "(ou deixa de selecionar). Setas: mover; +/-: zoom; Tab: "
                              "próximo PIP"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
}

// Only the pointer is kept; the caller must keep the record alive while it is set.
void EditOverlay::SetRecord(const TPipSetup* setup) {
    m_record = setup;
    update();
}

void EditOverlay::SetVideoSize(VideoSize video) {
    m_video = video;
    update();
}

// A different PIP resets the selection to that PIP alone and emits selectionChanged. The same PIP
// only repaints and keeps the others selected.
void EditOverlay::SetSelectedPip(int pip) {
    if (pip != m_selected) {
        m_selected = pip;
        m_selection = {pip};
        emit selectionChanged();
    }
    update();
}

// Drops out-of-range numbers and repeats while keeping the order, so {3, 0, 3, 5} becomes {3, 5},
// with 3 as the active PIP. An empty result or an unchanged selection does nothing and emits
// nothing.
void EditOverlay::SetSelection(const std::vector<int>& pips) {
    std::vector<int> selection;
    for (int pip : pips) {
        if (pip >= 1 && pip <= static_cast<int>(kPipCount) &&
            std::find(selection.begin(), selection.end(), pip) == selection.end()) {
            selection.push_back(pip);
        }
    }
    if (selection.empty() || selection == m_selection) {
        return;
    }
    m_selection = std::move(selection);
    m_selected = m_selection.front();
    update();
    emit selectionChanged();
}

// gridSize is clamped to at least 2, so the grid loops in paintEvent always advance.
void EditOverlay::SetOptions(const OverlayOptions& options) {
    m_options = options;
    m_options.gridSize = std::max(options.gridSize, 2);
    update();
}

QRectF EditOverlay::VideoRect() const {
    // The same fit as the picture beneath, so that the outlines lie on it.
    return LetterboxRect(QSizeF(m_video.width, m_video.height), QSizeF(size()));
}

// A 1920-wide video shown 960 pixels wide gives 2.0. An empty rectangle gives 1.0, which avoids
// dividing by zero.
double EditOverlay::VideoPerWidgetPixel() const {
    const QRectF video = VideoRect();
    return video.isEmpty() ? 1.0 : m_video.width / video.width();
}

// ToVideo and ToWidget undo each other. Both return the origin when the video has no area.
QPointF EditOverlay::ToVideo(QPointF widgetPoint) const {
    const QRectF video = VideoRect();
    if (video.isEmpty()) {
        return {};
    }
    return (widgetPoint - video.topLeft()) * VideoPerWidgetPixel();
}

QPointF EditOverlay::ToWidget(QPointF videoPoint) const {
    const QRectF video = VideoRect();
    if (video.isEmpty()) {
        return {};
    }
    return video.topLeft() + videoPoint / VideoPerWidgetPixel();
}

// Unchanged reasons return early with no repaint. The accessible description lists each PIP that
// has a reason, such as "PIP 2: Sem sinal (…)", and is empty when every PIP has a picture.
void EditOverlay::SetNoSignal(const std::array<QString, kPipCount>& reasons) {
    if (reasons == m_noSignal) {
        return;
    }
    m_noSignal = reasons;
    QStringList marks;
    for (std::size_t i = 0; i < kPipCount; ++i) {
        if (!reasons[i].isEmpty()) {
            marks << QStringLiteral("PIP %1: Sem sinal (%2)").arg(i + 1).arg(reasons[i]);
        }
    }
    setAccessibleDescription(marks.join(QStringLiteral("; ")));
    update();
}

bool EditOverlay::event(QEvent* event) {
    // Scans from the last entry backwards, and the first visible PIP containing the point decides.
    // If it has no reason, any tooltip is hidden. The tooltip event is consumed either way rather
    // than passed to QWidget.
    if (event->type() == QEvent::ToolTip && m_record != nullptr) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QPointF at = ToVideo(help->pos());
        // The topmost PIP under the pointer that has no picture says why.
        for (std::size_t i = m_record->size(); i-- > 0;) {
            const TPipEntry& e = (*m_record)[i];
            if (e.Visible != 0 && PipRect(e).contains(at.toPoint())) {
                if (m_noSignal[i].isEmpty()) {
                    break;
                }
                QToolTip::showText(help->globalPos(),
                                   QStringLiteral("PIP %1, entrada %2: %3")
                                       .arg(i + 1)
                                       .arg(e.InputIndex)
                                       .arg(m_noSignal[i]),
                                   this);
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

// Nothing is drawn without a record or a video area. scale is widget pixels per video pixel and
// turns video sizes into widget sizes.
void EditOverlay::paintEvent(QPaintEvent* /*event*/) {
    const QRectF video = VideoRect();
    if (m_record == nullptr || video.isEmpty()) {
        return;
    }
    QPainter p(this);
    const double scale = 1.0 / VideoPerWidgetPixel();
    auto toWidget = [&](const QRect& r) {
        return QRectF(ToWidget(QPointF(r.topLeft())), QSizeF(r.width(), r.height()) * scale);
    };
    // Clipping to the video keeps every mark off the letterbox bars.
    p.setClipRect(video);

    if (m_options.grid) {
        p.setPen(QPen(kGridLine, 1));
        // Lines fall on each multiple of gridSize strictly inside the video. A 1920-wide video
        // with gridSize 40 gets lines at x = 40 to 1880, which is 47 lines.
        for (int x = m_options.gridSize; x < m_video.width; x += m_options.gridSize) {
            const double wx = ToWidget(QPointF(x, 0)).x();
            p.drawLine(QPointF(wx, video.top()), QPointF(wx, video.bottom()));
        }
        for (int y = m_options.gridSize; y < m_video.height; y += m_options.gridSize) {
            const double wy = ToWidget(QPointF(0, y)).y();
            p.drawLine(QPointF(video.left(), wy), QPointF(video.right(), wy));
        }
    }
    if (m_options.safeAreas) {
        p.setPen(QPen(kSafeArea, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // Draws the action-safe and title-safe rectangles, both dashed.
        p.drawRect(toWidget(SafeArea(m_video, kActionSafeFraction)));
        p.drawRect(toWidget(SafeArea(m_video, kTitleSafeFraction)));
    }

    QFont label = font();
    label.setPixelSize(11);
    p.setFont(label);
    auto isSelected = [this](int pip) {
        return std::find(m_selection.begin(), m_selection.end(), pip) != m_selection.end();
    };
    // Eight squares at the corners and edge midpoints; the centre point (0.5, 0.5) is skipped.
    auto drawHandles = [&](const QRectF& r, const QColor& fill) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(fill);
        const double h = kHandleSizePx / 2;
        for (double fx : {0.0, 0.5, 1.0}) {
            for (double fy : {0.0, 0.5, 1.0}) {
                if (fx == 0.5 && fy == 0.5) {
                    continue;
                }
                const QPointF c(r.left() + fx * r.width(), r.top() + fy * r.height());
                p.drawRect(QRectF(c.x() - h, c.y() - h, 2 * h, 2 * h));
            }
        }
    };
    // Visible PIPs that are not selected get a thin outline and their number. Selected PIPs are
    // drawn later, so they lie on top.
    for (std::size_t i = 0; i < m_record->size(); ++i) {
        const TPipEntry& e = (*m_record)[i];
        const int pip = static_cast<int>(i) + 1;
        if (e.Visible == 0 || isSelected(pip)) {
            continue;
        }
        const QRectF r = toWidget(PipRect(e));
        p.setPen(QPen(kOutline, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.drawText(r.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(pip));
    }
    for (std::size_t i = 0; i < m_record->size(); ++i) {
        const TPipEntry& e = (*m_record)[i];
        // The box fits the text with 6 and 3 pixels of padding and is cut to the PIP's rectangle,
        // so it never spills outside it.
        if (e.Visible == 0 || m_noSignal[i].isEmpty()) {
            continue;
        }
        // Over the place where the picture should be: the composed picture shows the background
        // there, which an operator would take for the input's own picture.
        const QRectF r = toWidget(PipRect(e));
        const QString text = QStringLiteral("Sem sinal\nEntrada %1").arg(e.InputIndex);
        QRectF box = p.boundingRect(r, Qt::AlignCenter, text).adjusted(-6, -3, 6, 3);
        box = box.intersected(r);
        p.setPen(Qt::NoPen);
        p.setBrush(kNoSignalBack);
        p.drawRect(box);
        p.setPen(kNoSignalText);
        p.drawText(r, Qt::AlignCenter, text);
    }
    // The other selected PIPs: a thinner frame and white handles, which only show the selection
    // (the first selected PIP's handles are the ones that resize).
    for (int pip : m_selection) {
        if (pip == m_selected) {
            continue;
        }
        // Selection numbers start at 1, hence pip - 1. A hidden selected PIP gets a dashed frame
        // and no handles.
        const TPipEntry& e = (*m_record)[static_cast<std::size_t>(pip - 1)];
        const QRectF r = toWidget(PipRect(e));
        p.setPen(QPen(kSelected, 1, e.Visible != 0 ? Qt::SolidLine : Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.drawText(r.adjusted(4, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(pip));
        if (e.Visible != 0) {
            drawHandles(r, kAlsoSelected);
        }
    }
    // The active PIP is drawn last, with a 2-pixel pen and coloured handles, so it lies over every
    // other mark.
    if (m_selected >= 1 && m_selected <= static_cast<int>(kPipCount)) {
        const TPipEntry& e = (*m_record)[static_cast<std::size_t>(m_selected - 1)];
        const QRectF r = toWidget(PipRect(e));
        p.setPen(QPen(kSelected, 2, e.Visible != 0 ? Qt::SolidLine : Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.drawText(r.adjusted(4, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                   QString::number(m_selected));
        if (e.Visible != 0) {
            drawHandles(r, kSelected);
        }
    }

    p.setPen(QPen(kGuide, 1));
    // The guides are filled by DragPip during a drag and are drawn across the whole video.
    for (const SnapGuide& g : m_guides) {
        if (g.vertical) {
            const double wx = ToWidget(QPointF(g.position, 0)).x();
            p.drawLine(QPointF(wx, video.top()), QPointF(wx, video.bottom()));
        } else {
            const double wy = ToWidget(QPointF(0, g.position)).y();
            p.drawLine(QPointF(video.left(), wy), QPointF(video.right(), wy));
        }
    }
}

// Expects m_record to be set, as both callers check first. The grab radius becomes video pixels,
// for example 6 × 2.0 = 12. A Body answer from HandleAt is ignored, so PipAt picks the PIP for a
// press on the body.
EditOverlay::Hit EditOverlay::HitAt(QPointF videoPoint) const {
    // The selected PIP's handles come first, even where another PIP lies over them.
    if (m_selected >= 1 && m_selected <= static_cast<int>(kPipCount)) {
        const TPipEntry& selected = (*m_record)[static_cast<std::size_t>(m_selected - 1)];
        if (selected.Visible != 0) {
            const EditHandle handle =
                HandleAt(selected, videoPoint, kHandleRadiusPx * VideoPerWidgetPixel());
            if (handle != EditHandle::None && handle != EditHandle::Body) {
                return {m_selected, handle};
            }
        }
    }
    const int pip = PipAt(*m_record, videoPoint);
    return {pip, pip == 0 ? EditHandle::None : EditHandle::Body};
}

void EditOverlay::mousePressEvent(QMouseEvent* event) {
    if (Dragging()) {
        EndDrag(); // the release was lost, or another button came in the middle of the drag
    }
    setFocus(Qt::MouseFocusReason);
    // Presses with other buttons, or with no record or no video area, go to QWidget.
    if (event->button() != Qt::LeftButton || m_record == nullptr || VideoRect().isEmpty()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF at = ToVideo(event->position());
    const auto [pip, handle] = HitAt(at);
    // A press on empty video starts no drag.
    if (pip == 0) {
        return;
    }
    // Shift on a PIP adds it to the selection or takes it out, and drags nothing; Shift on the
    // selected PIP's handles still keeps the proportions.
    const bool onHandle = pip == m_selected && handle != EditHandle::Body;
    if (event->modifiers().testFlag(Qt::ShiftModifier) && !onHandle) {
        emit selectionToggled(pip);
        event->accept();
        return;
    }
    if (pip != m_selected) {
        emit pipPicked(pip); // the window selects it and calls SetSelectedPip
    } else {
        SetSelection({pip}); // a plain click selects one PIP, whatever was selected with it
    }
    // The whole record is copied so each move can be computed from where the drag began.
    // m_lastSent starts as the current entry, so a drag that ends where it started emits no
    // dragged.
    m_dragPip = pip;
    m_handle = handle;
    m_pressVideo = at;
    m_pressWidget = event->position();
    m_moved = false;
    m_startRecord = *m_record;
    m_lastSent = (*m_record)[static_cast<std::size_t>(pip - 1)];
    m_guides.clear();
    // Emitted for every press that takes hold of a PIP, even one that stays a click.
    emit dragStarted();
    event->accept();
}

void EditOverlay::mouseMoveEvent(QMouseEvent* event) {
    // After EndDrag, Dragging() is false, so the move only updates the cursor below.
    if (Dragging() && !event->buttons().testFlag(Qt::LeftButton)) {
        EndDrag(); // the release went elsewhere
    }
    if (Dragging()) {
        DragTo(event->position(), event->modifiers());
        event->accept();
        return;
    }
    UpdateCursor(event->position());
}

void EditOverlay::mouseReleaseEvent(QMouseEvent* event) {
    // The release position is applied before the drag ends, so the last stretch of movement is not
    // lost.
    if (Dragging() && event->button() == Qt::LeftButton) {
        DragTo(event->position(), event->modifiers());
        EndDrag();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// During a drag the cursor stays as it is, even outside the layer.
void EditOverlay::leaveEvent(QEvent* event) {
    if (!Dragging()) {
        unsetCursor();
    }
    QWidget::leaveEvent(event);
}

void EditOverlay::keyPressEvent(QKeyEvent* event) {
    // Escape is taken only during a drag; otherwise it goes to QWidget.
    if (Dragging() && event->key() == Qt::Key_Escape) {
        CancelDrag();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Losing focus ends the drag and keeps what it did.
void EditOverlay::focusOutEvent(QFocusEvent* event) {
    if (Dragging()) {
        EndDrag();
    }
    QWidget::focusOutEvent(event);
}

void EditOverlay::hideEvent(QHideEvent* event) {
    if (Dragging()) {
        EndDrag();
    }
    QWidget::hideEvent(event);
}

// Restores the starting entry through dragged only if it differs from what was last sent. EndDrag
// then emits dragFinished as usual.
void EditOverlay::CancelDrag() {
    const TPipEntry& start = m_startRecord[static_cast<std::size_t>(m_dragPip - 1)];
    if (!SameEntry(start, m_lastSent)) {
        m_lastSent = start;
        emit dragged(m_dragPip, start);
    }
    EndDrag();
}

void EditOverlay::DragTo(QPointF widgetPoint, Qt::KeyboardModifiers modifiers) {
    // A click that selects a PIP must not also snap it somewhere.
    if (!m_moved && (widgetPoint - m_pressWidget).manhattanLength() < kDragThresholdPx) {
        return;
    }
    m_moved = true;
    DragModifiers mods;
    // The fixed modes act like a held modifier. Ctrl turns snapping off, the snap distance of 8
    // widget pixels becomes video pixels, and the grid is a snap target only while it is shown.
    mods.keepAspect = m_keepProportions || modifiers.testFlag(Qt::ShiftModifier);
    mods.crop = m_handlesCrop || modifiers.testFlag(Qt::AltModifier);
    SnapOptions snap;
    snap.enabled = m_options.snapping && !modifiers.testFlag(Qt::ControlModifier);
    snap.distance = kSnapDistancePx * VideoPerWidgetPixel();
    snap.gridSize = m_options.grid ? m_options.gridSize : 0;
    m_guides.clear();
    // The offset is the total since the press, applied to the starting record, so each move is
    // recomputed from the start rather than added to the previous step.
    const TPipEntry entry =
        DragPip(m_startRecord, m_dragPip, m_handle, ToVideo(widgetPoint) - m_pressVideo, mods,
                m_video, snap, &m_guides);
    if (!SameEntry(entry, m_lastSent)) {
        m_lastSent = entry;
        emit dragged(m_dragPip, entry);
    }
    update();
}

// Clearing m_handle makes Dragging() false. dragFinished is emitted on every path, including
// CancelDrag.
void EditOverlay::EndDrag() {
    m_handle = EditHandle::None;
    m_dragPip = 0;
    m_guides.clear();
    update();
    emit dragFinished();
}

// The cursor shows what a press at that point would take hold of.
void EditOverlay::UpdateCursor(QPointF widgetPoint) {
    if (m_record == nullptr || VideoRect().isEmpty()) {
        unsetCursor();
        return;
    }
    setCursor(CursorFor(HitAt(ToVideo(widgetPoint)).handle)); // what a press there would take
}

} // namespace quorvel

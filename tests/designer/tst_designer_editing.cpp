// Editing the layout on the preview with real mouse and key events: drags through the letterbox,
// snapping, undo and redo, the editing keys, copy and paste, the checks before "Salvar" and the
// slot thumbnails.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <vector>

#include "designer/edit_overlay.h"
#include "designer_harness.h"
#include "storage/template_file.h"
#include "support/pip_fixtures.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Yields an empty array when the file cannot be opened, so a missing file compares equal only to
// empty bytes.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Presses the message box button with that object name using a real click, so the box's own
// handling runs; when no button has that name the check fails before any click.
void Click(QMessageBox* box, const char* buttonName) {
    auto* button = box->findChild<QPushButton*>(QString::fromLatin1(buttonName));
    QVERIFY(button != nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// Each test builds a PIP setup, opens it with StartOnSlotOne and then acts through the overlay,
// menus and buttons as the operator would. Results are compared as the raw bytes of w.Struct(), so
// fields no control shows are checked as well.
class TestDesignerEditing : public QObject {
    Q_OBJECT

private:
    // Recreated in init before every test function, with the previous one destroyed first.
    std::unique_ptr<DesignerHome> m_home;

    // Full path of a slot's template in the data folder, used to read back from disk what saving
    // or applying to all slots wrote.
    static QString SlotPath(int slot) {
        return StreviaDataFolder() + TemplateFileName(slot, 1, kFullHd);
    }

    // Maps a point in video pixels to overlay pixels through the overlay's own letterbox
    // transform; toPoint rounds, so a drag lands within one screen pixel of the intended video
    // position.
    static QPoint At(const EditOverlay* overlay, double videoX, double videoY) {
        return overlay->ToWidget(QPointF(videoX, videoY)).toPoint();
    }

private slots:
    // QtTest calls init before every test function, so each test starts with a fresh DesignerHome.
    void init() {
        m_home.reset(); // puts the environment back before the next home is chosen
        m_home = std::make_unique<DesignerHome>();
    }

    void aDragMovesThePipByVideoPixelsThroughTheLetterbox() {
        TPipSetup setup = InitialPipSetup();
        setup[0] = ShownPip(100, 100, 480, 270);
        setup[1] = ShownPip(1300, 700, 480, 270);
        Designer d = StartOnSlotOne(setup);
        TfrmQuorvel& w = *d.window;
        EditOverlay* overlay = w.Overlay();
        // The 1920-wide video fills 800 screen pixels (1920 / 800 = 2.4), and 1080 / 2.4 = 450
        // leaves 75-pixel bars above and below.
        QCOMPARE(overlay->VideoRect(), QRectF(0, 75, 800, 450)); // 2.4 video pixels a pixel

        // A press on PIP 2 selects it; a drag of 80 x 45 screen pixels is 192 x 108 video ones.
        const QPoint from(1540 / 2.4, 75 + 835 / 2.4);
        // from is video point (1540, 835), inside PIP 2 (1300..1780 by 700..970); the conversion
        // to int truncates it to (641, 422).
        QTest::mousePress(overlay, Qt::LeftButton, {}, from);
        QCOMPARE(w.SelectedPip(), 2);
        // The intermediate move makes this a drag rather than a click; the release position
        // decides where the PIP ends.
        QTest::mouseMove(overlay, from + QPoint(-40, -20));
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, from + QPoint(-80, -45));
        // 80 x 2.4 = 192 and 45 x 2.4 = 108, so PIP 2 ends at (1108, 592) with its size unchanged.
        QCOMPARE(Entry(w.Struct(), 2).PosX, 1300 - 192);
        QCOMPARE(Entry(w.Struct(), 2).PosY, 700 - 108);
        QCOMPARE(Entry(w.Struct(), 2).Width, 480);
        // The preview was sent the same bytes the window holds, so the drag is published and not
        // only stored.
        QCOMPARE(Bytes(d.preview->lastPublished), Bytes(w.Struct()));
        // The grid follows, and the whole drag is one step to undo.
        QCOMPARE(w.SelectedPIPObject()->PosX(), 1300 - 192);
        QVERIFY(w.CanUndo());
        // A single Ctrl+Z undoes press, move and release together, back to the loaded bytes.
        QTest::keyClick(overlay, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Bytes(w.Struct()), Bytes(setup));

        // The bottom-right handle resizes; a press on the black bar does nothing.
        const QPoint corner = At(overlay, 100 + 480, 100 + 270);
        // Video (300, 200) falls inside PIP 1, making it the selection whose handles the next
        // press grabs.
        QTest::mousePress(overlay, Qt::LeftButton, {}, At(overlay, 300, 200)); // select PIP 1
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, At(overlay, 300, 200));
        QTest::mousePress(overlay, Qt::LeftButton, {}, corner);
        // 50 screen pixels are 120 video pixels; with Ctrl on the release no snap alters the
        // result, so the width is exactly 600 and the left edge stays at 100.
        QTest::mouseRelease(overlay, Qt::LeftButton, Qt::ControlModifier, corner + QPoint(50, 0));
        QCOMPARE(Entry(w.Struct(), 1).Width, 480 + 120);
        QCOMPARE(Entry(w.Struct(), 1).PosX, 100);
        const QByteArray before = Bytes(w.Struct());
        // Screen point (400, 30) lies in the top bar, above the 75-pixel edge of the video, so no
        // PIP is hit.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(400, 30));
        QCOMPARE(Bytes(w.Struct()), before);

        // Alt on the left handle crops: the edge moves in and the picture inside stays put.
        auto placeAndCrop = [&w] {
            // Returns place and crop as two rects; the crop rect carries RecRight and RecBottom in
            // its width and height, so all four crop fields are compared as stored.
            const TPipEntry& e = Entry(w.Struct(), 1);
            return std::pair{QRect(e.PosX, e.PosY, e.Width, e.Height),
                             QRect(e.RecLeft, e.RecTop, e.RecRight, e.RecBottom)};
        };
        // The middle of PIP 1's left edge: x 100 and half of its 270 height.
        const QPoint left = At(overlay, 100, 100 + 135);
        QTest::mousePress(overlay, Qt::LeftButton, {}, left);
        QTest::mouseRelease(overlay, Qt::LeftButton, Qt::AltModifier | Qt::ControlModifier,
                            left + QPoint(50, 0));
        // The edge moves in 120 video pixels: PosX 100 + 120 = 220 and the 600 width drops to 480.
        // Those 120 of 600 pixels are a fifth of the 1920-wide crop, so RecLeft becomes 384 while
        // RecRight stays 1920.
        QCOMPARE(placeAndCrop(), std::pair(QRect(220, 100, 480, 270), QRect(384, 0, 1920, 1080)));
        // With "Interno" chosen the handles crop without Alt.
        QTest::mouseClick(Control<QRadioButton>(w, "RadioAjusteInterno"), Qt::LeftButton);
        // After the crop above, the right edge is at 220 + 480 = 700.
        const QPoint right = At(overlay, 700, 100 + 135);
        QTest::mousePress(overlay, Qt::LeftButton, {}, right);
        QTest::mouseRelease(overlay, Qt::LeftButton, Qt::ControlModifier, right - QPoint(50, 0));
        // Pulling in 120 of 480 pixels removes a quarter of the 1536 input pixels shown (1920 -
        // 384), so RecRight drops by 384 to 1536 and the width to 360, with PosX and RecLeft
        // unchanged.
        QCOMPARE(placeAndCrop(), std::pair(QRect(220, 100, 360, 270), QRect(384, 0, 1536, 1080)));
    }

    void aSnapHoldsWithinItsDistanceAndNotBeyondAndCtrlTurnsItOff() {
        TPipSetup setup = InitialPipSetup();
        setup[0] = ShownPip(200, 100, 480, 270);
        setup[1] = ShownPip(1300, 600, 480, 270); // its left edge is the target
        // Its left edge at 1285 lies within the snap distance of every drop below, so snapping to
        // it would show up in the results.
        TPipEntry hidden = ShownPip(1285, 100, 480, 270);
        hidden.Visible = 0;
        setup[2] = hidden; // never a target
        Designer d = StartOnSlotOne(setup);
        TfrmQuorvel& w = *d.window;
        EditOverlay* overlay = w.Overlay();
        // 8 screen pixels snap: 19.2 video pixels here. PIP 1's right edge is at 680.
        const QPoint grab = At(overlay, 400, 200);
        struct Case {
            int offsetScreenPx; // how far left of 1000 the edge is dropped, in screen pixels
            Qt::KeyboardModifiers modifiers;
            // PIP 1's right edge after the drop, in video pixels.
            int expectedRight;
        };
        const Case cases[] = {
            {7, {}, 1300},                  // within: snaps
            {9, {}, 1278},                  // beyond, though near a hidden PIP's edge: no snap
            {7, Qt::ControlModifier, 1282}, // Ctrl: no snap
        };
        for (const Case& c : cases) {
            // (1300 - 680) / 2.4 = 258.33 screen pixels would put the edge on 1300. The conversion
            // to int truncates: offset 7 gives 251, that is 602.4 video pixels and an edge near
            // 1282.4, 17.6 from the target and within 19.2; offset 9 gives 249, that is 597.6 and
            // an edge near 1277.6, 22.4 away and beyond it.
            const int dx = (1300 - 680) / 2.4 - c.offsetScreenPx;
            QTest::mousePress(overlay, Qt::LeftButton, {}, grab);
            QTest::mouseMove(overlay, grab + QPoint(dx, 0));
            // Guides are checked only in the snapping case and only while the move is in progress,
            // since the release clears them.
            if (c.modifiers == Qt::NoModifier && c.offsetScreenPx == 7) {
                QVERIFY(overlay->Guides().end() != std::find(overlay->Guides().begin(),
                                                             overlay->Guides().end(),
                                                             SnapGuide{true, 1300}));
            }
            QTest::mouseRelease(overlay, Qt::LeftButton, c.modifiers, grab + QPoint(dx, 0));
            const TPipEntry& e = Entry(w.Struct(), 1);
            QCOMPARE(e.PosX + e.Width, c.expectedRight);
            QVERIFY(overlay->Guides().empty()); // the guides go with the drag
            // Each case is undone before the next one, so every case starts with PIP 1 at 200.
            QTest::keyClick(overlay, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(Bytes(w.Struct()), Bytes(setup));
        }
    }

    void undoAndRedoGiveBackTheExactBytesAfterALongRandomSequenceOfEdits() {
        TPipSetup setup = InitialPipSetup();
        // Four PIPs in a row, 400 video pixels apart, each on its own input.
        for (int i = 0; i < 4; ++i) {
            setup[static_cast<std::size_t>(i)] = ShownPip(100 + 400 * i, 200, 320, 180, i + 1);
        }
        setup[1].Padding[2] = 0x77; // bytes no control shows must come back too
        Designer d = StartOnSlotOne(setup);
        TfrmQuorvel& w = *d.window;
        EditOverlay* overlay = w.Overlay();
        auto* interno = Control<QRadioButton>(w, "RadioAjusteInterno");
        auto* externo = Control<QRadioButton>(w, "RadioAjusteExterno");

        // The fixed seed makes the 120 actions the same on every run, so a failure can be
        // replayed.
        QRandomGenerator random(1234);
        // Records each distinct layout in order; the loaded bytes come first and are the state the
        // undo walk must end on.
        std::vector<QByteArray> states{Bytes(w.Struct())};
        for (int i = 0; i < 120; ++i) {
            // Eight kinds of action; the default branch covers the eighth.
            switch (random.bounded(8)) {
            case 0:
                QTest::keyClick(overlay, Qt::Key_Left);
                break;
            case 1:
                QTest::keyClick(overlay, Qt::Key_Down, Qt::ShiftModifier);
                break;
            case 2:
                QTest::keyClick(overlay, random.bounded(2) ? Qt::Key_Plus : Qt::Key_Minus);
                break;
            case 3:
                QTest::keyClick(overlay, Qt::Key_Tab); // selects only: no step
                break;
            case 4: {
                const TPipEntry& e = Entry(w.Struct(), w.SelectedPip());
                const QPoint from = At(overlay, e.PosX + e.Width / 2.0, e.PosY + e.Height / 2.0);
                QTest::mousePress(overlay, Qt::LeftButton, {}, from);
                // bounded(-30, 30) yields -30 to 29; the move starts the drag and the release
                // picks its end point.
                QTest::mouseMove(overlay, from + QPoint(random.bounded(-30, 30), 5));
                QTest::mouseRelease(overlay, Qt::LeftButton, {},
                                    from +
                                        QPoint(random.bounded(-60, 60), random.bounded(-40, 40)));
                break;
            }
            case 5: {
                static const char* presets[] = {"Button1", "Button4", "Button5", "Button7"};
                QTest::mouseClick(Control(w, presets[random.bounded(4)]), Qt::LeftButton);
                break;
            }
            case 6:
                QTest::mouseClick(random.bounded(2) ? interno : externo, Qt::LeftButton);
                // Clicking a radio button takes focus from the overlay; giving it back lets the
                // following key actions reach the overlay.
                overlay->setFocus();
                break;
            default:
                QTest::mouseClick(Control(w, "Button9"), Qt::LeftButton); // "˄"
                QCoreApplication::processEvents(); // as between two actions of the operator
                overlay->setFocus();
                break;
            }
            // Actions that leave the bytes unchanged, such as Tab, add no state, so each recorded
            // state must be exactly one undo step after the one before.
            if (Bytes(w.Struct()) != states.back()) {
                states.push_back(Bytes(w.Struct()));
            }
        }
        // Requires enough real changes for the undo and redo walks to prove something.
        QVERIFY(states.size() > 40);
        // One Ctrl+Z per recorded state, checking each earlier state in turn until only the loaded
        // bytes remain.
        for (std::size_t i = states.size() - 1; i > 0; --i) {
            QTest::keyClick(overlay, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(Bytes(w.Struct()), states[i - 1]);
        }
        QVERIFY(!w.CanUndo());
        // After the last undo the preview has been sent the loaded bytes again.
        QCOMPARE(Bytes(d.preview->lastPublished), Bytes(setup));
        for (std::size_t i = 1; i < states.size(); ++i) {
            // Ctrl+Shift+Z redoes; walking forward must meet every recorded state again, in the
            // same order.
            QTest::keyClick(overlay, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(Bytes(w.Struct()), states[i]);
        }
        QVERIFY(!w.CanRedo());
        // The grid shows the record it came back to.
        QCOMPARE(w.SelectedPIPObject()->PosX(), Entry(w.Struct(), w.SelectedPip()).PosX);
    }

    // Every way a drag can end without its release ends it: what it did stays as one undo step,
    // later edits are steps of their own, and Escape puts the PIP back with no step at all.
    void anInterruptedDragEndsAsOneStepAndEscapeCancelsIt_data() {
        // interruption picks how the drag ends without its release; kept says whether the moved
        // position survives.
        QTest::addColumn<QString>("interruption");
        QTest::addColumn<bool>("kept");
        QTest::newRow("release lost") << QStringLiteral("release lost") << true;
        QTest::newRow("other button") << QStringLiteral("other button") << true;
        QTest::newRow("focus lost") << QStringLiteral("focus lost") << true;
        QTest::newRow("hidden") << QStringLiteral("hidden") << true;
        QTest::newRow("escape") << QStringLiteral("escape") << false;
    }
    void anInterruptedDragEndsAsOneStepAndEscapeCancelsIt() {
        QFETCH(QString, interruption);
        QFETCH(bool, kept);
        TPipSetup setup = InitialPipSetup();
        setup[0] = ShownPip(400, 300, 480, 270);
        Designer d = StartOnSlotOne(setup);
        TfrmQuorvel& w = *d.window;
        EditOverlay* overlay = w.Overlay();
        // Sends a mouse event directly so the buttons held can be set explicitly: a move with no
        // button held, or a second button pressed during the drag.
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                        Qt::MouseButtons held) {
            QMouseEvent event(type, at, overlay->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(overlay, &event);
        };
        // Video (640, 435) is the centre of PIP 1: 400 + 480 / 2 and 300 + 270 / 2.
        const QPoint from = At(overlay, 640, 435);
        QTest::mousePress(overlay, Qt::LeftButton, {}, from);
        send(QEvent::MouseMove, from + QPoint(40, 20), Qt::NoButton, Qt::LeftButton);
        QVERIFY(overlay->Dragging());
        // The PIP moves while the drag is in progress; this x is what an ending that keeps the
        // drag must leave.
        const int draggedX = Entry(w.Struct(), 1).PosX;
        QVERIFY(draggedX > 400);

        if (interruption == QLatin1String("release lost")) {
            // A move reporting no button held stands for a release the overlay never received.
            send(QEvent::MouseMove, from + QPoint(60, 30), Qt::NoButton, Qt::NoButton);
        } else if (interruption == QLatin1String("other button")) {
            send(QEvent::MouseButtonPress, from + QPoint(40, 20), Qt::RightButton,
                 Qt::LeftButton | Qt::RightButton);
        } else if (interruption == QLatin1String("focus lost")) {
            Control<QComboBox>(w, "ComboPIP")->setFocus();
        } else if (interruption == QLatin1String("hidden")) {
            // Hiding the overlay mid-drag must end the drag; showing it again lets the later keys
            // reach it.
            overlay->hide();
            overlay->show();
        } else {
            QTest::keyClick(overlay, Qt::Key_Escape);
        }
        QVERIFY(!overlay->Dragging());
        // A move with no button held moves nothing any more.
        send(QEvent::MouseMove, from + QPoint(100, 60), Qt::NoButton, Qt::NoButton);
        if (!kept) {
            QCOMPARE(Bytes(w.Struct()), Bytes(setup));
            QVERIFY(!w.CanUndo());
            return;
        }
        QCOMPARE(Entry(w.Struct(), 1).PosX, draggedX);
        // No group is left open: a nudge is a step of its own.
        overlay->setFocus();
        QTest::keyClick(overlay, Qt::Key_Right);
        // A Right key moves 10 video pixels, as a step apart from the drag.
        QCOMPARE(Entry(w.Struct(), 1).PosX, draggedX + 10);
        QTest::keyClick(overlay, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Entry(w.Struct(), 1).PosX, draggedX);
        // The second undo removes the drag itself, proving the drag was recorded as exactly one
        // step.
        QTest::keyClick(overlay, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Bytes(w.Struct()), Bytes(setup));
        QVERIFY(!w.CanUndo());
    }

    void theEditingKeysNudgeZoomAndSelect() {
        TPipSetup setup = InitialPipSetup();
        setup[0] = ShownPip(400, 300, 480, 270);
        setup[1] = ShownPip(1000, 300, 480, 270);
        Designer d = StartOnSlotOne(setup);
        TfrmQuorvel& w = *d.window;
        EditOverlay* overlay = w.Overlay();
        // The nudge step is 10: Right adds 10 to PosX, and Shift+Up takes 100 off PosY, ten steps
        // at once.
        QCOMPARE(w.FatorAjuste(), 10);
        QTest::keyClick(overlay, Qt::Key_Right);
        QTest::keyClick(overlay, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(Entry(w.Struct(), 1).PosX, 410);
        QCOMPARE(Entry(w.Struct(), 1).PosY, 200);
        QTest::keyClick(overlay, Qt::Key_Plus);
        QVERIFY(Entry(w.Struct(), 1).Width > 480);
        // Tab moves the selection to the next PIP and the selector follows; no bytes change.
        QTest::keyClick(overlay, Qt::Key_Tab);
        QCOMPARE(w.SelectedPip(), 2);
        QCOMPARE(Control<QComboBox>(w, "ComboPIP")->currentIndex(), 1);
        // Interno: the keys move the crop, not the PIP.
        QTest::mouseClick(Control<QRadioButton>(w, "RadioAjusteInterno"), Qt::LeftButton);
        // The radio click took focus; the keys below must reach the overlay.
        overlay->setFocus();
        QTest::keyClick(overlay, Qt::Key_Down);
        QCOMPARE(Entry(w.Struct(), 2).PosY, 300);
        QCOMPARE(Entry(w.Struct(), 2).RecTop, 0); // the whole picture cannot move down further
        // The keys are listed where the operator looks for them.
        const QString tip = Control<QToolButton>(w, "ButtonEditar")->toolTip();
        QVERIFY2(tip.contains(QStringLiteral("Ctrl+Z")) && tip.contains(QStringLiteral("Tab")),
                 qPrintable(tip));
    }

    void copyAndPasteAndApplyToAllSlots() {
        TPipSetup setup = InitialPipSetup();
        setup[0] = ShownPip(40, 50, 600, 300);
        setup[0].RecLeft = 10;
        setup[0].RecTop = 20;
        setup[0].RecRight = 1900;
        setup[0].RecBottom = 1000;
        setup[0].Border = 6;
        setup[0].BorderColor = 0x00FF00;
        setup[1] = ShownPip(1000, 600, 320, 180, 2);
        TPipSetup other = InitialPipSetup();
        other[1] = ShownPip(5, 5, 100, 100, 3);
        SetShortStringText(other[0].BackFile, QStringLiteral("fundo3.png"));
        SaveTemplateFile(TemplateFileName(3, 1, kFullHd), other);
        Designer d = StartOnSlotOne(setup);
        TfrmQuorvel& w = *d.window;
        EditOverlay* overlay = w.Overlay();

        // Ctrl+C copies the selected PIP 1 with its place, crop and border; Tab then selects PIP 2
        // as the paste target.
        QTest::keyClick(overlay, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(overlay, Qt::Key_Tab);
        QTest::keyClick(overlay, Qt::Key_V, Qt::ControlModifier);
        const TPipEntry& pasted = Entry(w.Struct(), 2);
        QCOMPARE(QRect(pasted.PosX, pasted.PosY, pasted.Width, pasted.Height),
                 QRect(40, 50, 600, 300));
        QCOMPARE(QRect(pasted.RecLeft, pasted.RecTop, pasted.RecRight, pasted.RecBottom),
                 QRect(10, 20, 1900, 1000));
        QCOMPARE(pasted.Border, 6);
        QCOMPARE(pasted.BorderColor, 0x00FF00u);
        QCOMPARE(pasted.InputIndex, 2); // the input stays

        // Every slot's PIP 2 takes this place after a confirmation naming the six files.
        w.findChild<QAction*>(QStringLiteral("AcaoAplicarEmTodos"))->trigger();
        // The confirmation is found by its object name once it is shown.
        QMessageBox* box = WaitForShown<QMessageBox>(w, "AplicarEmTodos");
        QVERIFY(box != nullptr);
        for (int slot = 1; slot <= 6; ++slot) {
            QVERIFY(box->text().contains(TemplateFileName(slot, 1, kFullHd)));
        }
        // Confirming writes the six slot files; each is then read back from disk rather than from
        // the window.
        Click(box, "AplicarEmTodosSim");
        for (int slot = 1; slot <= 6; ++slot) {
            TPipSetup saved = InitialPipSetup();
            QVERIFY(LoadTemplatePath(SlotPath(slot), saved));
            const TPipEntry& e = Entry(saved, 2);
            QCOMPARE(QRect(e.PosX, e.PosY, e.Width, e.Height), QRect(40, 50, 600, 300));
        }
        // Slot 3 was saved before the window opened, with its own PIP 2 and back picture.
        TPipSetup third = InitialPipSetup();
        QVERIFY(LoadTemplatePath(SlotPath(3), third));
        QCOMPARE(ShortStringText(third[0].BackFile), QStringLiteral("fundo3.png"));
        // Slot 3's PIP 2 keeps its input 3 and, below, its unset crop: only the four place fields
        // are copied.
        QCOMPARE(Entry(third, 2).InputIndex, 3);
        QCOMPARE(Entry(third, 2).RecBottom, kUnsetMarker); // its crop is its own
    }

    void theChecksBeforeSavingListEachProblemAndSavingStaysOneClickWhenAllIsWell() {
        TPipSetup bad = InitialPipSetup();
        bad[0] = ShownPip(100, 100, 0, 270);   // no size
        bad[1] = ShownPip(100, 100, 480, 270); // crop outside the input picture
        bad[1].RecLeft = -10;
        bad[1].RecTop = 0;
        bad[1].RecRight = 1920;
        bad[1].RecBottom = 1080;
        bad[2] = ShownPip(2000, 100, 480, 270);   // entirely outside
        bad[3] = ShownPip(100, 500, 480, 270, 7); // input 7 of 4
        Designer d = StartOnSlotOne(bad);
        TfrmQuorvel& w = *d.window;
        // The file as it was before any save attempt, to show that Cancel writes nothing.
        const QByteArray onDisk = FileBytes(SlotPath(1));

        QTest::mouseClick(Control(w, "ButtonAplicar"), Qt::LeftButton);
        QMessageBox* box = WaitForShown<QMessageBox>(w, "VerificacaoSalvar");
        QVERIFY(box != nullptr);
        // One line per problem, each naming the PIP and the values found.
        for (const char* expected :
             {"PIP 1: tamanho 0 x 270", "PIP 2: recorte (-10, 0)",
              "PIP 3: em (2000, 100), inteiramente fora", "PIP 4: entrada 7, mas há 4 entradas"}) {
            QVERIFY2(box->text().contains(QString::fromUtf8(expected)), qPrintable(box->text()));
        }
        Click(box, "CancelarSalvar");
        QTRY_VERIFY_WITH_TIMEOUT(
            w.findChild<QMessageBox*>(QStringLiteral("VerificacaoSalvar")) == nullptr, kWaitMs);
        QCOMPARE(FileBytes(SlotPath(1)), onDisk);
        // Nothing went over the link either: cancelling stops both the write and the send.
        QVERIFY(d.link->sent.empty());

        QTest::mouseClick(Control(w, "ButtonAplicar"), Qt::LeftButton);
        box = WaitForShown<QMessageBox>(w, "VerificacaoSalvar");
        QVERIFY(box != nullptr);
        // A change made while the list is open still goes into the save, since the file is
        // compared with the window's bytes after this change.
        Control<QComboBox>(w, "ComboPIPType")->setCurrentIndex(2);
        Click(box, "SalvarAssimMesmo");
        QTRY_VERIFY_WITH_TIMEOUT(
            w.findChild<QMessageBox*>(QStringLiteral("VerificacaoSalvar")) == nullptr, kWaitMs);
        QCOMPARE(FileBytes(SlotPath(1)), Bytes(w.Struct()));
        // Saving anyway both writes the file and sends exactly once.
        QCOMPARE(d.link->sent.size(), std::size_t(1));

        // A sound layout saves at the first click, with no list.
        TPipSetup good = InitialPipSetup();
        good[0] = ShownPip(100, 100, 480, 270);
        // Slot 2's template is written straight to disk; pressing ButPIP2 then loads it into the
        // window.
        SaveTemplateFile(TemplateFileName(2, 1, kFullHd), good);
        QTest::mouseClick(Control(w, "ButPIP2"), Qt::LeftButton);
        QTest::mouseClick(Control(w, "ButtonAplicar"), Qt::LeftButton);
        // With nothing to report the save needs no box, and a second send follows at once.
        QVERIFY(w.findChild<QMessageBox*>(QStringLiteral("VerificacaoSalvar")) == nullptr);
        QCOMPARE(d.link->sent.size(), std::size_t(2));
    }

    void orderAndSwapMoveWholePipsTheSelectionFollowsAndEachIsOneUndoStep() {
        TPipSetup setup = InitialPipSetup();
        setup[0] = ShownPip(100, 100, 640, 360, 1);
        setup[0].Border = 4;
        setup[0].PIPType = 7;
        SetShortStringText(setup[0].BackFile, QStringLiteral("fundo.png"));
        setup[1] = ShownPip(900, 500, 320, 180, 2);
        setup[3] = ShownPip(1500, 800, 400, 225, 4);
        Designer d = StartOnSlotOne(setup);
        TfrmQuorvel& w = *d.window;
        EditOverlay* overlay = w.Overlay();
        const QByteArray original = Bytes(w.Struct());
        // Triggers an enabled action, as a click in the menu would; false when it is disabled.
        auto action = [&](const char* name) {
            auto* a = w.findChild<QAction*>(QString::fromLatin1(name));
            if (a == nullptr || !a->isEnabled()) {
                return false;
            }
            a->trigger();
            return true;
        };

        // PIP 1 one step forward: drawn after PIP 2 now, and still selected.
        QVERIFY(!w.findChild<QAction*>(QStringLiteral("AcaoEnviarParaTras"))->isEnabled());
        // Ctrl+] moves PIP 1 up one place: its record now sits in PIP 2's position and PIP 2's
        // record in PIP 1's.
        QTest::keyClick(overlay, Qt::Key_BracketRight, Qt::ControlModifier);
        QCOMPARE(Place(Entry(w.Struct(), 2)), (Rect{100, 100, 640, 360}));
        QCOMPARE(Place(Entry(w.Struct(), 1)), (Rect{900, 500, 320, 180}));
        QCOMPARE(w.SelectedPip(), 2);
        QCOMPARE(Control<QComboBox>(w, "ComboPIP")->currentIndex(), 1);
        QCOMPARE(w.InputLists().Shown(1), 2); // the hidden input lists follow
        QCOMPARE(Entry(w.Struct(), 2).Border, 4);
        // The layout's picker value and back picture stay with entry 0.
        QCOMPARE(Entry(w.Struct(), 1).PIPType, 7);
        QCOMPARE(ShortStringText(Entry(w.Struct(), 1).BackFile), QStringLiteral("fundo.png"));

        // Then exchanged with PIP 4, which is on top and can go no further.
        QVERIFY(action("AcaoTrocarPIP4"));
        // The swap exchanges PIP 2's record with PIP 4's, and the selection goes with the moved
        // record to 4.
        QCOMPARE(w.SelectedPip(), 4);
        QCOMPARE(Place(Entry(w.Struct(), 4)), (Rect{100, 100, 640, 360}));
        QCOMPARE(Place(Entry(w.Struct(), 2)), (Rect{1500, 800, 400, 225}));
        // PIP 4 is the topmost place, so bringing it forward is disabled, and so is swapping it
        // with itself.
        QVERIFY(!action("AcaoTrazerParaFrente"));
        QVERIFY(!action("AcaoTrocarPIP4"));

        // Inputs only: the places stay, and so does the selection.
        QVERIFY(action("AcaoTrocarEntradas1"));
        QCOMPARE(w.SelectedPip(), 4);
        // AcaoTrocarEntradas1 exchanges the inputs of the selected PIP 4 (1, from the original PIP
        // 1) and PIP 1 (2), so they now read 2 and 1.
        QCOMPARE(Entry(w.Struct(), 4).InputIndex, 2);
        QCOMPARE(Entry(w.Struct(), 1).InputIndex, 1);
        QCOMPARE(Place(Entry(w.Struct(), 4)), (Rect{100, 100, 640, 360}));

        // Three commands, three steps: undoing each in turn restores the original bytes.
        for (int step = 0; step < 3; ++step) {
            QVERIFY(w.CanUndo());
            QTest::keyClick(overlay, Qt::Key_Z, Qt::ControlModifier);
        }
        QCOMPARE(Bytes(w.Struct()), original);
    }

    void slotTilesShowTheirTemplatesAndFollowASave() {
        TPipSetup setup = InitialPipSetup();
        setup[0] = ShownPip(0, 0, 960, 1080);
        Designer d = StartOnSlotOne(setup);
        TfrmQuorvel& w = *d.window;
        auto* first = Control<QToolButton>(w, "ButPIP1");
        auto* second = Control<QToolButton>(w, "ButPIP2");
        // The thumbnail property marks a tile drawn from its slot's template.
        QVERIFY(first->property("thumbnail").toBool());
        QVERIFY(!second->property("thumbnail").toBool()); // no template: the plain tile
        // Taken before the save, to compare with the redrawn icon.
        const QImage before = first->icon().pixmap(first->iconSize()).toImage();
        // The left half is PIP-coloured, the right half the screen's.
        QVERIFY(before.pixelColor(16, 8) != before.pixelColor(30, 8));

        QTest::mouseClick(Control(w, "Button7"), Qt::LeftButton); // "Único": a different layout
        QTest::mouseClick(Control(w, "ButtonAplicar"), Qt::LeftButton);
        // The new layout passes the checks, so Aplicar saves at once and the tile is redrawn from
        // the saved template.
        QVERIFY(w.findChild<QMessageBox*>(QStringLiteral("VerificacaoSalvar")) == nullptr);
        const QImage after = first->icon().pixmap(first->iconSize()).toImage();
        QVERIFY(after != before);
    }
};

// Creates the application and runs every private slot of the class in order, with init before each
// test function.
QTEST_MAIN(TestDesignerEditing)
#include "tst_designer_editing.moc"

// Several PIPs selected on the preview, in the selector and through the "Selecionar também" menu,
// and the commands that align, distribute and size them alike, each one step to undo.

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

#include "designer/edit_overlay.h"
#include "designer_harness.h"
#include "storage/template_file.h"
#include "support/pip_fixtures.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

QAction* Action(const TfrmQuorvel& w, const char* name) {
    auto* action = w.findChild<QAction*>(QString::fromLatin1(name));
    if (action == nullptr) {
        qFatal("no action %s", name);
    }
    return action;
}

using Selection = std::vector<int>;

} // namespace

class TestDesignerArrange : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DesignerHome> m_home;

    static QPoint At(const EditOverlay* overlay, double videoX, double videoY) {
        return overlay->ToWidget(QPointF(videoX, videoY)).toPoint();
    }

    static QPoint Inside(const EditOverlay* overlay, const TPipEntry& e) {
        return At(overlay, e.PosX + e.Width / 2.0, e.PosY + e.Height / 2.0);
    }

private slots:
    void init() {
        m_home.reset();
        m_home = std::make_unique<DesignerHome>();
    }

    void shiftClickSelectsASecondPipAndAligningIsOneStep() {
        TPipSetup setup = InitialPipSetup();
        setup[0] = ShownPip(120, 96, 480, 264);
        setup[1] = ShownPip(1008, 408, 312, 168, 2);
        setup[2] = ShownPip(1320, 720, 240, 120, 3);
        setup[1].Padding[2] = 0x77; // bytes no control shows must come back too
        Designer d = StartOnSlotOne(setup);
        TfrmQuorvel& w = *d.window;
        EditOverlay* overlay = w.Overlay();

        QTest::mouseClick(overlay, Qt::LeftButton, {}, Inside(overlay, setup[0]));
        QTest::mouseClick(overlay, Qt::LeftButton, Qt::ShiftModifier, Inside(overlay, setup[1]));
        QCOMPARE(overlay->Selection(), (Selection{1, 2}));
        QCOMPARE(w.SelectedPip(), 1);              // the first stays the one the grid shows
        QCOMPARE(Bytes(w.Struct()), Bytes(setup)); // a Shift+click moves nothing
        QVERIFY(Action(w, "AcaoSelecionarTambemPIP2")->isChecked());
        QVERIFY(!Action(w, "AcaoSelecionarTambemPIP3")->isChecked());

        // Both show their handles: the first's in the selection colour, the other's white.
        const QImage seen = overlay->grab().toImage();
        auto handle = [&](const TPipEntry& e) {
            return seen.pixelColor(At(overlay, e.PosX + e.Width, e.PosY + e.Height));
        };
        QCOMPARE(handle(setup[0]), QColor(255, 196, 0));
        QCOMPARE(handle(setup[1]), QColor(255, 255, 255));
        QVERIFY(handle(setup[2]) != QColor(255, 255, 255)); // not selected: no handle

        // The tops go to the higher of the two; nothing else changes.
        QTest::keyClick(overlay, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
        TPipSetup expected = setup;
        expected[1].PosY = 96;
        QCOMPARE(Bytes(w.Struct()), Bytes(expected));
        QCOMPARE(Bytes(d.preview->lastPublished), Bytes(expected));
        // Right edges to the rightmost, 1320; through the menu this time.
        Action(w, "AcaoAlinharDireita")->trigger();
        expected[0].PosX = 1320 - 480;
        QCOMPARE(Bytes(w.Struct()), Bytes(expected));
        QCOMPARE(w.SelectedPIPObject()->PosX(), 1320 - 480); // the grid follows

        // One Ctrl+Z for each command, back to the loaded bytes.
        QTest::keyClick(overlay, Qt::Key_Z, Qt::ControlModifier);
        expected[0].PosX = 120;
        QCOMPARE(Bytes(w.Struct()), Bytes(expected));
        QTest::keyClick(overlay, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Bytes(w.Struct()), Bytes(setup));
        QVERIFY(!w.CanUndo());
        QCOMPARE(overlay->Selection(), (Selection{1, 2})); // undo keeps the selection

        // Shift+click again takes it out; a plain click selects one PIP alone, as before.
        QTest::mouseClick(overlay, Qt::LeftButton, Qt::ShiftModifier, Inside(overlay, setup[2]));
        QCOMPARE(overlay->Selection(), (Selection{1, 2, 3}));
        QTest::mouseClick(overlay, Qt::LeftButton, Qt::ShiftModifier, Inside(overlay, setup[1]));
        QCOMPARE(overlay->Selection(), (Selection{1, 3}));
        QTest::mouseClick(overlay, Qt::LeftButton, {}, Inside(overlay, setup[2]));
        QCOMPARE(overlay->Selection(), (Selection{3}));
        QCOMPARE(w.SelectedPip(), 3);
        QTest::mouseClick(overlay, Qt::LeftButton, Qt::ShiftModifier, Inside(overlay, setup[0]));
        QTest::mouseClick(overlay, Qt::LeftButton, {}, Inside(overlay, setup[2]));
        QCOMPARE(overlay->Selection(), (Selection{3})); // also when it was the first already
        QCOMPARE(Bytes(w.Struct()), Bytes(setup));

        // Alone, a PIP aligns to the picture.
        QTest::keyClick(overlay, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Entry(w.Struct(), 3).PosX, 1920 - 240);
        // The keys are listed where the operator looks for them.
        const QString tip = Control<QToolButton>(w, "ButtonEditar")->toolTip();
        QVERIFY2(tip.contains(QStringLiteral("Alinhar à esquerda: Ctrl+Shift+Left")),
                 qPrintable(tip));

        // The PIPs chosen with it belong to this slot's layout: another slot starts with one.
        QTest::mouseClick(overlay, Qt::LeftButton, Qt::ShiftModifier, Inside(overlay, setup[0]));
        QCOMPARE(overlay->Selection(), (Selection{3, 1}));
        QTest::mouseClick(Control(w, "ButPIP2"), Qt::LeftButton);
        QCOMPARE(overlay->Selection(), (Selection{3}));
    }

    // The menu does what Shift+click does, for a screen reader or any automation.
    void theSelectAlsoMenuAddsAndRemovesWithoutTheMouse() {
        TPipSetup setup = InitialPipSetup();
        setup[0] = ShownPip(100, 100, 400, 200);
        setup[1] = ShownPip(700, 500, 300, 150, 2);
        setup[2] = ShownPip(1200, 300, 250, 250, 3);
        setup[2].Visible = 0; // hidden PIPs can be chosen here, and move like the others
        Designer d = StartOnSlotOne(setup);
        TfrmQuorvel& w = *d.window;
        EditOverlay* overlay = w.Overlay();
        QAction* sameWidth = Action(w, "AcaoMesmaLargura");
        QAction* distribute = Action(w, "AcaoDistribuirVertical");
        QVERIFY(!sameWidth->isEnabled());

        const QString also = QStringLiteral("Selecionar também");
        QVERIFY(DoAccessible(&w, {QStringLiteral("Editar"), also, QStringLiteral("PIP 3")}));
        QVERIFY(DoAccessible(&w, {QStringLiteral("Editar"), also, QStringLiteral("PIP 2")}));
        QCOMPARE(overlay->Selection(), (Selection{1, 3, 2}));
        QVERIFY(Action(w, "AcaoSelecionarTambemPIP3")->isChecked());
        QVERIFY(sameWidth->isEnabled() && distribute->isEnabled());
        QVERIFY2(
            Action(w, "AcaoSelecaoAtual")->text().contains(QStringLiteral("PIP 1, PIP 3, PIP 2")),
            qPrintable(Action(w, "AcaoSelecaoAtual")->text()));
        QVERIFY(DoAccessible(&w, {QStringLiteral("Editar"), QStringLiteral("Mesma largura")}));
        QCOMPARE(Entry(w.Struct(), 2).Width, 400);
        QCOMPARE(Entry(w.Struct(), 3).Width, 400);
        QCOMPARE(Entry(w.Struct(), 3).PosX, 1200); // the left edges stay

        // Taking out the first makes the next the reference, in the selector and the grid too.
        Action(w, "AcaoSelecionarTambemPIP1")->trigger();
        QCOMPARE(overlay->Selection(), (Selection{3, 2}));
        QCOMPARE(w.SelectedPip(), 3);
        QCOMPARE(Control<QComboBox>(w, "ComboPIP")->currentIndex(), 2);
        QCOMPARE(w.SelectedPIPObject()->PosX(), 1200);
        QVERIFY(!distribute->isEnabled());
        Action(w, "AcaoMesmaAltura")->trigger();
        QCOMPARE(Entry(w.Struct(), 2).Height, 250);

        // The last one cannot be taken out: something is always selected.
        Action(w, "AcaoSelecionarTambemPIP2")->trigger();
        Action(w, "AcaoSelecionarTambemPIP3")->trigger();
        QCOMPARE(overlay->Selection(), (Selection{3}));
        QVERIFY(Action(w, "AcaoSelecionarTambemPIP3")->isChecked());
        QVERIFY(!sameWidth->isEnabled());
        // Choosing a PIP in the selector selects it alone, as before.
        Action(w, "AcaoSelecionarTambemPIP4")->trigger();
        Control<QComboBox>(w, "ComboPIP")->setCurrentIndex(0);
        QCOMPARE(overlay->Selection(), (Selection{1}));

        // Two steps, two undos.
        QTest::keyClick(overlay, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(overlay, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Bytes(w.Struct()), Bytes(setup));
        QVERIFY(!w.CanUndo());
    }

    void shiftInTheSelectorAddsThePipAndKeepsTheFirst() {
        TPipSetup setup = InitialPipSetup();
        setup[0] = ShownPip(100, 100, 400, 200);
        setup[3] = ShownPip(900, 600, 400, 200, 4);
        Designer d = StartOnSlotOne(setup);
        TfrmQuorvel& w = *d.window;
        auto* combo = Control<QComboBox>(w, "ComboPIP");
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), kWaitMs);
        const QRect row = view->visualRect(view->model()->index(3, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, row.center());
        QCOMPARE(w.Overlay()->Selection(), (Selection{1, 4}));
        QCOMPARE(combo->currentIndex(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!view->isVisible(), kWaitMs);
    }

    void distributingThreeLeavesEqualGapsAndTheOutermostInPlace() {
        TPipSetup setup = InitialPipSetup();
        setup[0] = ShownPip(0, 100, 100, 100);
        setup[1] = ShownPip(1501, 130, 200, 100, 2);
        setup[2] = ShownPip(700, 480, 300, 100, 3);
        Designer d = StartOnSlotOne(setup);
        TfrmQuorvel& w = *d.window;
        EditOverlay* overlay = w.Overlay();
        QAction* distribute = Action(w, "AcaoDistribuirHorizontal");

        QTest::mouseClick(overlay, Qt::LeftButton, {}, Inside(overlay, setup[1]));
        QTest::mouseClick(overlay, Qt::LeftButton, Qt::ShiftModifier, Inside(overlay, setup[2]));
        QVERIFY(!distribute->isEnabled());
        QTest::keyClick(overlay, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Bytes(w.Struct()), Bytes(setup)); // two are not enough: the key does nothing
        QTest::mouseClick(overlay, Qt::LeftButton, Qt::ShiftModifier, Inside(overlay, setup[0]));
        QVERIFY(distribute->isEnabled());

        // 0..1701 holds 600 pixels of PIPs: 1101 free, gaps of 551 and 550.
        QTest::keyClick(overlay, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Entry(w.Struct(), 1).PosX, 0);
        QCOMPARE(Entry(w.Struct(), 3).PosX, 100 + 551);
        QCOMPARE(Entry(w.Struct(), 2).PosX, 1501);
        QCOMPARE(Entry(w.Struct(), 3).PosY, 480);
        QTest::keyClick(overlay, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Bytes(w.Struct()), Bytes(setup));
    }
};

QTEST_MAIN(TestDesignerArrange)
#include "tst_designer_arrange.moc"

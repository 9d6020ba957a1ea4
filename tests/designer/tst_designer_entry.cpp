// Places and sizes typed into the grid as shares, changes and sums, the message under the grid when
// a text gives no value, and "Manter proporção" in the grid, on the preview's handles and in the
// settings file.

#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <cstdlib>
#include <memory>

#include "designer/edit_overlay.h"
#include "designer/property_grid.h"
#include "designer_harness.h"
#include "storage/template_file.h"
#include "support/pip_fixtures.h"
#include "util/helpers.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int RowCaptioned(const PropertyGrid& grid, const QString& caption) {
    for (int row = 0; row < grid.RowCount(); ++row) {
        if (grid.RowCaption(row) == caption) {
            return row;
        }
    }
    qFatal("no grid row %s", qPrintable(caption));
}

// What the grid's value cell of the row shows.
QString Shown(const TfrmQuorvel& w, const char* caption) {
    const PropertyGrid& grid = *w.Inspector();
    const int row = RowCaptioned(grid, QString::fromUtf8(caption));
    return grid.View()->model()->index(row, 1).data().toString();
}

// Types `text` (or presses `key`) in the row's editor as the operator does, then presses Enter.
void Type(const TfrmQuorvel& w, const char* caption, const QString& text,
          Qt::Key key = Qt::Key_unknown) {
    PropertyGrid& grid = *w.Inspector();
    QTableView* view = grid.View();
    const QModelIndex cell =
        view->model()->index(RowCaptioned(grid, QString::fromUtf8(caption)), 1);
    view->setCurrentIndex(cell);
    view->edit(cell); // already open when the current cell's change opened it
    auto* editor = qobject_cast<QAbstractSpinBox*>(view->indexWidget(cell));
    QVERIFY2(editor != nullptr, caption);
    QCOMPARE(editor->accessibleName(), QString::fromUtf8(caption));
    editor->selectAll(); // the editor opens with the value selected: typing replaces it
    if (key != Qt::Key_unknown) {
        QTest::keyClick(editor, key);
    } else {
        QTest::keyClicks(editor, text);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    // Enter commits and closes the editor once the event loop turns.
    QTRY_VERIFY_WITH_TIMEOUT(view->indexWidget(cell) == nullptr, kWaitMs);
}

QString Message(const TfrmQuorvel& w) {
    return Control<QLabel>(w, "MensagemGrade")->text();
}

QString SettingsFile() {
    return GetUserDataFolder(QString()) + ExecutableBaseName() + QStringLiteral(".sav");
}

} // namespace

class TestDesignerEntry : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DesignerHome> m_home;

    static QString SlotPath(int slot) {
        return StreviaDataFolder() + TemplateFileName(slot, 1, kFullHd);
    }

    static void Aplicar(const TfrmQuorvel& w) {
        QTest::mouseClick(Control<QPushButton>(w, "btAplicar"), Qt::LeftButton);
    }

    static void UndoKey(const TfrmQuorvel& w, bool redo = false) {
        EditOverlay* overlay = w.Overlay();
        overlay->setFocus();
        QTest::keyClick(overlay, Qt::Key_Z,
                        redo ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    }

private slots:
    void init() {
        m_home.reset(); // puts the environment back before the next home is chosen
        m_home = std::make_unique<DesignerHome>();
    }

    // Each form typed shows in the grid at once; "&Aplicar" takes them all into the layout as one
    // step, and "Salvar" writes them.
    void sharesChangesAndSumsReachTheLayoutAtAplicarAsOneStepAndAreSaved() {
        TPipSetup setup = InitialPipSetup();
        setup[0] = ShownPip(100, 100, 480, 270);
        setup[1] = ShownPip(1300, 700, 480, 270, 2);
        Designer d = StartOnSlotOne(setup);
        TfrmQuorvel& w = *d.window;
        QCOMPARE(w.Video(), kFullHd);

        struct Case {
            const char* caption;
            const char* typed;
            const char* shown;
        };
        const Case cases[] = {
            {"PosX", "50%-240", "720"},           // of the width
            {"PosY", "50%", "540"},               // of the height
            {"Largura", "1920/4", "480"},         // no change: as it was
            {"Largura", "+10", "490"},            // from the value shown
            {"Largura", "-10*3", "460"},          // from 490
            {"Altura", "(1080 - 2*40)/3", "333"}, // 333.33, rounded
            {"PosY", "10", "10"},                 // a plain number, as always
            {"PosY", "-4", "6"},
        };
        for (const Case& c : cases) {
            Type(w, c.caption, QString::fromUtf8(c.typed));
            QVERIFY2(Shown(w, c.caption) == QLatin1String(c.shown), c.typed);
            QCOMPARE(Message(w), QString());
        }
        // The row is still a number editor: its arrow keys step the value.
        Type(w, "PosY", {}, Qt::Key_Up);
        QCOMPARE(Shown(w, "PosY"), QStringLiteral("7"));
        Type(w, "PosY", {}, Qt::Key_Down);
        QCOMPARE(Shown(w, "PosY"), QStringLiteral("6"));
        // Nothing reaches the layout, the preview or the undo history before "&Aplicar".
        QCOMPARE(Bytes(w.Struct()), Bytes(setup));
        QVERIFY(!w.CanUndo());

        Aplicar(w);
        const TPipEntry& e = Entry(w.Struct(), 1);
        QCOMPARE(QRect(e.PosX, e.PosY, e.Width, e.Height), QRect(720, 6, 460, 333));
        QCOMPARE(Bytes(d.preview->lastPublished), Bytes(w.Struct()));
        const QByteArray applied = Bytes(w.Struct());
        UndoKey(w);
        QCOMPARE(Bytes(w.Struct()), Bytes(setup));
        QVERIFY(!w.CanUndo()); // one step for all of it
        QCOMPARE(Shown(w, "PosX"), QStringLiteral("100"));
        UndoKey(w, true);
        QCOMPARE(Bytes(w.Struct()), applied);

        QTest::mouseClick(Control(w, "ButtonAplicar"), Qt::LeftButton); // "Salvar"
        QCOMPARE(FileBytes(SlotPath(1)), Bytes(w.Struct()));
        TPipSetup saved = InitialPipSetup();
        QVERIFY(LoadTemplatePath(SlotPath(1), saved));
        QCOMPARE(Entry(saved, 1).PosX, 720);

        // Another PIP's shares are of the picture too, not of the first PIP.
        Control<QComboBox>(w, "ComboPIP")->setCurrentIndex(1);
        Type(w, "Largura", QStringLiteral("50%"));
        QCOMPARE(Shown(w, "Largura"), QStringLiteral("960"));
        Type(w, "Altura", QStringLiteral("+50%"));
        QCOMPARE(Shown(w, "Altura"), QStringLiteral("810"));
    }

    // A text that gives no value leaves the row, the working copy and the layout as they were and
    // says why beside the grid, without a box to close; the next good entry clears the message.
    void aTextThatGivesNoValueKeepsTheValueAndSaysWhy() {
        TPipSetup setup = InitialPipSetup();
        setup[0] = ShownPip(100, 100, 480, 270);
        Designer d = StartOnSlotOne(setup);
        TfrmQuorvel& w = *d.window;

        struct Case {
            const char* caption;
            const char* typed;
            const char* said;
        };
        const Case cases[] = {
            {"Largura", "abc", "Largura: “a” inesperado na posição 1; ficou 480."},
            {"Largura", "960/0", "Largura: divisão por zero; ficou 480."},
            {"Altura", "99999999999", "Altura: número grande demais"},
            {"PosX", "2147483647+1", "PosX: o resultado, 2147483648, não cabe em 32 bits"},
            {"PosY", "12,5%", "PosY: só números inteiros"},
            {"PosY", "(10", "PosY: falta fechar um parêntese; ficou 100."},
        };
        for (const Case& c : cases) {
            Type(w, c.caption, QString::fromUtf8(c.typed));
            QVERIFY2(Message(w).startsWith(QString::fromUtf8(c.said)), qPrintable(Message(w)));
            QCOMPARE(Control<QLabel>(w, "MensagemGrade")->accessibleName(), Message(w));
            QCOMPARE(w.SelectedPIPObject()->Width(), 480);
            QCOMPARE(w.SelectedPIPObject()->Height(), 270);
            QCOMPARE(w.SelectedPIPObject()->PosX(), 100);
            QCOMPARE(w.SelectedPIPObject()->PosY(), 100);
            QCOMPARE(Shown(w, "Largura"), QStringLiteral("480"));
        }
        QVERIFY(w.findChild<QMessageBox*>() == nullptr);
        QVERIFY(Control<QLabel>(w, "MensagemGrade")->isVisible());
        // Another PIP in the grid: what was said of this one goes.
        Control<QComboBox>(w, "ComboPIP")->setCurrentIndex(1);
        QCOMPARE(Message(w), QString());
        Control<QComboBox>(w, "ComboPIP")->setCurrentIndex(0);
        Type(w, "PosY", QStringLiteral("(10"));
        QVERIFY(!Message(w).isEmpty());

        Type(w, "Largura", QStringLiteral("+20"));
        QCOMPARE(Shown(w, "Largura"), QStringLiteral("500"));
        QCOMPARE(Message(w), QString());
        Aplicar(w);
        QCOMPARE(Entry(w.Struct(), 1).Width, 500);
        // Other rows are untouched by all this and keep their own editors.
        QCOMPARE(Entry(w.Struct(), 1).Height, 270);
        QCOMPARE(
            w.Inspector()->RowEditorKind(RowCaptioned(*w.Inspector(), QStringLiteral("Ativado"))),
            RowEditor::CheckBox);
    }

    // With "Manter proporção" a typed width sets the height in the PIP's proportions and the other
    // way round (16:9 for a PIP of no size), and "&Aplicar" makes the pair one step.
    void keepingProportionsSetsTheOtherSideAndThePairIsOneStep() {
        TPipSetup setup = InitialPipSetup();
        setup[0] = ShownPip(100, 100, 480, 270);
        setup[1] = ShownPip(0, 0, 0, 0, 2);     // no size yet
        setup[2] = ShownPip(0, 0, 300, 400, 3); // portrait
        Designer d = StartOnSlotOne(setup);
        TfrmQuorvel& w = *d.window;
        auto* lock = Control<QCheckBox>(w, "CheckManterProporcao");
        QCOMPARE(lock->text(), QStringLiteral("Manter proporção"));
        QCOMPARE(lock->accessibleName(), lock->text());
        QVERIFY(!lock->isChecked()); // off at first

        Type(w, "Largura", QStringLiteral("960"));
        QCOMPARE(Shown(w, "Altura"), QStringLiteral("270")); // off: the height stays
        Type(w, "Largura", QStringLiteral("480"));
        lock->click();

        struct Case {
            int pip;
            const char* caption;
            const char* typed;
            const char* width;
            const char* height;
        };
        const Case cases[] = {
            {1, "Largura", "960", "960", "540"},
            {1, "Altura", "25%", "480", "270"},  // of the picture's height
            {1, "Largura", "+1", "481", "271"},  // 270.56
            {2, "Largura", "320", "320", "180"}, // 16:9
            {2, "Altura", "90", "160", "90"},    // from 320 x 180
            {3, "Altura", "800", "600", "800"},
            {3, "Largura", "abc", "600", "800"}, // refused: neither moves
        };
        QByteArray before;
        for (const Case& c : cases) {
            if (w.SelectedPip() != c.pip) {
                Control<QComboBox>(w, "ComboPIP")->setCurrentIndex(c.pip - 1);
                before = Bytes(w.Struct());
            }
            Type(w, c.caption, QString::fromUtf8(c.typed));
            QVERIFY2(Shown(w, "Largura") == QLatin1String(c.width), c.typed);
            QVERIFY2(Shown(w, "Altura") == QLatin1String(c.height), c.typed);
            Aplicar(w);
            const TPipEntry& e = Entry(w.Struct(), c.pip);
            QCOMPARE(QString::number(e.Width), QLatin1String(c.width));
            QCOMPARE(QString::number(e.Height), QLatin1String(c.height));
            if (c.pip == 2) {
                // One step takes both sides back.
                const QByteArray after = Bytes(w.Struct());
                UndoKey(w);
                QCOMPARE(Bytes(w.Struct()), before);
                UndoKey(w, true);
                QCOMPARE(Bytes(w.Struct()), after);
                before = after;
            }
        }
        // A side whose partner would not fit in 32 bits is refused as a whole.
        Type(w, "Largura", QStringLiteral("2000000000"));
        QVERIFY2(Message(w).contains(QStringLiteral("32 bits")), qPrintable(Message(w)));
        QCOMPARE(Shown(w, "Largura"), QStringLiteral("600"));
        QCOMPARE(Shown(w, "Altura"), QStringLiteral("800"));
    }

    void theLockIsKeptInTheSettingsFile() {
        TPipSetup setup = InitialPipSetup();
        setup[0] = ShownPip(100, 100, 480, 270);
        for (const bool on : {true, false}) {
            {
                Designer d = StartOnSlotOne(setup);
                auto* lock = Control<QCheckBox>(*d.window, "CheckManterProporcao");
                QCOMPARE(lock->isChecked(), !on); // as the last run left it
                lock->click();
                QVERIFY(d.window->close());
            }
            QVERIFY2(FileBytes(SettingsFile())
                         .contains(on ? QByteArray("KeepProportions=1")
                                      : QByteArray("KeepProportions=0")),
                     FileBytes(SettingsFile()).constData());
            Designer again = StartOnSlotOne(setup);
            QCOMPARE(Control<QCheckBox>(*again.window, "CheckManterProporcao")->isChecked(), on);
            // The lock read from the file holds on the preview's handles too: a drag of the
            // right edge changes the height.
            EditOverlay* overlay = again.window->Overlay();
            const QPoint edge = overlay->ToWidget(QPointF(580, 235)).toPoint();
            QTest::mousePress(overlay, Qt::LeftButton, {}, edge);
            QTest::mouseRelease(overlay, Qt::LeftButton, Qt::ControlModifier, edge + QPoint(50, 0));
            QCOMPARE(Entry(again.window->Struct(), 1).Width, 600);
            QCOMPARE(Entry(again.window->Struct(), 1).Height != 270, on);
            QVERIFY(again.window->close());
        }
    }

    // On the preview the lock keeps the proportions as Shift does, on corners and sides alike,
    // and the drag stays one step.
    void aResizeDragWithTheLockKeepsTheProportions_data() {
        QTest::addColumn<double>("handleX");
        QTest::addColumn<double>("handleY");
        QTest::addColumn<QPoint>("drag");
        QTest::newRow("bottom-right corner") << 580.0 << 370.0 << QPoint(50, 10);
        QTest::newRow("top-left corner") << 100.0 << 100.0 << QPoint(-20, -30);
        QTest::newRow("right side") << 580.0 << 235.0 << QPoint(40, 0);
        QTest::newRow("bottom side") << 340.0 << 370.0 << QPoint(0, 45);
    }
    void aResizeDragWithTheLockKeepsTheProportions() {
        QFETCH(double, handleX);
        QFETCH(double, handleY);
        QFETCH(QPoint, drag);
        TPipSetup setup = InitialPipSetup();
        setup[0] = ShownPip(100, 100, 480, 270);
        Designer d = StartOnSlotOne(setup);
        TfrmQuorvel& w = *d.window;
        EditOverlay* overlay = w.Overlay();
        const QPoint from = overlay->ToWidget(QPointF(handleX, handleY)).toPoint();
        auto dragWith = [&](Qt::KeyboardModifiers modifiers) {
            overlay->setFocus();
            QTest::mousePress(overlay, Qt::LeftButton, {}, from);
            QTest::mouseMove(overlay, from + drag / 2);
            QTest::mouseRelease(overlay, Qt::LeftButton, modifiers, from + drag);
            return Entry(w.Struct(), 1);
        };
        // What Shift gives (Ctrl: no snapping, so that only the proportions decide).
        const TPipEntry shifted = dragWith(Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(shifted.Width != 480 && shifted.Height != 270);
        QVERIFY(std::abs(shifted.Width * 270 - shifted.Height * 480) <= 480);
        UndoKey(w);
        QCOMPARE(Bytes(w.Struct()), Bytes(setup));

        Control<QCheckBox>(w, "CheckManterProporcao")->click();
        const TPipEntry locked = dragWith(Qt::ControlModifier);
        QCOMPARE(Place(locked), Place(shifted));
        // The grid follows, and one Ctrl+Z takes the whole drag back.
        QCOMPARE(Shown(w, "Altura"), QString::number(locked.Height));
        UndoKey(w);
        QCOMPARE(Bytes(w.Struct()), Bytes(setup));
        QVERIFY(!w.CanUndo());

        // Off again, the same drag keeps the other side (a side) or follows the pointer (a corner).
        Control<QCheckBox>(w, "CheckManterProporcao")->click();
        const TPipEntry free = dragWith(Qt::ControlModifier);
        QVERIFY(Place(free) != Place(shifted));
    }
};

QTEST_MAIN(TestDesignerEntry)
#include "tst_designer_entry.moc"

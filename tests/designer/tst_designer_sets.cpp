// The open set as a whole, driven as an operator does: "Converter modelos para outro formato..."
// found by its caption through the accessibility interface, its size dialog, the question naming
// the files and what lands on disk; "Exportar conjunto..." and "Importar conjunto..." through the
// designer's own file dialogs.

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <tuple>

#include "core/scale_layout.h"
#include "designer_harness.h"
#include "storage/template_file.h"
#include "support/pip_fixtures.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

constexpr VideoSize kHd{1280, 720};

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString PathOf(int slot, VideoSize size, int set = 1) {
    return StreviaDataFolder() + TemplateFileName(slot, set, size);
}

QStringList Templates() {
    return QDir(StreviaDataFolder()).entryList(QDir::Files);
}

// Reads the message the window shows, closes it and waits until it is gone.
QString TakeMessage(const TfrmQuorvel& w) {
    auto* box = WaitForShown<QMessageBox>(w, "QuorvelMessage");
    if (box == nullptr) {
        return {};
    }
    const QString text = box->text();
    box->accept();
    (void)QTest::qWaitFor(
        [&] { return w.findChild<QMessageBox*>(QStringLiteral("QuorvelMessage")) == nullptr; },
        kWaitMs);
    return text;
}

// Presses the object with that accessible name under the window, as a screen reader would.
bool PressByCaption(QWidget* window, const QString& caption) {
    QAccessibleInterface* found = nullptr;
    std::function<void(QAccessibleInterface*, int)> search = [&](QAccessibleInterface* at,
                                                                 int depth) {
        if (at == nullptr || found != nullptr || depth > 40) {
            return;
        }
        if (at->text(QAccessible::Name) == caption) {
            found = at;
            return;
        }
        for (int i = 0; i < at->childCount(); ++i) {
            search(at->child(i), depth + 1);
        }
    };
    search(QAccessible::queryAccessibleInterface(window), 0);
    if (found == nullptr || found->actionInterface() == nullptr) {
        return false;
    }
    found->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

// Picks a file in the designer's file dialog and accepts it, as its "Salvar" or "Abrir" does.
void Choose(QFileDialog* dialog, const QString& file) {
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own accept() is protected
}

void ClickButton(QWidget* box, const char* name) {
    auto* button = box->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY(button != nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

TPipSetup Layout(int x, int picture) {
    TPipSetup setup = InitialPipSetup();
    setup[0] = ShownPip(x, 90, 640, 360, 2);
    setup[0].Border = 5;
    setup[0].PIPType = picture;
    setup[1] = ShownPip(1280, 720, 640, 360, 3);
    return setup;
}

} // namespace

class TestDesignerSets : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DesignerHome> m_home;

private slots:
    void init() {
        m_home.reset(); // puts the environment back before the next home is chosen
        m_home = std::make_unique<DesignerHome>();
    }

    void convertingTheSetAsksWithTheFilesAndWritesThemAtTheChosenSize() {
        SaveTemplateFile(TemplateFileName(1, 1, kFullHd), Layout(96, 4));
        SaveTemplateFile(TemplateFileName(3, 1, kFullHd), Layout(400, 2));
        SaveTemplateFile(TemplateFileName(3, 1, kHd), InitialPipSetup()); // converted before
        const QByteArray oldThird = FileBytes(PathOf(3, kHd));
        Designer d = MakeDesigner();
        StartDesigner(d);
        TfrmQuorvel& w = *d.window;
        const QStringList before = Templates();
        const QString caption = QStringLiteral("Converter modelos para outro formato...");
        QVERIFY(w.findChild<QAction*>(QStringLiteral("AcaoConverterFormato")) != nullptr);

        // A size typed wrong: said so, nothing written.
        QVERIFY(PressByCaption(&w, caption));
        auto* ask = WaitForShown<QInputDialog>(w, "ConverterFormato");
        QVERIFY(ask != nullptr);
        QVERIFY(ask->comboBoxItems().contains(QStringLiteral("1280x720")));
        QVERIFY(ask->comboBoxItems().contains(QStringLiteral("3840x2160")));
        QVERIFY(!ask->comboBoxItems().contains(QStringLiteral("1920x1080"))); // the current one
        ask->setTextValue(QStringLiteral("1280 por 720"));
        ask->accept();
        QVERIFY(TakeMessage(w).contains(QStringLiteral("não é um tamanho de vídeo")));
        QCOMPARE(Templates(), before);

        // The current size: nothing to do.
        QVERIFY(PressByCaption(&w, caption));
        ask = WaitForShown<QInputDialog>(w, "ConverterFormato");
        QVERIFY(ask != nullptr);
        ask->setTextValue(QStringLiteral("1920x1080"));
        ask->accept();
        QVERIFY(TakeMessage(w).contains(QStringLiteral("nada a converter")));

        // 1280x720: the question names both files and the one that exists; then they are written.
        QVERIFY(PressByCaption(&w, caption));
        ask = WaitForShown<QInputDialog>(w, "ConverterFormato");
        QVERIFY(ask != nullptr);
        ask->setTextValue(QStringLiteral("1280x720"));
        ask->accept();
        auto* box = WaitForShown<QMessageBox>(w, "ConverterModelos");
        QVERIFY(box != nullptr);
        QVERIFY2(box->text().contains(TemplateFileName(1, 1, kHd) + u'\n'),
                 qPrintable(box->text()));
        QVERIFY(box->text().contains(TemplateFileName(3, 1, kHd) +
                                     QStringLiteral("  (já existe: será substituído)")));
        QCOMPARE(FileBytes(PathOf(3, kHd)), oldThird); // nothing before the answer
        ClickButton(box, "ConverterModelosSim");
        QVERIFY(TakeMessage(w).contains(QStringLiteral("Modelos gravados: 2.")));
        for (const auto& [slot, x, picture] : {std::tuple{1, 96, 4}, std::tuple{3, 400, 2}}) {
            TPipSetup expected = Layout(x, picture);
            ScaleLayout(expected, kFullHd, kHd);
            QCOMPARE(FileBytes(PathOf(slot, kHd)), Bytes(expected));
        }
        QVERIFY(d.link->sent.empty()); // the switcher runs at 1920x1080: nothing it reads changed
    }

    void exportAndImportGoThroughTheDesignersOwnFileDialogs() {
        SaveTemplateFile(TemplateFileName(1, 1, kFullHd), Layout(96, 4));
        SaveTemplateFile(TemplateFileName(2, 1, kFullHd), Layout(200, 6));
        SaveTemplateFile(TemplateFileName(2, 1, kHd), Layout(10, 1));
        const QByteArray first = FileBytes(PathOf(1, kFullHd));
        const QByteArray second = FileBytes(PathOf(2, kFullHd));
        Designer d = MakeDesigner();
        StartDesigner(d);
        TfrmQuorvel& w = *d.window;
        const QString setFile = m_home->FilePath(QStringLiteral("conjunto.json"));

        QVERIFY(w.findChild<QAction*>(QStringLiteral("AcaoExportarConjunto")) != nullptr);
        QVERIFY(PressByCaption(&w, QStringLiteral("Exportar conjunto...")));
        auto* save = WaitForShown<QFileDialog>(w, "ArquivoExportarConjunto");
        QVERIFY(save != nullptr);
        Choose(save, setFile);
        const QString exported = TakeMessage(w);
        QVERIFY2(exported.startsWith(QStringLiteral("Modelos do conjunto 1 exportados para")) &&
                     exported.endsWith(QStringLiteral("\": 3.")),
                 qPrintable(exported));
        QVERIFY(QFile::exists(setFile));

        // Slot 2 changes, and the open slot's file goes: the import puts both back.
        SaveTemplateFile(TemplateFileName(2, 1, kFullHd), InitialPipSetup());
        QVERIFY(QFile::remove(PathOf(1, kFullHd)));
        d.link->sent.clear();
        QTest::mouseClick(Control(w, "Button4"), Qt::LeftButton); // an edit on screen
        QVERIFY(Bytes(w.Struct()) != first);
        QVERIFY(PressByCaption(&w, QStringLiteral("Importar conjunto...")));
        auto* open = WaitForShown<QFileDialog>(w, "ArquivoImportarConjunto");
        QVERIFY(open != nullptr);
        Choose(open, setFile);
        auto* box = WaitForShown<QMessageBox>(w, "ImportarModelos");
        QVERIFY(box != nullptr);
        QVERIFY(box->text().contains(TemplateFileName(1, 1, kFullHd) + u'\n'));
        QVERIFY(box->text().contains(TemplateFileName(2, 1, kFullHd) +
                                     QStringLiteral("  (já existe: será substituído)")));
        ClickButton(box, "ImportarModelosSim");
        QVERIFY(TakeMessage(w).contains(QStringLiteral("Modelos gravados: 3.")));
        QCOMPARE(FileBytes(PathOf(1, kFullHd)), first);
        QCOMPARE(FileBytes(PathOf(2, kFullHd)), second);
        // Each slot written at the switcher's size is told, with its layout picture; the open
        // slot shows its imported template.
        QCOMPARE(d.link->sent, (std::vector<qint32>{1000104, 1000206}));
        QCOMPARE(Bytes(w.Struct()), first);

        // A file that is no set: one clear line, nothing written.
        QFile bad(setFile);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("{\"format\": \"quorvel-template-set\", \"version\": 2}");
        bad.close();
        const QStringList before = Templates();
        QVERIFY(PressByCaption(&w, QStringLiteral("Importar conjunto...")));
        open = WaitForShown<QFileDialog>(w, "ArquivoImportarConjunto");
        QVERIFY(open != nullptr);
        Choose(open, setFile);
        QVERIFY(TakeMessage(w).contains(QStringLiteral("made by a newer Quorvel")));
        QCOMPARE(Templates(), before);
    }
};

QTEST_MAIN(TestDesignerSets)
#include "tst_designer_sets.moc"

// The open set as a whole: its templates converted to another video size, exported into one set
// file, imported from one. The slot workflow plans, writes and tells the switcher; here the
// operator chooses the size or the file, sees the files that will be written and is asked first.
// Every dialog is opened with open(), never exec(): the window thread keeps serving the preview.

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>

#include <functional>
#include <utility>

#include "designer/ask_first.h"
#include "designer/frm_quorvel.h"
#include "preview/media/video_format.h"
#include "storage/template_set.h"

namespace quorvel {

namespace {

QString SizeText(VideoSize size) {
    return QStringLiteral("%1x%2").arg(size.width).arg(size.height);
}

// The sizes of the video formats the switcher runs at, each once, in the table's order.
QStringList FormatSizes(VideoSize except) {
    QStringList sizes;
    for (const media::VideoFormat& f : media::kVideoFormats) {
        const QString text = SizeText({f.width, f.height});
        if (!sizes.contains(text) && VideoSize{f.width, f.height} != except) {
            sizes << text;
        }
    }
    return sizes;
}

QString SetFilesFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// The designer's own file dialog, not the desktop's: it opens without a loop of its own, and tests
// and automation find it by its object name. `chosen` runs with the file once it is accepted.
void ChooseSetFile(QWidget* parent, const char* name, const QString& caption,
                   QFileDialog::AcceptMode mode, const QString& suggested,
                   std::function<void(const QString&)> chosen) {
    auto* dialog = new QFileDialog(parent, caption, SetFilesFolder());
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontConfirmOverwrite); // asked without a loop of its own
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                        : QFileDialog::ExistingFile);
    dialog->setNameFilters(
        {QStringLiteral("Conjunto de modelos (*.json)"), QStringLiteral("Todos os arquivos (*)")});
    dialog->setDefaultSuffix(QStringLiteral("json"));
    if (!suggested.isEmpty()) {
        dialog->selectFile(suggested);
    }
    QObject::connect(dialog, &QFileDialog::fileSelected, parent,
                     [chosen = std::move(chosen)](const QString& file) {
                         if (!file.isEmpty()) {
                             chosen(file);
                         }
                     });
    dialog->open();
}

} // namespace

void TfrmQuorvel::AskConvertSet() {
    if (!VideoSizeKnownOrSay()) {
        return; // the templates to convert are named after the video size
    }
    auto* ask = new QInputDialog(this);
    ask->setObjectName(QStringLiteral("ConverterFormato"));
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowModality(Qt::WindowModal);
    ask->setWindowTitle(windowTitle());
    ask->setLabelText(QStringLiteral("Converter os modelos do conjunto %1 de %2 para o tamanho "
                                     "(escolha um formato ou digite largura x altura):")
                          .arg(DefIndex())
                          .arg(SizeText(Video())));
    ask->setInputMode(QInputDialog::TextInput);
    ask->setComboBoxItems(FormatSizes(Video()));
    ask->setComboBoxEditable(true);
    ask->setOkButtonText(QStringLiteral("Continuar"));
    ask->setCancelButtonText(QStringLiteral("Cancelar"));
    connect(ask, &QInputDialog::textValueSelected, this, &TfrmQuorvel::ConvertSetTo);
    ask->open();
}

void TfrmQuorvel::ConvertSetTo(const QString& typed) {
    QString text = typed.trimmed();
    text.remove(u' ');
    text.replace(u'\u00D7', u'x'); // "×"
    const std::optional<VideoSize> to = ParseVideoSize(text);
    if (!to) {
        ShowMessage(QStringLiteral("\"%1\" não é um tamanho de vídeo: digite largura x altura em "
                                   "pixels, por exemplo 1280x720. Nada foi gravado.")
                        .arg(typed),
                    true);
        return;
    }
    const TemplatePlan plan = m_slots.PlanConvert(*to);
    if (!plan.Ok()) {
        ShowMessage(plan.error, *to != Video()); // the same size is no fault: nothing to do
        return;
    }
    AskWritePlan("ConverterModelos",
                 QStringLiteral("Converter os modelos do conjunto %1 de %2 para %3?")
                     .arg(DefIndex())
                     .arg(SizeText(Video()), SizeText(*to)),
                 plan);
}

void TfrmQuorvel::AskExportSet() {
    ChooseSetFile(this, "ArquivoExportarConjunto", QStringLiteral("Exportar conjunto"),
                  QFileDialog::AcceptSave,
                  QStringLiteral("quorvel-conjunto-%1.json").arg(DefIndex()),
                  [this](const QString& file) {
                      auto exportTo = [this, file] {
                          const SlotOutcome outcome = m_slots.ExportSet(file);
                          ShowMessage(outcome.message, outcome.kind == SlotOutcome::Kind::Error);
                      };
                      if (!QFileInfo::exists(file)) {
                          exportTo();
                          return;
                      }
                      AskFirst(this, QMessageBox::Question, "SubstituirArquivoConjunto",
                               QStringLiteral("\"%1\" já existe. Substituí-lo?")
                                   .arg(QDir::toNativeSeparators(file)),
                               {"SubstituirArquivoConjuntoSim", QStringLiteral("Substituir")},
                               "SubstituirArquivoConjuntoNao", exportTo);
                  });
}

void TfrmQuorvel::AskImportSet() {
    ChooseSetFile(this, "ArquivoImportarConjunto", QStringLiteral("Importar conjunto"),
                  QFileDialog::AcceptOpen, QString(),
                  [this](const QString& file) { ImportSetFrom(file); });
}

void TfrmQuorvel::ImportSetFrom(const QString& setFile) {
    const TemplatePlan plan = m_slots.PlanImport(setFile);
    if (!plan.Ok()) {
        ShowMessage(plan.error, true);
        return;
    }
    AskWritePlan("ImportarModelos",
                 QStringLiteral("Importar os modelos de \"%1\" como conjunto %2?")
                     .arg(QFileInfo(setFile).fileName())
                     .arg(DefIndex()),
                 plan);
}

void TfrmQuorvel::AskWritePlan(const char* name, const QString& what, const TemplatePlan& plan) {
    const QByteArray yes = QByteArray(name) + "Sim";
    const QByteArray no = QByteArray(name) + "Nao";
    AskFirst(this, QMessageBox::Question, name, SlotWorkflow::PlanQuestion(what, plan),
             {yes.constData(), QStringLiteral("Gravar")}, no.constData(), [this, plan] {
                 const SlotOutcome outcome = m_slots.WritePlan(plan);
                 // The open slot's own template was replaced: show it (one step to undo).
                 for (const PlannedTemplate& f : plan.files) {
                     if (f.slot == ButtonIndex() && f.video == Video() && outcome.Saved()) {
                         LoadPIPSetup();
                         break;
                     }
                 }
                 RefreshSlotThumbnails();
                 ShowMessage(outcome.message, outcome.kind == SlotOutcome::Kind::Error);
             });
}

} // namespace quorvel

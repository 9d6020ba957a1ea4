// The selected PIP, "&Aplicar" and the property grid's rows, captions, editors and file dialog.

#include <QComboBox>
#include <QDir>
#include <QFileDialog>

#include <array>
#include <utility>

#include "designer/frm_quorvel.h"
#include "designer/property_grid.h"

namespace quorvel {

namespace {

// Property name -> row caption; PosX and PosY keep their names.
constexpr std::array<std::pair<const char*, const char*>, 12> kCaptions = {{
    {"Width", "Largura"},
    {"Height", "Altura"},
    {"RecTop", "Rec. Topo"},
    {"RecLeft", "Rec. Esquerda"},
    {"RecBottom", "Rec .Fundo"},
    {"RecRight", "Rec. Direita"},
    {"Visible", "Ativado"},
    {"InputIndex", "Entrada"},
    {"Border", "Borda"},
    {"BorderColor", "Cor Borda"},
    {"BackFile", "Imagem Fundo"},
    {"FrontFile", "Imagem Frente"},
}};

// Built once and reused by each file dialog; its first entry, the one that joins all picture
// types, is the filter chosen at open.
const QStringList& ImageFileTypes() {
    static const QStringList types = {
        QStringLiteral("Imagens (*.jpg *.jpeg *.png *.bmp *.tga)"),
        QStringLiteral("JPEG (*.jpg *.jpeg)"),
        QStringLiteral("PNG (*.png)"),
        QStringLiteral("Bitmap (*.bmp)"),
        QStringLiteral("TGA (*.tga)"),
    };
    return types;
}

// Everything up to and including the last folder delimiter (or drive colon); empty for a bare
// name.
QString FolderPart(const QString& fileName) {
    // Stays at -1 when no delimiter is found, so left(0) gives an empty text; "C:\img\a.png" cuts
    // at index 6 and gives "C:\img\", and "C:a.png" gives "C:".
    qsizetype cut = -1;
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName[i];
        if (c == u'/' || c == u'\\' || c == u':') {
            cut = i;
            break;
        }
    }
    return fileName.left(cut + 1);
}

} // namespace

// The overlay and the order actions follow the new selection before the grid is refilled for it.
void TfrmQuorvel::ComboPIPChange() {
    m_overlay->SetSelectedPip(SelectedPip());
    UpdateOrderActions();
    LoadSelectedPIP();
}

// The grid lets go of the working copy while it is refilled from the record's entry, then takes it
// again; the per-row editors and captions are set again after that.
void TfrmQuorvel::LoadSelectedPIP() {
    ClearEntryMessage();
    cxRTTIInspector1->SetInspectedObject(nullptr);
    quorvel::LoadSelectedPIP(SelectedEntry(), *m_oSelectedPIP);
    cxRTTIInspector1->SetInspectedObject(m_oSelectedPIP.get());
    SetupInspectorRows();
}

// Writes the grid's working copy into the selected entry of the record; RecordChanged then takes
// it as a layout change.
void TfrmQuorvel::StoreSelectedPIP() {
    quorvel::StoreSelectedPIP(*m_oSelectedPIP, SelectedEntry());
    RecordChanged();
}

void TfrmQuorvel::btAplicarClick() {
    StoreSelectedPIP();
}

// "Visible" is also matched as "Ativado" because TranslateRowCaption ends each row's pass, so a
// later pass can meet a row already translated.
void TfrmQuorvel::SetupInspectorRows() {
    PropertyGrid* grid = cxRTTIInspector1;
    for (int row = 0; row < grid->RowCount(); ++row) {
        const QString caption = grid->RowCaption(row);
        if (caption == u"BorderColor") {
            grid->SetColourListWidth(row, grid->width() / 2);
        }
        if (caption == u"Visible" || caption == u"Ativado") {
            grid->SetRowEditor(row, RowEditor::CheckBox);
        }
        if (caption == u"BackFile" || caption == u"FrontFile") {
            grid->SetRowEditor(row, RowEditor::ButtonText);
        }
        SetupEntryRow(row);
        TranslateRowCaption(row);
    }
}

// Captions with no pair, such as PosX and PosY, and captions already translated match no name and
// stay as they are.
void TfrmQuorvel::TranslateRowCaption(int row) {
    const QString caption = cxRTTIInspector1->RowCaption(row);
    for (const auto& [name, translated] : kCaptions) {
        if (caption == QLatin1String(name)) {
            cxRTTIInspector1->SetRowCaption(row, QString::fromUtf8(translated));
        }
    }
}

// Only PIP 1 (combo index 0) shows the picture rows; the names are compared without regard to
// case.
void TfrmQuorvel::cxRTTIInspector1FilterProperty(const QString& name, bool& accept) {
    // The front and back pictures belong to the whole layout, kept in PIP 1's entry.
    if (ComboPIP->currentIndex() > 0 && (name.compare(u"BackFile", Qt::CaseInsensitive) == 0 ||
                                         name.compare(u"FrontFile", Qt::CaseInsensitive) == 0)) {
        accept = false;
    }
}

// An edited value can leave rows with their default editors and names, so the whole setup pass
// runs again.
void TfrmQuorvel::cxRTTIInspector1EditValueChanged() {
    SetupInspectorRows();
}

void TfrmQuorvel::cxEditRepository1ButtonItem1PropertiesButtonClick(int row) {
    const QString property = cxRTTIInspector1->RowPropertyName(row);
    const QString current = cxRTTIInspector1->RowValueText(row);
    // An empty value starts in the last folder chosen; a bare file name gives an empty folder, and
    // the dialog then keeps its own start folder.
    const QString folder = current.isEmpty() ? m_sDefaultFolder : FolderPart(current);

    // Window-modal but not blocking: the preview keeps running while the operator chooses.
    auto* OpenPictureDialog = new QFileDialog(this);
    OpenPictureDialog->setObjectName(QStringLiteral("OpenPictureDialog"));
    OpenPictureDialog->setAttribute(Qt::WA_DeleteOnClose);
    OpenPictureDialog->setOption(QFileDialog::DontUseNativeDialog);
    OpenPictureDialog->setFileMode(QFileDialog::ExistingFile);
    OpenPictureDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenPictureDialog->setNameFilters(ImageFileTypes());
    OpenPictureDialog->selectNameFilter(ImageFileTypes().first());
    if (!folder.isEmpty()) {
        OpenPictureDialog->setDirectory(folder);
    }
    OpenPictureDialog->setWindowModality(Qt::WindowModal);
    // The property name is captured rather than the row number, because the row can move before
    // the operator chooses.
    connect(OpenPictureDialog, &QFileDialog::fileSelected, this,
            [this, property](const QString& chosen) {
                const QString path = QDir::toNativeSeparators(chosen);
                // The grid may have been rebuilt meanwhile: find the row by its property.
                if (const int r = cxRTTIInspector1->RowOfProperty(property); r >= 0) {
                    cxRTTIInspector1->SetFocusedRow(r);
                    cxRTTIInspector1->SetRowValueText(r, path);
                }
                // Remembered even when the row is gone, so the next dialog opens in the same
                // folder.
                m_sDefaultFolder = FolderPart(path);
            });
    OpenPictureDialog->open();
}

// Only the two picture rows are copied straight into the working copy here; other rows pass
// through unchanged.
void TfrmQuorvel::cxEditRepository1ButtonItem1PropertiesEditValueChanged(int row,
                                                                         const QString& text) {
    const QString property = cxRTTIInspector1->RowPropertyName(row);
    if (property == u"BackFile") {
        m_oSelectedPIP->SetBackFile(text);
    }
    if (property == u"FrontFile") {
        m_oSelectedPIP->SetFrontFile(text);
    }
}

// The row is focused first, then the tick is written as the text "True" or "False".
void TfrmQuorvel::cxEditRepository1CheckBoxItem1PropertiesEditValueChanged(int row, bool checked) {
    cxRTTIInspector1->SetFocusedRow(row);
    cxRTTIInspector1->SetRowValueText(row,
                                      checked ? QStringLiteral("True") : QStringLiteral("False"));
}

} // namespace quorvel

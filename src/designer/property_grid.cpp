/*
 * Shows the inspected QObject's own properties as a table of caption and value, and lets them be
 * edited in place. PropertyGridModel reads and writes the object through Qt's meta-properties,
 * with one GridRow for each property the hook accepts. PropertyGridDelegate picks each row's
 * editor from the row's RowEditor kind and its type. CheckBox, ButtonText and ValueText rows do
 * not write the object: they emit the grid's signals for a handler, while the other rows are
 * written directly. SetInspectedObject rebuilds the rows with whatever hook is stored at that
 * moment.
 */
#include "designer/property_grid.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <limits>
#include <vector>

namespace quorvel {

namespace {

constexpr int kCaptionColumn = 0;
constexpr int kValueColumn = 1;
constexpr int kCaptionWidthPx = 94;

// Every unsigned-int property is treated as a colour: it is shown as a swatch with hex text and
// edited with the colour list.
bool IsColourType(const QMetaProperty& p) {
    return p.metaType().id() == QMetaType::UInt;
}

// 0x00BBGGRR; a value with the top bit set names a system colour and is shown grey.
QColor ColourOf(quint32 value) {
    // Red is the low byte: 0x00FF8000 gives QColor(0, 128, 255).
    if ((value & 0x80000000u) != 0) {
        return QColor(128, 128, 128);
    }
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// The inverse of ColourOf: QColor(0, 128, 255) gives 0x00FF8000. Alpha is dropped and the top bit
// is never set, so a colour chosen here never reads as a system colour.
quint32 ValueOf(const QColor& c) {
    return static_cast<quint32>(c.red()) | (static_cast<quint32>(c.green()) << 8) |
           (static_cast<quint32>(c.blue()) << 16);
}

// A system value keeps its raw hex, for example "$80000005". Other values show as #RRGGBB, so
// 0x00FF8000 shows as "#0080FF".
QString ColourText(quint32 value) {
    if ((value & 0x80000000u) != 0) {
        return QStringLiteral("$%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
    }
    return ColourOf(value).name(QColor::HexRgb).toUpper();
}

QIcon Swatch(quint32 value) {
    // drawRect(0, 0, 13, 13) with the one-pixel pen traces the outermost pixels of the 14 x 14
    // square.
    QPixmap pixmap(14, 14);
    pixmap.fill(ColourOf(value));
    QPainter p(&pixmap);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

// The sixteen basic colours of the colour list, 0x00BBGGRR.
constexpr std::array<quint32, 16> kBasicColours = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

} // namespace

// One row of the table. The caption starts as the property name until SetRowCaption changes it.
// colourListWidthPx of 0 leaves the colour list at its own width.
struct GridRow {
    QMetaProperty property;
    QString caption;
    RowEditor editor = RowEditor::Default;
    int colourListWidthPx = 0;
};

class PropertyGridModel : public QAbstractTableModel {
public:
    explicit PropertyGridModel(PropertyGrid* grid)
        : QAbstractTableModel(grid)
        , m_grid(grid) {}

    // Starting at propertyOffset lists only the properties declared by the object's own class;
    // inherited ones such as objectName are left out. The hook can reject a property by setting
    // accept to false, and a null object leaves the table empty.
    void Rebuild(QObject* object, const PropertyGrid::FilterHook& hook) {
        beginResetModel();
        m_object = object;
        m_rows.clear();
        if (object != nullptr) {
            const QMetaObject* meta = object->metaObject();
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
                const QMetaProperty property = meta->property(i);
                bool accept = true;
                if (hook) {
                    hook(QString::fromLatin1(property.name()), accept);
                }
                if (accept) {
                    m_rows.push_back({property, QString::fromLatin1(property.name())});
                }
            }
        }
        endResetModel();
    }

    QObject* Object() const { return m_object; }
    bool ValidRow(int row) const { return row >= 0 && row < static_cast<int>(m_rows.size()); }
    GridRow& Row(int row) { return m_rows[static_cast<std::size_t>(row)]; }
    const GridRow& Row(int row) const { return m_rows[static_cast<std::size_t>(row)]; }

    // The value is read from the object on each call. m_object is a QPointer, so a deleted object
    // gives an empty value.
    QVariant Value(int row) const {
        if (m_object == nullptr || !ValidRow(row)) {
            return {};
        }
        return Row(row).property.read(m_object);
    }

    // The value is converted to the property's type first, so the text "12" can write an int
    // property. A failed conversion or a refused write leaves the object as it was, returns false
    // and signals nothing.
    bool Write(int row, const QVariant& value) {
        if (m_object == nullptr || !ValidRow(row)) {
            return false;
        }
        QVariant converted = value;
        if (!converted.convert(Row(row).property.metaType())) {
            return false;
        }
        if (!Row(row).property.write(m_object, converted)) {
            return false;
        }
        RowChanged(row);
        return true;
    }

    // Both cells are signalled, so a caption change repaints the same way a value change does.
    void RowChanged(int row) {
        emit dataChanged(index(row, kCaptionColumn), index(row, kCaptionColumn));
        emit dataChanged(index(row, kValueColumn), index(row, kValueColumn));
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 2;
    }

    // Caption cells give only display and accessible text. Value cells are tried in this order:
    // check box rows give a check state, colour rows give hex text and a swatch, and any other
    // value gives its text, with booleans shown as "True" or "False".
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || !ValidRow(index.row())) {
            return {};
        }
        const GridRow& row = Row(index.row());
        if (index.column() == kCaptionColumn) {
            return role == Qt::DisplayRole || role == Qt::AccessibleTextRole ? row.caption
                                                                             : QVariant();
        }
        const QVariant value = Value(index.row());
        if (row.editor == RowEditor::CheckBox) {
            if (role == Qt::CheckStateRole) {
                return value.toBool() ? Qt::Checked : Qt::Unchecked;
            }
            return role == Qt::AccessibleTextRole
                       ? QVariant(value.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                       : QVariant();
        }
        if (IsColourType(row.property)) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return ColourText(value.toUInt());
            case Qt::DecorationRole:
                return Swatch(value.toUInt());
            case Qt::EditRole:
                return value;
            default:
                return {};
            }
        }
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
            if (value.metaType().id() == QMetaType::Bool) {
                return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
            }
            // The file rows show their text in their own editor.
            return row.editor == RowEditor::ButtonText ? QVariant() : QVariant(value.toString());
        }
        return role == Qt::EditRole ? value : QVariant();
    }

    // Only value cells can be edited, and check box rows are edited by checking rather than
    // through an editor.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid() || !ValidRow(index.row())) {
            return Qt::NoItemFlags;
        }
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == kValueColumn) {
            f |= Row(index.row()).editor == RowEditor::CheckBox ? Qt::ItemIsUserCheckable
                                                                : Qt::ItemIsEditable;
        }
        return f;
    }

    // CheckBox, ButtonText and ValueText rows only emit the grid's signal, and the handler decides
    // what to keep. The row is then repainted and editValueChanged follows. A ButtonText or
    // ValueText text equal to the current value sends nothing.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || index.column() != kValueColumn || !ValidRow(index.row())) {
            return false;
        }
        const int row = index.row();
        const RowEditor editor = Row(row).editor;
        if (editor == RowEditor::CheckBox && role == Qt::CheckStateRole) {
            emit m_grid->checkBoxToggled(row, value.toInt() == Qt::Checked);
            RowChanged(row);
            emit m_grid->editValueChanged(row);
            return true;
        }
        if (role != Qt::EditRole) {
            return false;
        }
        if (editor == RowEditor::ButtonText) {
            if (value.toString() == Value(row).toString()) {
                return true; // focus left without a change
            }
            emit m_grid->buttonTextEdited(row, value.toString());
            RowChanged(row);
            emit m_grid->editValueChanged(row);
            return true;
        }
        if (editor == RowEditor::ValueText) {
            if (value.toString() == Value(row).toString()) {
                return true; // committed without a change
            }
            emit m_grid->valueTextEdited(row, value.toString());
            RowChanged(row); // shows the value the handler kept or wrote
            emit m_grid->editValueChanged(row);
            return true;
        }
        // A failed write sends no editValueChanged.
        if (!Write(row, value)) {
            return false;
        }
        emit m_grid->editValueChanged(row);
        return true;
    }

private:
    PropertyGrid* m_grid;
    QPointer<QObject> m_object;
    std::vector<GridRow> m_rows;
};

// The editor of a ButtonText row: the text and an ellipsis button, shown at all times.
class FileRowEditor : public QWidget {
public:
    // The button has NoFocus, so Tab skips it and clicking it leaves focus in the text.
    explicit FileRowEditor(QWidget* parent)
        : QWidget(parent)
        , text(new QLineEdit(this))
        , button(new QToolButton(this)) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        text->setObjectName(QStringLiteral("FileRowText"));
        text->setFrame(false);
        button->setObjectName(QStringLiteral("FileRowButton"));
        button->setText(QStringLiteral("…"));
        button->setAccessibleName(QStringLiteral("…"));
        button->setAccessibleDescription(QStringLiteral("Escolher arquivo"));
        button->setToolTip(QStringLiteral("Escolher arquivo"));
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(text, 1);
        layout->addWidget(button);
        setFocusProxy(text);
    }
    QLineEdit* text;
    QToolButton* button;
};

// The editor of a ValueText row: the number editor of an integer row (its arrows, keys and wheel
// step the value as before) that also lets any text be typed. The text goes to the row's handler as
// typed; Enter leaves it as it is rather than turning it into the last number read.
class ValueRowEditor : public QSpinBox {
public:
    explicit ValueRowEditor(QWidget* parent)
        : QSpinBox(parent) {
        setObjectName(QStringLiteral("ValueRowText"));
        setFrame(false);
        // The full int range means a typed number is never clamped.
        setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }
    QString Typed() const { return lineEdit()->text(); }

protected:
    // Every text is accepted, so anything typed stays in the line edit for Typed().
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
    // A plain number is itself; any other text keeps the value, so the arrows step from there.
    int valueFromText(const QString& text) const override {
        const QString trimmed = text.trimmed();
        bool plain = false;
        const int number = trimmed.toInt(&plain);
        const bool change = trimmed.startsWith(u'+') || trimmed.startsWith(u'-');
        return plain && !change ? number : value();
    }
    // Ignoring the key lets it reach the view, which commits and closes the editor.
    // editingFinished is emitted by hand because QSpinBox's own Enter handling is skipped.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->ignore(); // the delegate commits the text and closes the editor
            emit editingFinished();
            return;
        }
        QSpinBox::keyPressEvent(event);
    }
};

class PropertyGridDelegate : public QStyledItemDelegate {
public:
    PropertyGridDelegate(PropertyGrid* grid, PropertyGridModel* model)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
        , m_model(model) {}

    // Editors are chosen in this order: ButtonText rows, then colour rows, then ValueText rows,
    // then Qt's default editor for the value's type. Each one takes the caption as its accessible
    // name.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const GridRow& row = m_model->Row(index.row());
        const QString caption = row.caption;
        if (row.editor == RowEditor::ButtonText) {
            auto* editor = new FileRowEditor(parent);
            editor->text->setAccessibleName(caption);
            // A persistent index keeps pointing at the right row when rows move, and the click
            // does nothing once the row is gone.
            const QPersistentModelIndex where(index);
            // The row is focused first, so the handler of ellipsisClicked can read it from
            // FocusedRow.
            connect(editor->button, &QToolButton::clicked, m_grid, [grid = m_grid, where] {
                if (where.isValid()) {
                    grid->SetFocusedRow(where.row());
                    emit grid->ellipsisClicked(where.row());
                }
            });
            // This editor stays open, so its text is committed on editingFinished instead of when
            // the editor closes.
            connect(editor->text, &QLineEdit::editingFinished, editor, [this, editor] {
                emit const_cast<PropertyGridDelegate*>(this)->commitData(editor);
            });
            return editor;
        }
        if (IsColourType(row.property)) {
            auto* combo = new QComboBox(parent);
            combo->setAccessibleName(caption);
            combo->setIconSize(QSize(14, 14));
            // Basic colours carry their value as item data. "Outra cor…" is added without data,
            // which is how the activated handler recognises it.
            for (quint32 c : kBasicColours) {
                combo->addItem(Swatch(c), ColourText(c), c);
            }
            combo->addItem(QStringLiteral("Outra cor…"));
            if (row.colourListWidthPx > 0) {
                combo->view()->setMinimumWidth(row.colourListWidthPx);
            }
            // Picking an item commits it at once. The colour dialog starts from the value that
            // setEditorData kept in "current". Cancelling reselects that value and commits
            // nothing, while a chosen colour is inserted at the top, selected and then committed.
            connect(combo, &QComboBox::activated, combo, [this, combo](int item) {
                if (!combo->itemData(item).isValid()) { // "Outra cor…"
                    const QColor chosen =
                        QColorDialog::getColor(ColourOf(combo->property("current").toUInt()), combo,
                                               QString(), QColorDialog::DontUseNativeDialog);
                    if (!chosen.isValid()) {
                        combo->setCurrentIndex(combo->findData(combo->property("current")));
                        return;
                    }
                    const quint32 value = ValueOf(chosen);
                    combo->insertItem(0, Swatch(value), ColourText(value), value);
                    combo->setCurrentIndex(0);
                }
                // commitData is a signal of the delegate, so const is cast away to emit it from
                // the const createEditor.
                emit const_cast<PropertyGridDelegate*>(this)->commitData(combo);
            });
            return combo;
        }
        if (row.editor == RowEditor::ValueText) {
            auto* text = new ValueRowEditor(parent);
            text->setAccessibleName(caption);
            return text;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor != nullptr) {
            editor->setAccessibleName(caption);
        }
        return editor;
    }

    // Text that already equals the value is not set again, which keeps the cursor and selection
    // where they are.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* file = dynamic_cast<FileRowEditor*>(editor)) {
            const QString value = m_model->Value(index.row()).toString();
            if (file->text->text() != value) {
                file->text->setText(value);
            }
            return;
        }
        // A value that is not in the list, such as a colour chosen earlier or a system value, is
        // inserted at the top so the combo can show it.
        if (auto* combo = qobject_cast<QComboBox*>(editor);
            combo != nullptr && IsColourType(m_model->Row(index.row()).property)) {
            const quint32 value = m_model->Value(index.row()).toUInt();
            combo->setProperty("current", value);
            int item = combo->findData(value);
            if (item < 0) {
                combo->insertItem(0, Swatch(value), ColourText(value), value);
                item = 0;
            }
            combo->setCurrentIndex(item);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* file = dynamic_cast<FileRowEditor*>(editor)) {
            model->setData(index, file->text->text(), Qt::EditRole);
            return;
        }
        // Typed() is passed rather than the spin box's value, so text that is not a number still
        // reaches the ValueText handler as it was typed.
        if (auto* text = dynamic_cast<ValueRowEditor*>(editor)) {
            model->setData(index, text->Typed(), Qt::EditRole);
            return;
        }
        if (auto* combo = qobject_cast<QComboBox*>(editor);
            combo != nullptr && IsColourType(m_model->Row(index.row()).property)) {
            // Only items with data are written, so "Outra cor…" never reaches the object.
            if (combo->currentData().isValid()) {
                model->setData(index, combo->currentData(), Qt::EditRole);
            }
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    PropertyGrid* m_grid;
    PropertyGridModel* m_model;
};

PropertyGrid::PropertyGrid(QWidget* parent)
    : QWidget(parent)
    , m_model(new PropertyGridModel(this))
    , m_delegate(new PropertyGridDelegate(this, m_model))
    , m_view(new QTableView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setObjectName(QStringLiteral("cxRTTIInspector1View"));
    m_view->setAccessibleName(QStringLiteral("Propriedades do PIP"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(20);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // AllEditTriggers opens the value cell's editor on any click or key press.
    m_view->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_view->setTabKeyNavigation(true);
    m_view->setWordWrap(false);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No headers, so no corner button either.
    m_view->setCornerButtonEnabled(false);
    // Any button that is a direct child of the view is hidden as well.
    for (QAbstractButton* corner :
         m_view->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        corner->hide();
    }
    m_view->setGridStyle(Qt::SolidLine);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click focuses the row under the pointer before the menu opens, so the menu's actions
    // can act on FocusedRow. With no menu set, nothing pops up.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex at = m_view->indexAt(pos);
        if (at.isValid()) {
            SetFocusedRow(at.row());
        }
        if (m_menu) {
            m_menu->popup(m_view->viewport()->mapToGlobal(pos));
        }
    });
    // The caption column is set back to its width after every Rebuild.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_view->setColumnWidth(kCaptionColumn, kCaptionWidthPx);
        OpenPersistentEditors();
    });
    m_view->setColumnWidth(kCaptionColumn, kCaptionWidthPx);
}

PropertyGrid::~PropertyGrid() = default;

// The hook is only stored here and takes effect at the next SetInspectedObject.
void PropertyGrid::SetFilterHook(FilterHook hook) {
    m_hook = std::move(hook);
}

void PropertyGrid::SetInspectedObject(QObject* object) {
    m_model->Rebuild(object, m_hook);
}

QObject* PropertyGrid::InspectedObject() const {
    return m_model->Object();
}

int PropertyGrid::RowCount() const {
    return m_model->rowCount();
}

QString PropertyGrid::RowPropertyName(int row) const {
    // A row out of range gives an empty name, so RowOfProperty never matches it.
    return m_model->ValidRow(row) ? QString::fromLatin1(m_model->Row(row).property.name())
                                  : QString();
}

// Searches the rows in order and returns -1 when no row shows the property, for example when the
// hook rejected it.
int PropertyGrid::RowOfProperty(const QString& name) const {
    for (int row = 0; row < RowCount(); ++row) {
        if (RowPropertyName(row) == name) {
            return row;
        }
    }
    return -1;
}

QString PropertyGrid::RowCaption(int row) const {
    return m_model->ValidRow(row) ? m_model->Row(row).caption : QString();
}

void PropertyGrid::SetRowCaption(int row, const QString& caption) {
    // An unchanged caption signals nothing.
    if (m_model->ValidRow(row) && m_model->Row(row).caption != caption) {
        m_model->Row(row).caption = caption;
        m_model->RowChanged(row);
    }
}

RowEditor PropertyGrid::RowEditorKind(int row) const {
    return m_model->ValidRow(row) ? m_model->Row(row).editor : RowEditor::Default;
}

// The old editor is closed so the next one is built for the new kind. Only ButtonText rows get an
// editor that stays open; other kinds open one on demand.
void PropertyGrid::SetRowEditor(int row, RowEditor editor) {
    if (!m_model->ValidRow(row) || m_model->Row(row).editor == editor) {
        return;
    }
    const QModelIndex value = m_model->index(row, kValueColumn);
    m_view->closePersistentEditor(value);
    m_model->Row(row).editor = editor;
    m_model->RowChanged(row);
    if (editor == RowEditor::ButtonText) {
        m_view->openPersistentEditor(value);
    }
}

// Read only when a colour list is created, so the width applies from the row's next editor onward.
void PropertyGrid::SetColourListWidth(int row, int widthPx) {
    if (m_model->ValidRow(row)) {
        m_model->Row(row).colourListWidthPx = widthPx;
    }
}

int PropertyGrid::ColourListWidth(int row) const {
    return m_model->ValidRow(row) ? m_model->Row(row).colourListWidthPx : 0;
}

// Returns the current cell's row whichever column it is in, or -1 when there is no current cell.
int PropertyGrid::FocusedRow() const {
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void PropertyGrid::SetFocusedRow(int row) {
    if (m_model->ValidRow(row)) {
        m_view->setCurrentIndex(m_model->index(row, kValueColumn));
    }
}

// Booleans read "True" or "False" as in the table, but colour rows give their number rather than
// the hex text shown.
QString PropertyGrid::RowValueText(int row) const {
    const QVariant value = m_model->Value(row);
    if (value.metaType().id() == QMetaType::Bool) {
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return value.toString();
}

// Writes through Write directly, whatever the row's editor kind, and sends no handler signal and
// no editValueChanged. "abc" on an int property fails to convert and returns false.
bool PropertyGrid::SetRowValueText(int row, const QString& text) {
    return m_model->Write(row, text);
}

bool PropertyGrid::SetRowValue(int row, const QVariant& value) {
    return m_model->Write(row, value);
}

void PropertyGrid::SetContextMenu(QMenu* menu) {
    m_menu = menu;
}

// Opens the editor that stays shown for each ButtonText row; rows switched to ButtonText later get
// theirs from SetRowEditor.
void PropertyGrid::OpenPersistentEditors() {
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->Row(row).editor == RowEditor::ButtonText) {
            m_view->openPersistentEditor(m_model->index(row, kValueColumn));
        }
    }
}

} // namespace quorvel

// The designer window's controls, laid out as the regions of the window, its menus and the edit
// overlay over the preview.

#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "designer/accessible_buttons.h"
#include "designer/dark_look.h"
#include "designer/frm_quorvel.h"
#include "designer/geometry.h"
#include "designer/pictures.h"
#include "designer/preview_area.h"
#include "designer/property_grid.h"

namespace quorvel {

namespace {

// Fixed sizes for the regions around the preview: the bars keep these heights and the right column
// this width while the preview takes the rest. The border goes to PreviewArea, and the repeat
// interval becomes TimerMovimento's period.
constexpr int kTopBarHeightPx = 57;
constexpr int kBottomBarHeightPx = 59;
constexpr int kRightColumnWidthPx = 177;
constexpr int kPreviewBorderPx = 3;
constexpr int kRepeatTimerMs = 50;
constexpr int kBigStepTimes = 10; // Shift with an arrow key

// Returns a named panel owned by `parent` that paints its own background in `colour`. Without
// setAutoFillBackground(true), the palette's Window colour would not be drawn and the parent would
// show through.
QWidget* ColouredPanel(const QString& name, const QColor& colour, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, colour);
    panel->setPalette(p);
    return panel;
}

// Set on gpPIP, so it cascades to the six tiles inside. The checked rule uses the same background
// as the checked rule in the bottom bar's style sheet, so the selected tile and the selected
// layout button match.
QString TileStyle() {
    return QStringLiteral(
        "QToolButton { background-color: rgb(128,128,128); border: 1px solid rgb(128,128,128);"
        " color: white; font-family: 'Segoe UI', 'DejaVu Sans'; font-size: 10pt; }"
        "QToolButton:hover { border: 1px solid rgb(207,207,207); }"
        "QToolButton:checked { background-color: rgb(59,95,137);"
        " border: 1px solid rgb(59,95,137); }");
}

// Keeps the overlay over the whole preview panel, above the picture.
class OverlayFitter : public QObject {
public:
    // The overlay is the parent, so the fitter is deleted with it. The geometry is set once here
    // because the panel may already have its final size and send no Resize before the overlay is
    // shown.
    OverlayFitter(QWidget* panel, QWidget* overlay)
        : QObject(overlay)
        , m_overlay(overlay) {
        panel->installEventFilter(this);
        m_overlay->setGeometry(panel->rect());
    }

protected:
    // A Resize refits the overlay to the new panel rectangle. A ChildAdded raises the overlay
    // again, because a child added to the panel later stacks above it and would hide it. Returning
    // false lets the panel handle every event as usual. The cast holds because the filter is
    // installed only on a QWidget panel.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded) {
            m_overlay->setGeometry(static_cast<QWidget*>(watched)->rect());
            m_overlay->raise();
        }
        return false;
    }

private:
    // Not owned here; this object is the overlay's child, not the reverse.
    QWidget* m_overlay;
};

} // namespace

// The order of the steps matters. BuildTopBar creates m_editButton, which BuildEditing gives a
// menu. BuildRightColumn creates cxRTTIInspector1 and Panel1, which BuildMenus uses. BuildEditing
// needs the preview widget, and it creates m_overlay before BuildEditMenu attaches actions to it.
void TfrmQuorvel::BuildWindow() {
    setObjectName(QStringLiteral("frmQuorvel"));
    setWindowTitle(QStringLiteral("Quorvel"));
    setMinimumWidth(kMinimumWindowWidth);
    resize(kDesignClientSize);

    // Outer column from top to bottom: top bar, middle row, bottom bar. Only the middle row gets
    // stretch 1, so the two bars keep their fixed heights as the window grows.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(BuildTopBar());
    auto* middle = new QHBoxLayout();
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    pnCentral = new PreviewArea(kPreviewBorderPx, central);
    pnCentral->setObjectName(QStringLiteral("pnCentral"));
    pnCentral->setAutoFillBackground(true);
    QPalette area = pnCentral->palette();
    area.setColor(QPalette::Window, kPreviewAreaColour);
    pnCentral->setPalette(area);
    // A zero minimum lets the layout shrink the preview as far as the window allows, rather than
    // holding it at its content's size.
    pnCentral->setMinimumSize(0, 0);
    // The preview, and under it the statistics line when it is switched on.
    auto* previewColumn = new QVBoxLayout();
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewColumn->setSpacing(0);
    previewColumn->addWidget(pnCentral, 1);
    // Called before m_statsLine is added on the next line.
    BuildStatistics(central);
    previewColumn->addWidget(m_statsLine);
    middle->addLayout(previewColumn, 1);
    middle->addWidget(BuildRightColumn());
    column->addLayout(middle, 1);
    column->addWidget(BuildBottomBar());
    setCentralWidget(central);

    // The surface goes inside the preview widget, which must have a layout. On null nothing is
    // added, and the preview shows only its background.
    m_surface = m_preview->CreateSurface(pnCentral->Preview());
    if (m_surface != nullptr) {
        pnCentral->Preview()->layout()->addWidget(m_surface);
    }

    // Both timers are created stopped. TimerInit waits m_timings.startTimerMs between ticks.
    // TimerMovimento ticks every 50 ms once something starts it.
    TimerInit = new QTimer(this);
    TimerInit->setObjectName(QStringLiteral("TimerInit"));
    TimerInit->setInterval(m_timings.startTimerMs);
    connect(TimerInit, &QTimer::timeout, this, &TfrmQuorvel::TimerInitTimer);
    TimerMovimento = new QTimer(this);
    TimerMovimento->setObjectName(QStringLiteral("TimerMovimento"));
    TimerMovimento->setInterval(kRepeatTimerMs);
    connect(TimerMovimento, &QTimer::timeout, this, &TfrmQuorvel::TimerMovimentoTimer);

    BuildMenus();
    BuildEditing();
    // Any resize of the preview area, including one caused by the statistics line or the window,
    // runs FormResize.
    connect(pnCentral, &PreviewArea::resized, this, &TfrmQuorvel::FormResize);
}

// pnSuperior has no layout. gpPIP and the edit button are placed at fixed pixel positions, so they
// stay put when the window widens.
QWidget* TfrmQuorvel::BuildTopBar() {
    QWidget* pnSuperior = ColouredPanel(QStringLiteral("pnSuperior"), kRegionColour, this);
    pnSuperior->setFixedHeight(kTopBarHeightPx);

    // Seven equal columns; the tiles fill the first six, 3 pixels in from every side.
    gpPIP = new QWidget(pnSuperior);
    gpPIP->setObjectName(QStringLiteral("gpPIP"));
    // 324 pixels split into seven equal stretch columns, six of them holding tiles.
    gpPIP->setGeometry(3, 6, 324, 47);
    gpPIP->setStyleSheet(TileStyle());
    auto* grid = new QGridLayout(gpPIP);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(6);
    // Exclusive, so checking one tile unchecks the others. No tile is checked at build time.
    m_tileGroup = new QButtonGroup(this);
    m_tileGroup->setExclusive(true);
    // Each slot number from 1 to 6 is used as the tag property, the group id and the grid column
    // plus one. It is also the m_tiles index plus one: slot 1 goes to m_tiles[0] in column 0, slot
    // 6 to m_tiles[5] in column 5.
    for (int slot = 1; slot <= 6; ++slot) {
        auto* tile = new QToolButton(gpPIP);
        const QString hint = SlotCaption(slot);
        tile->setObjectName(QStringLiteral("ButPIP%1").arg(slot));
        tile->setProperty("tag", slot);
        tile->setCheckable(true);
        tile->setToolTip(hint);
        tile->setAccessibleName(hint);
        tile->setIcon(SlotTilePicture(slot, 30));
        tile->setIconSize(QSize(40, 30));
        tile->setToolButtonStyle(Qt::ToolButtonIconOnly);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_tileGroup->addButton(tile, slot);
        grid->addWidget(tile, 0, slot - 1);
        grid->setColumnStretch(slot - 1, 1);
        m_tiles[static_cast<std::size_t>(slot - 1)] = tile;
        // One handler serves all six tiles and is handed the tile that was clicked.
        connect(tile, &QToolButton::clicked, this, [this, tile] { ButPIP1Click(tile); });
    }
    // The empty seventh column gets the same stretch, so it takes an equal share of the width and
    // leaves it blank.
    grid->setColumnStretch(6, 1);

    // The editing commands, their keys listed in its menu and its tooltip.
    m_editButton = new QToolButton(pnSuperior);
    m_editButton->setObjectName(QStringLiteral("ButtonEditar"));
    m_editButton->setText(QStringLiteral("Editar"));
    m_editButton->setAccessibleName(QStringLiteral("Editar"));
    // InstantPopup opens the menu on press, with no separate arrow. The menu itself is attached
    // later by BuildEditing.
    m_editButton->setPopupMode(QToolButton::InstantPopup);
    // Starts at x 336, nine pixels right of gpPIP's edge at 3 + 324 = 327.
    m_editButton->setGeometry(336, 15, 72, 30);
    m_editButton->setStyleSheet(QStringLiteral(
        "QToolButton { background-color: rgb(70,70,74); border: 1px solid rgb(95,95,99);"
        " border-radius: 2px; color: rgb(230,230,230); padding: 0 6px; }"
        "QToolButton:hover { border-color: rgb(207,207,207); }"));
    return pnSuperior;
}

QWidget* TfrmQuorvel::BuildBottomBar() {
    auto* pnInferior = new QWidget(this);
    pnInferior->setObjectName(QStringLiteral("pnInferior"));
    pnInferior->setFixedHeight(kBottomBarHeightPx);
    // The layout button that is down shows in the colour of the slot tile that is down.
    pnInferior->setStyleSheet(QStringLiteral(
        "QToolButton { background-color: rgb(70,70,74); border: 1px solid rgb(95,95,99);"
        " border-radius: 2px; color: rgb(230,230,230); }"
        "QToolButton:hover { border-color: rgb(207,207,207); }"
        "QToolButton:pressed { background-color: rgb(50,80,115); }"
        "QToolButton:checked { background-color: rgb(59,95,137); border-color: rgb(59,95,137);"
        " color: white; }"));
    auto* row = new QHBoxLayout(pnInferior);
    row->setContentsMargins(4, 5, 4, 5);
    row->setSpacing(2);

    // Exclusive, so one layout button is down at a time. The group id is the preset's
    // buttonNumber, and the same number minus one indexes m_layoutButtons. The numbers must
    // therefore stay distinct and in range of that array.
    m_layoutGroup = new QButtonGroup(this);
    m_layoutGroup->setExclusive(true);
    // From the left: "Único" (Button7), then Button1 to Button6.
    std::array<const PresetInfo*, 7> order{};
    order[0] = PresetByNumber(7);
    for (int n = 1; n <= 6; ++n) {
        order[static_cast<std::size_t>(n)] = PresetByNumber(n);
    }
    for (const PresetInfo* preset : order) {
        auto* button = new QToolButton(pnInferior);
        // Captions are stored as UTF-16 for the accented texts, while object names are plain
        // Latin-1.
        const QString caption = QString::fromUtf16(preset->caption);
        button->setObjectName(QString::fromLatin1(preset->buttonName));
        button->setProperty("tag", preset->tag);
        button->setText(caption);
        button->setAccessibleName(caption);
        button->setCheckable(true);
        button->setFixedSize(81, 49);
        m_layoutGroup->addButton(button, preset->buttonNumber());
        m_layoutButtons[static_cast<std::size_t>(preset->buttonNumber() - 1)] = button;
        row->addWidget(button);
        // The layout kind picks the handler: the three horizontal layouts share Button1Click, and
        // each distributed layout has its own. Every handler receives the clicked button, so it
        // can tell which preset was chosen.
        switch (preset->layout) {
        case PresetLayout::Single:
            connect(button, &QToolButton::clicked, this, [this, button] { Button7Click(button); });
            break;
        case PresetLayout::Horizontal2:
        case PresetLayout::Horizontal3:
        case PresetLayout::Horizontal4:
            connect(button, &QToolButton::clicked, this, [this, button] { Button1Click(button); });
            break;
        case PresetLayout::Distributed4:
            connect(button, &QToolButton::clicked, this, [this, button] { Button4Click(button); });
            break;
        case PresetLayout::Distributed12:
            connect(button, &QToolButton::clicked, this, [this, button] { Button5Click(button); });
            break;
        case PresetLayout::Distributed21:
            connect(button, &QToolButton::clicked, this, [this, button] { Button6Click(button); });
            break;
        }
    }

    ComboPIPType = new QComboBox(pnInferior);
    ComboPIPType->setObjectName(QStringLiteral("ComboPIPType"));
    ComboPIPType->setAccessibleName(QStringLiteral("Imagem do layout"));
    ComboPIPType->setToolTip(QStringLiteral("Imagem do layout"));
    ComboPIPType->setFixedSize(88, 46);
    ComboPIPType->setIconSize(QSize(kLayoutPictureSize, kLayoutPictureSize));
    // ClickFocus lets the combo take focus from a mouse click but not from Tab.
    ComboPIPType->setFocusPolicy(Qt::ClickFocus);
    ComboPIPType->setStyleSheet(QStringLiteral(
        "QComboBox { background-color: black; color: white; border: 1px solid rgb(80,80,84);"
        " padding-left: 2px; }"
        "QComboBox::drop-down { background-color: rgb(50,50,53); width: 14px; }"
        "QComboBox QAbstractItemView { background-color: black; color: white;"
        " selection-background-color: rgb(59,95,137); }"));
    row->addSpacing(6);
    row->addWidget(ComboPIPType);
    // The stretch pushes the save button to the right edge of the bar.
    row->addStretch(1);

    ButtonAplicar = new QToolButton(pnInferior);
    ButtonAplicar->setObjectName(QStringLiteral("ButtonAplicar"));
    ButtonAplicar->setText(QStringLiteral("Salvar"));
    ButtonAplicar->setAccessibleName(QStringLiteral("Salvar"));
    // From the keyboard too, anywhere in the window.
    ButtonAplicar->setShortcut(QKeySequence::Save);
    // The shortcut is shown in the platform's own notation, for example "Salvar (Ctrl+S)" where
    // Save is Ctrl+S.
    ButtonAplicar->setToolTip(
        QStringLiteral("Salvar (%1)")
            .arg(QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText)));
    ButtonAplicar->setFixedSize(86, 49);
    connect(ButtonAplicar, &QToolButton::clicked, this, &TfrmQuorvel::ButtonAplicarClick);
    row->addWidget(ButtonAplicar);
    return pnInferior;
}

// Fixed-width column. From top to bottom it holds the PIP selector row, the property grid (the
// only part with stretch, so it takes the spare height), the entry controls and the fine-adjust
// panel.
QWidget* TfrmQuorvel::BuildRightColumn() {
    QWidget* pnOrdemComponentes =
        ColouredPanel(QStringLiteral("pnOrdemComponentes"), kRegionColour, this);
    pnOrdemComponentes->setFixedWidth(kRightColumnWidthPx);
    auto* outer = new QVBoxLayout(pnOrdemComponentes);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* pnListaObjetos =
        ColouredPanel(QStringLiteral("pnListaObjetos"), kRegionColour, pnOrdemComponentes);
    outer->addWidget(pnListaObjetos);
    auto* column = new QVBoxLayout(pnListaObjetos);
    column->setContentsMargins(5, 5, 5, 5);
    column->setSpacing(2);

    auto* Panel6 = new QWidget(pnListaObjetos);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setFixedHeight(29);
    auto* selector = new QHBoxLayout(Panel6);
    selector->setContentsMargins(0, 2, 0, 2);
    selector->setSpacing(4);
    ComboPIP = new QComboBox(Panel6);
    ComboPIP->setObjectName(QStringLiteral("ComboPIP"));
    ComboPIP->setAccessibleName(QStringLiteral("PIP"));
    ComboPIP->setToolTip(QStringLiteral("PIP"));
    // Kept to its list, so that a PIP from 1 to 4 is always selected.
    ComboPIP->setEditable(false);
    // Item i is labelled "PIP i+1", so the combo index is the PIP number minus one.
    for (int pip = 1; pip <= static_cast<int>(kPipCount); ++pip) {
        ComboPIP->addItem(QStringLiteral("PIP %1").arg(pip));
    }
    // Done before the signal is connected, so neither this nor the addItem calls run
    // ComboPIPChange during building.
    ComboPIP->setCurrentIndex(0);
    connect(ComboPIP, &QComboBox::currentIndexChanged, this, &TfrmQuorvel::ComboPIPChange);
    // The ampersand gives the button an Alt+A mnemonic. The accessible name leaves it out so
    // screen readers read the plain word.
    btAplicar = new QPushButton(QStringLiteral("&Aplicar"), Panel6);
    btAplicar->setObjectName(QStringLiteral("btAplicar"));
    btAplicar->setAccessibleName(QStringLiteral("Aplicar"));
    connect(btAplicar, &QPushButton::clicked, this, &TfrmQuorvel::btAplicarClick);
    selector->addWidget(ComboPIP, 1);
    selector->addWidget(btAplicar);
    column->addWidget(Panel6);

    auto* Panel5 = new QWidget(pnListaObjetos);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto* gridBox = new QVBoxLayout(Panel5);
    gridBox->setContentsMargins(1, 1, 1, 1);
    cxRTTIInspector1 = new PropertyGrid(Panel5);
    cxRTTIInspector1->setObjectName(QStringLiteral("cxRTTIInspector1"));
    // Black ground, white text; through the palette so that the check boxes keep their marks.
    QPalette dark = cxRTTIInspector1->palette();
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::AlternateBase, Qt::black);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::WindowText, Qt::white);
    cxRTTIInspector1->setPalette(dark);
    // The grid hands each property name to this hook with a flag passed by reference.
    // cxRTTIInspector1FilterProperty decides through that flag whether the property is listed.
    cxRTTIInspector1->SetFilterHook([this](const QString& name, bool& accept) {
        cxRTTIInspector1FilterProperty(name, accept);
    });
    // Changes to values, the ellipsis button, the text of a button item and check boxes each go to
    // their own handler on the window.
    connect(cxRTTIInspector1, &PropertyGrid::editValueChanged, this,
            &TfrmQuorvel::cxRTTIInspector1EditValueChanged);
    connect(cxRTTIInspector1, &PropertyGrid::ellipsisClicked, this,
            &TfrmQuorvel::cxEditRepository1ButtonItem1PropertiesButtonClick);
    connect(cxRTTIInspector1, &PropertyGrid::buttonTextEdited, this,
            &TfrmQuorvel::cxEditRepository1ButtonItem1PropertiesEditValueChanged);
    connect(cxRTTIInspector1, &PropertyGrid::checkBoxToggled, this,
            &TfrmQuorvel::cxEditRepository1CheckBoxItem1PropertiesEditValueChanged);
    gridBox->addWidget(cxRTTIInspector1);
    column->addWidget(Panel5, 1);
    // BuildAdjustPanel creates its panel with the window as parent. addWidget reparents it into
    // pnListaObjetos, where BuildMenus later finds it by name.
    column->addWidget(BuildEntryControls(pnListaObjetos));

    column->addWidget(BuildAdjustPanel());
    return pnOrdemComponentes;
}

// A fixed 120-pixel grid: row 0 is the title, rows 1 to 3 hold the arrow cross, the zoom pair and
// the two radio buttons, and row 4 holds Atribuir and Cancelar.
QWidget* TfrmQuorvel::BuildAdjustPanel() {
    auto* Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(120);
    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(0, 2, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);

    auto* title = new QLabel(QStringLiteral("Ajuste Fino PIP"), Panel1);
    title->setObjectName(QStringLiteral("LabelAjusteFino"));
    grid->addWidget(title, 0, 0, 1, 6);

    // A button that runs one step on click and sets its flag while held.
    auto stepButton = [&](const char* name, const QString& caption, bool* held,
                          std::function<void()> step) {
        auto* button = new QPushButton(caption, Panel1);
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(caption);
        button->setFixedSize(20, 20);
        button->setAutoDefault(false);
        // A press and what its repeats do is one step to undo; the click that ends it comes
        // after the release, so the step closes once the release has been handled.
        connect(button, &QPushButton::pressed, this, [this, held] {
            *held = true;
            m_history.BeginGroup();
        });
        connect(button, &QPushButton::released, this, [this, held] {
            *held = false;
            // Queued, so EndGroup runs on a later pass of the event loop. In order: press opens
            // the group, release clears the flag, clicked runs the step, and then the group closes
            // with that step inside it.
            QMetaObject::invokeMethod(
                this, [this] { m_history.EndGroup(); }, Qt::QueuedConnection);
        });
        connect(button, &QPushButton::clicked, this, std::move(step));
        return button;
    };
    // The arrows form a cross: up at (1,1), left at (2,0), right at (2,2), down at (3,1). Each
    // step moves by the current m_iFatorAjuste; with a factor of 5, up moves by -5 on y and right
    // by +5 on x.
    grid->addWidget(stepButton("Button9", QStringLiteral("˄"), &m_bDoingUp,
                               [this] { MoveVertical(-m_iFatorAjuste); }),
                    1, 1);
    grid->addWidget(stepButton("btMoveHorizontal1", QStringLiteral("<"), &m_bDoingRight,
                               [this] { MoveHorizontal(-m_iFatorAjuste); }),
                    2, 0);
    grid->addWidget(stepButton("btMoveHorizontal2", QStringLiteral(">"), &m_bDoingLeft,
                               [this] { MoveHorizontal(m_iFatorAjuste); }),
                    2, 2);
    grid->addWidget(stepButton("Button11", QStringLiteral("˅"), &m_bDoingDown,
                               [this] { MoveVertical(m_iFatorAjuste); }),
                    3, 1);
    // The zoom buttons take an empty step and get their own click handler instead. It reads the
    // "tag" property when clicked, +1 or -1, and passes it to ZoomSelectedPIP.
    QPushButton* zoomIn = stepButton("btZoomMais", QStringLiteral("+"), &m_bDoingIn, [] {});
    zoomIn->setProperty("tag", 1);
    connect(zoomIn, &QPushButton::clicked, this,
            [this, zoomIn] { ZoomSelectedPIP(zoomIn->property("tag").toInt()); });
    grid->addWidget(zoomIn, 1, 3);
    QPushButton* zoomOut = stepButton("btZoomMenos", QStringLiteral("-"), &m_bDoingOut, [] {});
    zoomOut->setProperty("tag", -1);
    connect(zoomOut, &QPushButton::clicked, this,
            [this, zoomOut] { ZoomSelectedPIP(zoomOut->property("tag").toInt()); });
    grid->addWidget(zoomOut, 3, 3);

    // Both radios share Panel1, so Qt makes them mutually exclusive, and Externo starts checked.
    RadioAjusteExterno = new QRadioButton(QStringLiteral("Externo"), Panel1);
    RadioAjusteExterno->setObjectName(QStringLiteral("RadioAjusteExterno"));
    RadioAjusteExterno->setAccessibleName(QStringLiteral("Externo"));
    RadioAjusteExterno->setChecked(true);
    RadioAjusteInterno = new QRadioButton(QStringLiteral("Interno"), Panel1);
    RadioAjusteInterno->setObjectName(QStringLiteral("RadioAjusteInterno"));
    RadioAjusteInterno->setAccessibleName(QStringLiteral("Interno"));
    // clicked fires only on a user click, so EnsureCrop runs only when the operator chooses
    // Interno. toggled fires on every change, in both directions.
    connect(RadioAjusteInterno, &QRadioButton::clicked, this, &TfrmQuorvel::EnsureCrop);
    connect(RadioAjusteInterno, &QRadioButton::toggled, this, [this](bool on) {
        // m_overlay does not exist yet while the panel is built. It is created later in
        // BuildEditing, so a toggle before then is ignored.
        if (m_overlay != nullptr) {
            m_overlay->SetHandlesCrop(on);
        }
    });
    grid->addWidget(RadioAjusteExterno, 1, 4, 1, 2);
    grid->addWidget(RadioAjusteInterno, 2, 4, 1, 2);

    auto* atribuir = new QPushButton(QStringLiteral(" Atribuir"), Panel1);
    atribuir->setObjectName(QStringLiteral("ButtonAplicarAjuste"));
    atribuir->setAccessibleName(QStringLiteral("Atribuir"));
    atribuir->setAutoDefault(false);
    connect(atribuir, &QPushButton::clicked, this, &TfrmQuorvel::ButtonAplicarAjusteClick);
    auto* cancelar = new QPushButton(QStringLiteral(" Cancelar"), Panel1);
    cancelar->setObjectName(QStringLiteral("ButtonCancelarAjuste"));
    cancelar->setAccessibleName(QStringLiteral("Cancelar"));
    cancelar->setAutoDefault(false);
    connect(cancelar, &QPushButton::clicked, this, &TfrmQuorvel::ButtonCancelarAjusteClick);
    grid->addWidget(atribuir, 4, 0, 1, 3);
    grid->addWidget(cancelar, 4, 3, 1, 3);
    // Column 5 and row 5 absorb the spare space, so the buttons keep their size and stay at the
    // top left.
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(5, 1);

    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this, Panel1](const QPoint& pos) { PopupMenu2->popup(Panel1->mapToGlobal(pos)); });
    return Panel1;
}

// PopupMenu1 serves the property grid and PopupMenu2 the fine-adjust panel. Every crop item goes
// to one handler and carries its tag, 1 to 4 in the order of `halves`.
void TfrmQuorvel::BuildMenus() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* borders =
        PopupMenu1->addAction(QStringLiteral("Aplicar em Todos as Configurações de Bordas"), this,
                              &TfrmQuorvel::AplicaremTodosasConfiguraesdeBordas1Click);
    borders->setObjectName(QStringLiteral("AplicaremTodosasConfiguraesdeBordas1"));
    QMenu* crop = PopupMenu1->addMenu(QStringLiteral("Cortar PIP (Crop)"));
    crop->setObjectName(QStringLiteral("CortarPIPCrop1"));
    const std::array<std::pair<const char*, const char*>, 4> halves = {{
        {"N50Direita1", "50% Direita"},
        {"N50Esquerda1", "50% Esquerda"},
        {"N50ParteDeCima1", "50% Parte de Cima"},
        {"N50ParteDeBaixo1", "50% Parte de Baixo"},
    }};
    for (std::size_t i = 0; i < halves.size(); ++i) {
        QAction* item = crop->addAction(QString::fromUtf8(halves[i].second));
        item->setObjectName(QString::fromLatin1(halves[i].first));
        item->setData(static_cast<int>(i) + 1); // the tag
        // The handler receives the triggered action and can read its tag from data().
        connect(item, &QAction::triggered, this, [this, item] { N50Direita1Click(item); });
    }
    // cxRTTIInspector1 was created in BuildRightColumn, which runs before this method.
    cxRTTIInspector1->SetContextMenu(PopupMenu1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QMenu* factor = PopupMenu2->addMenu(QStringLiteral("Fator de Ajuste"));
    factor->setObjectName(QStringLiteral("FatordeAjuste1"));
    // The checkable step items are exclusive, so choosing one clears the others.
    auto* steps = new QActionGroup(factor);
    steps->setExclusive(true);
    for (int step : kAdjustSteps) {
        QAction* item = factor->addAction(QString::number(step));
        // Named "N", then the step, then "1"; a step of 5 would give "N51".
        item->setObjectName(QStringLiteral("N") + QString::number(step) + QStringLiteral("1"));
        item->setData(step); // the tag
        item->setCheckable(true);
        // Only the item equal to kDefaultAdjustStep starts checked. If no step matches, none is.
        item->setChecked(step == kDefaultAdjustStep);
        steps->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { N11Click(item); });
    }
    // The right-click menus, for screen readers and UI automation too.
    SetAccessibleContextMenu(cxRTTIInspector1, PopupMenu1);
    // findChild searches all descendants, so it reaches Panel1 after it was reparented into the
    // right column. If nothing is found, the panel gets no accessible menu.
    if (auto* panel = findChild<QWidget*>(QStringLiteral("Panel1"))) {
        SetAccessibleContextMenu(panel, PopupMenu2);
    }
}

void TfrmQuorvel::BuildEditing() {
    QWidget* panel = pnCentral->Preview();
    // The overlay is a child of the preview widget, and the fitter keeps it covering the widget
    // and on top of it.
    m_overlay = new EditOverlay(panel);
    new OverlayFitter(panel, m_overlay);
    m_overlay->SetRecord(&m_slots.Record());
    m_overlay->show();
    m_overlay->raise();
    connect(m_overlay, &EditOverlay::pipPicked, this, &TfrmQuorvel::SelectPip);
    // A drag opens an undo group, just as pressing a step button does.
    connect(m_overlay, &EditOverlay::dragStarted, this, [this] { m_history.BeginGroup(); });
    connect(m_overlay, &EditOverlay::dragged, this, &TfrmQuorvel::OverlayDragged);
    connect(m_overlay, &EditOverlay::dragFinished, this, &TfrmQuorvel::OverlayDragFinished);

    // Built only after m_overlay exists, because preview-scope actions attach to it. The same menu
    // opens from the edit button and from a right-click on the overlay.
    m_editMenu = BuildEditMenu();
    m_editButton->setMenu(m_editMenu);
    m_overlay->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_overlay, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_editMenu->popup(m_overlay->mapToGlobal(pos)); });
    SetAccessibleContextMenu(m_overlay, m_editMenu);
}

// Adds the command to `into` under `caption`. Without keys it stays a plain menu item. With Window
// scope the action is also added to the window, so its keys work anywhere in it. Any other scope
// attaches it to the overlay with WidgetShortcut, so the keys act only while the overlay has
// focus. Arrows, Tab, + and - can then keep their usual meaning in other controls.
QAction* TfrmQuorvel::AddEditAction(QMenu* into, const QString& name, const QString& caption,
                                    std::function<void()> run, const QKeySequence& keys,
                                    KeyScope scope) {
    QAction* action = into->addAction(caption, this, std::move(run));
    action->setObjectName(name);
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        if (scope == KeyScope::Window) {
            // A text editor with the focus keeps its own Ctrl+Z, Ctrl+C, Ctrl+V.
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action);
        } else {
            action->setShortcutContext(Qt::WidgetShortcut);
            m_overlay->addAction(action);
        }
    }
    return action;
}

namespace {

// "Caption: keys" for every command with keys, submenus included but `skip`, in menu order.
void CollectKeys(const QMenu* menu, const QMenu* skip, QStringList& keys) {
    for (QAction* action : menu->actions()) {
        // A submenu entry recurses, and `skip` is left out together with everything under it.
        // Items without keys are omitted. Each kept item gives a line such as "Desfazer: Ctrl+Z".
        if (const QMenu* sub = action->menu()) {
            if (sub != skip) {
                CollectKeys(sub, skip, keys);
            }
        } else if (!action->shortcut().isEmpty()) {
            keys << action->text() + QStringLiteral(": ") +
                        action->shortcut().toString(QKeySequence::NativeText);
        }
    }
}

} // namespace

// Three helpers build the entries: windowAction makes window-wide keys, previewAction keys that
// work only with the overlay focused (the scope argument's default), and plainAction items with no
// keys. The helpers capture by reference only while this method runs. The lambdas they connect
// capture `this` and the member pointer by value.
QMenu* TfrmQuorvel::BuildEditMenu() {
    auto* menu = new QMenu(QStringLiteral("Editar"), this);
    menu->setObjectName(QStringLiteral("MenuEditar"));
    auto windowAction = [&](const char* name, const QString& caption, const QKeySequence& keys,
                            void (TfrmQuorvel::*slot)()) {
        return AddEditAction(
            menu, QString::fromLatin1(name), caption, [this, slot] { (this->*slot)(); }, keys,
            KeyScope::Window);
    };
    auto previewAction = [&](QMenu* into, const char* name, const QString& caption,
                             const QKeySequence& keys, std::function<void()> run) {
        return AddEditAction(into, QString::fromLatin1(name), caption, std::move(run), keys);
    };
    auto plainAction = [&](const char* name, const QString& caption, void (TfrmQuorvel::*slot)()) {
        return AddEditAction(menu, QString::fromLatin1(name), caption,
                             [this, slot] { (this->*slot)(); });
    };

    // Undo, redo and paste are kept in members, unlike the other actions, so they can be reached
    // after building.
    m_undoAction = windowAction("AcaoDesfazer", QStringLiteral("Desfazer"), QKeySequence::Undo,
                                &TfrmQuorvel::Undo);
    m_redoAction = windowAction("AcaoRefazer", QStringLiteral("Refazer"),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TfrmQuorvel::Redo);
    menu->addSeparator();
    windowAction("AcaoCopiar", QStringLiteral("Copiar posição, recorte e borda do PIP"),
                 QKeySequence::Copy, &TfrmQuorvel::CopyPipLook);
    m_pasteAction = windowAction("AcaoColar", QStringLiteral("Colar no PIP selecionado"),
                                 QKeySequence::Paste, &TfrmQuorvel::PastePipLook);
    plainAction("AcaoAplicarEmTodos",
                QStringLiteral("Aplicar a posição deste PIP aos seis modelos..."),
                &TfrmQuorvel::AskApplyGeometryToAllSlots);
    plainAction("AcaoConverterFormato", QStringLiteral("Converter modelos para outro formato..."),
                &TfrmQuorvel::AskConvertSet);
    plainAction("AcaoExportarConjunto", QStringLiteral("Exportar conjunto..."),
                &TfrmQuorvel::AskExportSet);
    plainAction("AcaoImportarConjunto", QStringLiteral("Importar conjunto..."),
                &TfrmQuorvel::AskImportSet);
    menu->addSeparator();

    previewAction(menu, "AcaoProximoPIP", QStringLiteral("Próximo PIP"), QKeySequence(Qt::Key_Tab),
                  [this] { SelectPip(SelectedPip() % static_cast<int>(kPipCount) + 1); });
    QMenu* move = menu->addMenu(QStringLiteral("Mover"));
    move->setObjectName(QStringLiteral("MenuMover"));
    struct Nudge {
        const char* name;
        const char* caption;
        Qt::Key key;
        int dx;
        int dy;
    };
    // Each entry is a unit direction: dx and dy are -1, 0 or 1, and y grows downwards.
    const Nudge nudges[] = {
        {"AcaoCima", "Para cima", Qt::Key_Up, 0, -1},
        {"AcaoBaixo", "Para baixo", Qt::Key_Down, 0, 1},
        {"AcaoEsquerda", "Para a esquerda", Qt::Key_Left, -1, 0},
        {"AcaoDireita", "Para a direita", Qt::Key_Right, 1, 0},
    };
    for (const Nudge& n : nudges) {
        previewAction(move, n.name, QString::fromUtf8(n.caption), QKeySequence(n.key),
                      [this, n] { NudgeByKey(n.dx, n.dy, 1); });
    }
    move->addSeparator();
    for (const Nudge& n : nudges) {
        const QString name = QString::fromLatin1(n.name) + QStringLiteral("10");
        // The temporary byte array lives until previewAction returns, and previewAction turns it
        // back into a QString. An entry such as "AcaoCima" becomes "AcaoCima10" here.
        previewAction(move, name.toLatin1().constData(),
                      QString::fromUtf8(n.caption) + QStringLiteral(" (10 passos)"),
                      QKeySequence(Qt::SHIFT | n.key),
                      [this, n] { NudgeByKey(n.dx, n.dy, kBigStepTimes); });
    }
    previewAction(menu, "AcaoZoomMais", QStringLiteral("Aumentar"), QKeySequence(Qt::Key_Plus),
                  [this] { ZoomByKey(1); });
    previewAction(menu, "AcaoZoomMenos", QStringLiteral("Diminuir"), QKeySequence(Qt::Key_Minus),
                  [this] { ZoomByKey(-1); });
    menu->addSeparator();
    // The order and arrange submenus sit under separators. Their keys are gathered by CollectKeys
    // like the rest.
    BuildOrderMenu(menu);
    menu->addSeparator();
    BuildArrangeMenu(menu); // "Selecionar também", "Alinhar e distribuir"
    // "=" is "+" without Shift on most keyboards.
    QAction* plain = new QAction(m_overlay);
    // This action has no text and is not in any menu, so it adds a key without a visible entry and
    // is absent from the tooltip list.
    plain->setShortcut(QKeySequence(Qt::Key_Equal));
    plain->setShortcutContext(Qt::WidgetShortcut);
    connect(plain, &QAction::triggered, this, [this] { ZoomByKey(1); });
    m_overlay->addAction(plain);
    menu->addSeparator();

    // Each option is a checkable item whose initial state comes from the member flag. setChecked
    // runs before connect, so building the menu does not call `apply`.
    auto toggle = [&](const char* name, const QString& caption, bool on, auto apply) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        action->setChecked(on);
        connect(action, &QAction::toggled, this, apply);
        return action;
    };
    // The lambda stores the new flag, then ApplyOverlayOptions passes the current options to the
    // overlay. The grid and snapping options work the same way.
    toggle("AcaoAreasSeguras", QStringLiteral("Mostrar áreas seguras (90 % e 93 %)"),
           m_bShowSafeAreas, [this](bool on) {
               m_bShowSafeAreas = on;
               ApplyOverlayOptions();
           });
    toggle("AcaoGrade", QStringLiteral("Mostrar grade"), m_bShowGrid, [this](bool on) {
        m_bShowGrid = on;
        ApplyOverlayOptions();
    });
    QAction* size =
        menu->addAction(QStringLiteral("Tamanho da grade..."), this, &TfrmQuorvel::AskGridSize);
    size->setObjectName(QStringLiteral("AcaoTamanhoGrade"));
    toggle("AcaoEncaixe", QStringLiteral("Encaixar em bordas e guias (Ctrl desliga)"), m_bSnapping,
           [this](bool on) {
               m_bSnapping = on;
               ApplyOverlayOptions();
           });
    menu->addSeparator();
    toggle("AcaoEstatisticas", QStringLiteral("Mostrar estatísticas"), m_bShowStatistics,
           [this](bool on) { ShowStatistics(on); });

    // The keys, where the operator looks for them; the arrows of "Mover" in one line.
    QStringList keys;
    // "Mover" is skipped so that its eight arrow entries become the one summary line added below.
    CollectKeys(menu, move, keys);
    m_editButton->setToolTip(QStringLiteral("Editar\n") + keys.join(u'\n') +
                             QStringLiteral("\nSetas: mover (Shift: 10 passos)"));
    // Called last, once every action it may use exists.
    UpdateEditActions();
    return menu;
}

} // namespace quorvel

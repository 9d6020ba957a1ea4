// Start-up and shutdown of the designer window, its timers, and the one place where the record's
// changes reach the preview.

#include "designer/frm_quorvel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QMessageBox>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>

#include <exception>

#include "designer/accessible_buttons.h"
#include "designer/designer_log.h"
#include "designer/null_preview.h"
#include "designer/preview_area.h"
#include "designer/property_grid.h"
#include "storage/handoff.h"
#include "util/guarded.h"
#include "util/helpers.h"

namespace quorvel {

std::unique_ptr<TSaveDesktop> MakeDesignerSaveDesktop() {
    auto store = std::make_unique<TSaveDesktop>();
    store->SetRegDiretorio(QStringLiteral("Quorvel"));
    store->SetHKey(ThKey::hkCurrentUser);
    store->SetStyle(TtoStyle::toIniFile);
    store->SetStoreIni(TtoStorePlace::toUserSettingsFolder);
    store->SetCustomUserSettingsFolder(QString());
    return store;
}

// Builds a new, separately owned store on each call; the constructor falls back to it only when
// the dependencies bring no settings store.
TfrmQuorvel::TfrmQuorvel(DesignerDeps deps, QWidget* parent)
    : QMainWindow(parent)
    , m_preview(std::move(deps.preview))
    , SaveDesktop1(std::move(deps.settings))
    , m_taskHalt(std::move(deps.taskHalt))
    , m_timings(deps.timings) {
    // Both fallbacks below run before BuildWindow and FormCreate, so from here on m_preview and
    // SaveDesktop1 are never null and later calls use them without checks.
    InstallButtonAccessibility();
    if (!m_preview) {
        m_preview = std::make_unique<NullPreview>();
    }
    if (!SaveDesktop1) {
        SaveDesktop1 = MakeDesignerSaveDesktop();
    }
    // The order matters: FormCreate and the videoSizeChanged handler use controls such as
    // pnCentral, ComboPIP and the menu actions, which exist only once BuildWindow has run.
    BuildWindow();
    ConnectLink(deps.link);
    connect(m_preview.get(), &PreviewPort::videoSizeChanged, this, &TfrmQuorvel::VideoSizeChanged);
    FormCreate();
}

// FormDestroy stops the timers, arms the halt watchdog and releases the preview and link, so
// nothing is left calling into the window while QMainWindow tears down its children.
TfrmQuorvel::~TfrmQuorvel() {
    FormDestroy();
}

// ComboPIP's index is 0-based, so index 0 gives PIP 1. An empty selector has index -1 and would
// give 0.
int TfrmQuorvel::SelectedPip() const {
    return ComboPIP->currentIndex() + 1;
}

TPipEntry& TfrmQuorvel::SelectedEntry() {
    // Clamped so that an out-of-range selection still names a real entry: for example, pip 0
    // becomes 1 and reads Record()[0].
    const int pip = std::clamp(SelectedPip(), 1, static_cast<int>(kPipCount));
    return m_slots.Record()[static_cast<std::size_t>(pip - 1)];
}

void TfrmQuorvel::RecordChanged() {
    // The preview gets every change, undo and redo included. The history only takes it when no
    // restore is under way, so putting a record back does not push a new step.
    m_preview->PublishLayout(m_slots.Record());
    if (!m_bRestoring && m_history.Record(m_slots.Record())) {
        UpdateEditActions();
    }
    // The overlay may not exist yet, and it repaints from the record rather than being handed the
    // change.
    if (m_overlay != nullptr) {
        m_overlay->update();
    }
}

void TfrmQuorvel::FormCreate() {
    m_iFatorAjuste = kDefaultAdjustStep;
    m_bClosing = false;
    m_bDoingUp = m_bDoingDown = m_bDoingLeft = m_bDoingRight = m_bDoingIn = m_bDoingOut = false;
    m_bStartPIP = false;

    // Each value falls back to its default on its own, so a damaged hand-off file cannot leave
    // the window without its selected-PIP object, its crop markers or its geometry.
    const QString handoff = GetHandoffFileName();
    // The defaults are set before each guarded read, so a read or clamp that throws leaves the
    // default in place (4 inputs, programme input 1, slot 1, set 1).
    int quant = 4;
    Guarded(lcDesigner, "reading the input count from the hand-off file",
            [&] { quant = ClampInputCount(ReadQuantPreview(handoff)); });
    SetQuantPreview(quant);
    m_iIndexProgram = 1;
    Guarded(lcDesigner, "reading the programme input from the hand-off file",
            [&] { m_iIndexProgram = ReadIndexProgram(handoff); });
    int slot = 1;
    Guarded(lcDesigner, "reading the slot from the hand-off file",
            [&] { slot = ClampSlot(ReadButtonIndex(handoff)); });
    m_slots.SetSlot(slot);
    int set = 1;
    Guarded(lcDesigner, "reading the template set from the hand-off file", [&] {
        const DefIndexAndCaption read = ReadDefIndexAndCaption(handoff);
        set = read.defIndex;
        if (read.caption) {
            setWindowTitle(*read.caption);
        }
    });
    m_slots.SetSet(set);
    Guarded(lcDesigner, "setting up the video format from the hand-off file",
            [&] { m_preview->InitVideo(ReadVideoFormat(handoff)); });
    // The video size starts unknown; VideoSizeChanged fills it once the preview reports a size.
    m_slots.SetVideo({});
    pnCentral->SetMargins(0, 0);
    Guarded(lcDesigner, "loading the transparent frame",
            [&] { m_preview->LoadTransparentFrame(ExecutableFolder()); });

    m_oSelectedPIP = std::make_unique<TPIPObject>();
    m_oSelectedPIP->SetInputCount(m_slots.InputCount());
    // The initial layout becomes the history's base, so there is no step before it to undo.
    // RecordChanged then hands it to the preview and the overlay.
    m_slots.Record() = InitialPipSetup();
    m_history.Reset(m_slots.Record());
    RecordChanged();
    FillPIPTypeList();

    Guarded(lcDesigner, "restoring the window's place and size", [&] { LoadWindowGeometry(); });
    Guarded(lcDesigner, "reading the picture folder from the settings", [&] {
        const QString fallback = GetSpecialFolder(kCsidlCommonPictures);
        // The fallback is stored first, so the field holds a usable folder even if the settings
        // call throws.
        m_sDefaultFolder = fallback;
        m_sDefaultFolder = SaveDesktop1->AdicionarVariavel(
            QStringLiteral("DefaultFolderOpenImages"), &m_sDefaultFolder, fallback);
    });
    Guarded(lcDesigner, "reading the overlay options from the settings", [&] {
        m_bShowSafeAreas = SaveDesktop1->AdicionarVariavel(QStringLiteral("ShowSafeAreas"),
                                                           &m_bShowSafeAreas, false);
        m_bShowGrid =
            SaveDesktop1->AdicionarVariavel(QStringLiteral("ShowGrid"), &m_bShowGrid, false);
        m_iGridSize = SaveDesktop1->AdicionarVariavel(QStringLiteral("GridSize"), &m_iGridSize, 40);
        m_bSnapping =
            SaveDesktop1->AdicionarVariavel(QStringLiteral("Snapping"), &m_bSnapping, true);
        m_bShowStatistics = SaveDesktop1->AdicionarVariavel(QStringLiteral("ShowStatistics"),
                                                            &m_bShowStatistics, false);
    });
    // The menu shows what the settings say.
    const std::pair<const char*, bool> shown[] = {{"AcaoAreasSeguras", m_bShowSafeAreas},
                                                  {"AcaoGrade", m_bShowGrid},
                                                  {"AcaoEncaixe", m_bSnapping},
                                                  {"AcaoEstatisticas", m_bShowStatistics}};
    // Actions not found by name are skipped. The blocker keeps setChecked from firing the toggle
    // handlers, and ApplyOverlayOptions applies all four choices once afterwards.
    for (const auto& [name, on] : shown) {
        if (auto* action = findChild<QAction*>(QString::fromLatin1(name))) {
            const QSignalBlocker quiet(action);
            action->setChecked(on);
        }
    }
    ApplyOverlayOptions();
    ShowStatistics(m_bShowStatistics);
    LoadEntrySettings();
}

void TfrmQuorvel::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The start-up runs only on the first show the application itself asks for. Spontaneous shows
    // from the window system, and any later shows, are ignored.
    if (!m_bShown && !event->spontaneous()) {
        m_bShown = true;
        FormShow();
    }
}

void TfrmQuorvel::FormShow() {
    TimerInit->start();
    TimerMovimento->start();
    m_statsTimer->start();
}

void TfrmQuorvel::TimerInitTimer() {
    // The timer is stopped first so the start runs once. Any exception ends in a non-blocking
    // message, and m_bStartTimerDone is set even when the start failed.
    TimerInit->stop();
    try {
        StartDesigner();
        TaskStartPIP();
    } catch (const std::exception& e) {
        ShowMessage(QStringLiteral("A pré-visualização não pôde ser iniciada: %1")
                        .arg(QString::fromLocal8Bit(e.what())),
                    true);
    } catch (...) {
        ShowMessage(QStringLiteral("A pré-visualização não pôde ser iniciada."), true);
    }
    m_bStartTimerDone = true;
}

void TfrmQuorvel::StartDesigner() {
    PreviewStartup startup;
    startup.indexProgram = m_iIndexProgram;
    startup.inputCount = m_slots.InputCount();
    startup.handoffPath = GetHandoffFileName();
    startup.executableFolder = ExecutableFolder();
    m_preview->StartPreview(startup);

    // Events keep being served during the wait, so the window can be closed meanwhile; m_bClosing
    // then stops the slot from loading into a closing window.
    WaitWithMessages(m_timings.startWaitMs);
    if (m_bClosing) {
        return;
    }
    const int slot = m_slots.Slot();
    // Only a slot from 1 to the number of tiles (6) is checked and loaded. Slot 0 or a larger
    // value leaves the record as FormCreate set it.
    if (slot > 0 && slot <= static_cast<int>(m_tiles.size())) {
        m_tiles[static_cast<std::size_t>(slot - 1)]->setChecked(true);
        LoadPIPSetup();
    }
    // The start slot is where editing begins: there is nothing before it to go back to.
    m_history.Reset(m_slots.Record());
    UpdateEditActions();
    RefreshSlotThumbnails();
}

void TfrmQuorvel::TaskStartPIP() {
    // A timer owned by the window rather than a pool task: it cannot outlive the window.
    QTimer::singleShot(m_timings.startPIPDelayMs, this, [this] {
        m_bStartPIP = true;
        m_preview->SetComposing(true);
    });
}

void TfrmQuorvel::closeEvent(QCloseEvent* event) {
    // FormClose sets m_bClosing, so a second close event does not run the shutdown again.
    if (!m_bClosing) {
        FormClose();
    }
    QMainWindow::closeEvent(event);
}

void TfrmQuorvel::FormClose() {
    // Set first, so a StartDesigner wait still in progress returns without loading the slot.
    m_bClosing = true;
    Guarded(lcDesigner, "telling the preview the window closes",
            [&] { m_preview->SetClosing(true); });
    WaitWithMessages(m_timings.closeWaitMs);

    // The geometry fields are brought up to date just before the settings export.
    m_iPosY = y();
    m_iPosX = x();
    m_iWidth = width();
    m_iHeight = height();
    // The export's error is only kept here. It is shown after the preview output and the switcher
    // link have been shut down, so the warning does not hold up either.
    const QString settingsError = SaveDesktop1->TryExportaControles();
    Guarded(lcDesigner, "stopping the preview's output", [&] { m_preview->SetShowing(false); });
    Guarded(lcDesigner, "sending the switcher link's last notices", [&] { CloseLink(); });
    if (!settingsError.isEmpty()) {
        // The window goes on closing once the operator has read why.
        QMessageBox::warning(this, windowTitle(), settingsError);
    }
}

void TfrmQuorvel::FormDestroy() {
    TimerMovimento->stop();
    TimerInit->stop();
    m_statsTimer->stop();
    // The watchdog is armed first, before any release below gets the chance to hang.
    Guarded(lcDesigner, "arming the halt watchdog", [&] { TaskHalt(); });
    // The preview's release: the selected-PIP object first, then the sources.
    cxRTTIInspector1->SetInspectedObject(nullptr);
    m_oSelectedPIP.reset();
    Guarded(lcDesigner, "stopping the preview", [&] { m_preview->StopPreview(); });
    // The surface shows the preview's frames: it goes before the preview does.
    delete m_surface;
    m_surface = nullptr;
    // After this, m_preview is null; nothing later in the shutdown may call through it.
    Guarded(lcDesigner, "releasing the preview", [&] { m_preview.reset(); });
    Guarded(lcDesigner, "releasing the switcher link", [&] { m_link.reset(); });
}

void TfrmQuorvel::TaskHalt() {
    // An empty function, as in tests, makes this do nothing.
    if (m_taskHalt) {
        m_taskHalt();
    }
}

void TfrmQuorvel::ShowMessage(const QString& text, bool error) {
    // Window-modal but not blocking: the window thread keeps serving the preview.
    auto* box = new QMessageBox(error ? QMessageBox::Critical : QMessageBox::Information,
                                windowTitle(), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("QuorvelMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

} // namespace quorvel

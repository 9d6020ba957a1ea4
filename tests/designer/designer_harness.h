#pragma once
// The designer window built for tests: a preview that reports a video size and records what the
// window asked of it, a link that records what it sent, and the window destroyed before them.

#include <QAbstractButton>
#include <QAccessible>
#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "designer/frm_quorvel.h"
#include "designer/null_preview.h"
#include "storage/template_file.h"
#include "support/log_capture.h"
#include "support/pip_fixtures.h"
#include "support/recording_link.h"
#include "support/temp_home.h"

namespace quorvel::test {

constexpr int kWaitMs = 20000; // generous: a loaded 2-core machine under a sanitizer
constexpr VideoSize kFullHd{1920, 1080};

// A preview that reports a video size and counts what the window asked of it.
class RecordingPreview : public NullPreview {
public:
    using NullPreview::NullPreview;
    void StartPreview(const PreviewStartup& startup) override {
        if (failStart) {
            throw std::runtime_error("no media layer");
        }
        started = startup;
        NullPreview::StartPreview(startup);
    }
    void InitVideo(int format) override {
        if (failInitVideo) {
            throw std::runtime_error("format table unreadable");
        }
        NullPreview::InitVideo(format);
    }
    void PublishLayout(const TPipSetup& setup) override {
        ++published;
        lastPublished = setup;
    }
    void SetComposing(bool on) override { composing = on; }
    PreviewStats Statistics() const override {
        PreviewStats s = stats;
        s.video = videoSize();
        return s;
    }
    void SetShowing(bool on) override { showing.push_back(on); }
    void StopPreview() override { ++*stops; }

    bool failStart = false;
    bool failInitVideo = false;
    std::optional<PreviewStartup> started;
    int published = 0;
    TPipSetup lastPublished{};
    bool composing = false;
    PreviewStats stats; // what the preview reports of itself (the video size is added)
    std::vector<bool> showing;
    std::shared_ptr<int> stops = std::make_shared<int>(0); // read after the preview is gone
};

// A store that holds nothing and cannot be written.
class FailingSettings : public TCustomSaveDesktop {
protected:
    bool ExisteValor(const QString&) override { return false; }
    void GravaInteger(const QString&, std::int32_t) override { Fail(); }
    void GravaDouble(const QString&, double) override { Fail(); }
    void GravaString(const QString&, const QString&) override { Fail(); }
    void GravaBoolean(const QString&, bool) override { Fail(); }
    std::int32_t LeInteger(const QString&) override { return 0; }
    double LeDouble(const QString&) override { return 0; }
    QString LeString(const QString&) override { return {}; }
    bool LeBoolean(const QString&) override { return false; }
    void AbreArmazenamento() override {}
    void FechaArmazenamento() override {}

private:
    [[noreturn]] static void Fail() {
        throw SaveDesktopError(QStringLiteral("disco cheio: quorvel.sav"));
    }
};

// A window with its recorders. The window is destroyed first: it drives the recorders until then.
struct Designer {
    RecordingPreview* preview = nullptr;
    RecordingLink* link = nullptr;
    std::shared_ptr<int> halts = std::make_shared<int>(0);
    std::unique_ptr<TfrmQuorvel> window;
};

// The window's start and close without waits of their own: tests wait for the events.
constexpr DesignerTimings kNoWaits{0, 0, 0, 0};

inline Designer MakeDesigner(VideoSize video = kFullHd,
                             std::unique_ptr<TCustomSaveDesktop> settings = {},
                             DesignerTimings timings = kNoWaits,
                             const std::function<void(RecordingPreview&)>& prepare = {}) {
    Designer d;
    auto preview = std::make_unique<RecordingPreview>(video);
    if (prepare) {
        prepare(*preview); // before the window asks anything of it
    }
    d.preview = preview.get();
    DesignerDeps deps;
    deps.preview = std::move(preview);
    deps.link = [&d](quint64) {
        auto link = std::make_unique<RecordingLink>();
        d.link = link.get();
        return link;
    };
    deps.settings = std::move(settings);
    deps.taskHalt = [halts = d.halts] { ++*halts; };
    deps.timings = timings;
    d.window = std::make_unique<TfrmQuorvel>(std::move(deps));
    return d;
}

// A temporary home for the designer (see TempHome), with the Strevia and pictures folders made.
class DesignerHome : public TempHome {
public:
    DesignerHome() {
        QDir().mkpath(Strevia());
        QDir().mkpath(QDir(Path()).filePath(QStringLiteral("Pictures")));
    }
    QString FilePath(const QString& name) const { return QDir(Path()).filePath(name); }
};

// Shows the window and waits until its start slot is loaded.
inline void StartDesigner(Designer& d) {
    d.window->show();
    QTRY_VERIFY_WITH_TIMEOUT(d.window->StartTimerDone(), kWaitMs);
}

template <typename T = QAbstractButton>
T* Control(const TfrmQuorvel& w, const char* name) {
    T* control = w.findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) {
        qFatal("no control %s", name);
    }
    return control;
}

// The window's child of that class and name once it is shown (a dialog opened without a loop of
// its own); null after kWaitMs.
template <typename T>
T* WaitForShown(const TfrmQuorvel& w, const char* name) {
    T* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            found = w.findChild<T*>(QString::fromLatin1(name));
            return found != nullptr && found->isVisible();
        },
        kWaitMs);
    return found;
}

// PIP n (1 to 4) of a record.
inline const TPipEntry& Entry(const TPipSetup& s, int pip) {
    return s[static_cast<std::size_t>(pip - 1)];
}

// The designer on slot 1 of set 1 holding `setup`, active, with the preview's overlay at 800 x 600
// (16:9 in 4:3: 2.4 video pixels a screen pixel, black bars above and below) and focused.
inline Designer StartOnSlotOne(const TPipSetup& setup) {
    SaveTemplateFile(TemplateFileName(1, 1, kFullHd), setup);
    Designer d = MakeDesigner();
    StartDesigner(d);
    d.window->activateWindow();
    if (!QTest::qWaitForWindowActive(d.window.get())) {
        qWarning("the window did not become active");
    }
    EditOverlay* overlay = d.window->Overlay();
    overlay->setGeometry(0, 0, 800, 600);
    overlay->setFocus();
    return d;
}

// The first accessible object under `root` (itself included) with that name, depth first.
inline QAccessibleInterface* FindAccessible(QAccessibleInterface* root, const QString& name,
                                            int depth = 0) {
    if (root == nullptr || depth > 40) {
        return nullptr;
    }
    if (root->text(QAccessible::Name) == name) {
        return root;
    }
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* found = FindAccessible(root->child(i), name, depth + 1)) {
            return found;
        }
    }
    return nullptr;
}

// Does the named accessible action of the object found by the path of names from the window
// down, as a screen reader would; false when there is no such object or action.
inline bool DoAccessible(QWidget* window, const QStringList& path,
                         const QString& action = QAccessibleActionInterface::pressAction()) {
    QAccessibleInterface* at = QAccessible::queryAccessibleInterface(window);
    for (const QString& name : path) {
        at = FindAccessible(at, name);
    }
    if (at == nullptr || at->actionInterface() == nullptr ||
        !at->actionInterface()->actionNames().contains(action)) {
        return false;
    }
    at->actionInterface()->doAction(action);
    return true;
}

} // namespace quorvel::test

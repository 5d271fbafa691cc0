// The main window. It shows what the core controller tells it through
// View and forwards every event to that controller; it holds no logic of its
// own beyond the purely visual things (dragging, opening a web page, closing).
//
// The controller and its flows run on a worker thread (FlowWorker), so the
// window keeps repainting and answering while an exchange waits on the
// adapter. Device notifications, poll ticks, command clicks and editor changes
// reach the controller there as jobs, in the order they happened; the flows'
// View calls come back through a ViewRelay in the order they were made. While
// a command runs, further commands are ignored, as they could not be clicked
// when the flows held the window.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "gui/MainWindowLayout.h"
#include "core/link/Clock.h"
#include "core/link/Transport.h"
#include "core/params/EditorModel.h"
#include "core/view/View.h"

class QScrollArea;
class QTimer;

namespace servoprog::flows {
class Controller;
}

namespace servoprog::gui {

class EditorPages;
class FlowWorker;
class SilenceWatch;
class ConfirmDialog;
class ViewRelay;

// The window's modal dialogs and the browser, replaceable so tests need no
// user. An empty member keeps the real dialog.
struct WindowDialogs {
    std::function<void(const QString& caption, const QString& text)> errorBox;
    std::function<std::optional<QString>(OpenFilter)> openFile;
    std::function<std::optional<QString>()> saveFile;
    std::function<void(const QUrl&)> openUrl;
};

class MainWindow : public QWidget, public View {
    Q_OBJECT
public:
    // Takes the device controller the window pumps. Building the window runs
    // start.
    explicit MainWindow(std::unique_ptr<link::DeviceController> devices, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The dialog that asks before a firmware file of an unknown module is
    // written; created after this window.
    void setConfirmDialog(ConfirmDialog* dialog) { confirmDialog_ = dialog; }
    void setDialogs(WindowDialogs dialogs);

    // The controller and the editor model belong to the worker thread: touch
    // them only while workerIdle() (tests).
    flows::Controller& controller() { return *controller_; }
    params::EditorModel& editor() { return editor_; }
    const MainWindowWidgets& widgets() const { return w_; }

    // The whole window as drawn, 746 x 612, also where a small screen has
    // the window scroll part of it out of view.
    QPixmap picture() const;

    // One turn of the device controller, queued on the worker: arrival and
    // unplug notifications reach the controller from there, in order with the
    // poll ticks. A turn already waiting is not queued twice.
    void pumpDevices();

    // Every event handed to the worker has been handled and what it showed
    // has reached the window.
    bool workerIdle() const;
    // A command (Read, Write, Open, Save, UPF, Default) is under way.
    bool commandRunning() const { return runningCommand_.has_value(); }

    // Shows a modal dialog of the window from any thread: at once on the GUI
    // thread; from a flow on the worker, on the GUI thread while the flow waits.
    void runModal(std::function<void()> dialog);

    // --- Events of the window ---
    void start();
    void shutDown();
    void showConnection(bool connected);
    void bannerPressed(Qt::MouseButton button);
    void readSettings();
    void writeSettings();
    void openSettingsFile();
    void saveSettingsFile();
    void updateFirmware();
    void restoreDefaults();
    void exitClicked();
    void pollTick();
    void makerLinkClicked();
    void supportLinkClicked();

    // --- View ---
    void logAppend(std::string_view line) override;
    void logClear() override;
    void logReplaceLast(std::string_view line) override;
    void logRepaint() override;
    void showConnectionState(bool connected) override { showConnection(connected); }
    void setInfoLabel(InfoLabel label, std::string_view text) override;
    void showParameterPage(ParameterPage page) override;
    void setDefaultEnabled(bool enabled) override;
    void startPollTimer() override;
    void stopPollTimer() override;
    std::optional<std::string> askOpenFile(OpenFilter filter) override;
    std::optional<std::string> askSaveFile() override;
    bool askFirmwareConfirm(std::string_view question) override;
    void showError(std::string_view caption, std::string_view text) override;

protected:
    // Closing is refused while a firmware update runs: cutting it off leaves
    // the servo without firmware. See closeEvent in MainWindow.cpp.
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs a handler; an exception that escapes it is shown in the error box
    // and the application goes on.
    template <typename Handler>
    void guarded(Handler&& handler) noexcept;
    void reportException(const QString& message) noexcept;
    // Hands a command's flow to the worker, unless one is under way.
    void runCommand(Command command);
    // Queues `job` on the worker unless the one queued before through `queued` has not started yet.
    void queueOnce(std::atomic<bool>& queued, std::function<void()> job);
    // The error box with an OK button, or its test replacement.
    void errorBox(const QString& caption, const QString& text);
    void connectEvents();
    void openWebPage(std::string_view address);

    std::unique_ptr<SilenceWatch> devices_;
    link::SystemClock clock_;
    params::EditorModel editor_;
    QScrollArea* scrollArea_ = nullptr;  // shows canvas_, which holds every element
    QWidget* canvas_ = nullptr;
    MainWindowWidgets w_;
    std::unique_ptr<EditorPages> editorPages_;
    std::unique_ptr<FlowWorker> worker_;
    std::unique_ptr<ViewRelay> relay_;
    std::unique_ptr<flows::Controller> controller_;
    QTimer* pollTimer_ = nullptr;     // paces the 300 ms servo poll
    QTimer* devicePump_ = nullptr;  // paces the device controller
    ConfirmDialog* confirmDialog_ = nullptr;
    WindowDialogs dialogs_;
    std::string reportedAccessProblem_;  // worker thread
    bool errorBoxOpen_ = false;
    std::optional<Command> runningCommand_;  // GUI thread
    unsigned pacedRun_ = 0;                  // GUI thread: the run of the poll timer that paces
    std::atomic<bool> tickQueued_ = false;
    std::atomic<bool> pumpQueued_ = false;
};

// The size the window is drawn at, and has wherever the screen has room.
inline constexpr QSize kWindowSize{746, 612};

}  // namespace servoprog::gui

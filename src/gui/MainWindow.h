// The main window Form1. It shows what the core controller tells it through
// View and forwards every event to that controller; it holds no logic of its
// own beyond the purely visual things (dragging, opening a web page, closing).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "MainWindowLayout.h"
#include "link/Clock.h"
#include "link/Transport.h"
#include "params/EditorModel.h"
#include "view/View.h"

class QTimer;

namespace servoprog::app {
class Controller;
}

namespace servoprog::gui {

class EditorPages;
class TForm2;

// The window's modal dialogs and the browser, replaceable so tests need no
// user. An empty member keeps the real dialog.
struct WindowDialogs {
    std::function<void(const QString& caption, const QString& text)> errorBox;
    std::function<std::optional<QString>(OpenFilter)> openFile;
    std::function<std::optional<QString>()> saveFile;
    std::function<void(const QUrl&)> openUrl;
};

class TForm1 : public QWidget, public View {
    Q_OBJECT
public:
    // Takes the device controller the window pumps. Building the window runs
    // FormCreate.
    explicit TForm1(std::unique_ptr<link::DeviceController> devices, QWidget* parent = nullptr);
    ~TForm1() override;

    // The dialog that asks before a firmware file of an unknown module is
    // written; created after this window.
    void setConfirmDialog(TForm2* dialog) { form2_ = dialog; }
    void setDialogs(WindowDialogs dialogs);

    app::Controller& controller() { return *controller_; }
    params::EditorModel& editor() { return editor_; }
    const MainWindowWidgets& widgets() const { return w_; }

    // One turn of the device controller: arrival and unplug notifications
    // reach the controller from here, on the UI thread.
    void pumpDevices();

    // --- Events of the window ---
    void FormCreate();
    void FormDestroy();
    void ShowConnectionState(bool connected);
    void img1MouseDown(Qt::MouseButton button);
    void imgReadClick();
    void img5Click();
    void imgOpenClick();
    void imgSaveClick();
    void imgUPFClick();
    void vgcrnrbtnCornerButton9Click();
    void imgExitClick();
    void tmr1Timer();
    void img7Click();
    void img8Click();

    // --- View ---
    void logAppend(std::string_view line) override;
    void logClear() override;
    void logReplaceLast(std::string_view line) override;
    void logRepaint() override;
    void showConnectionState(bool connected) override { ShowConnectionState(connected); }
    void setInfoLabel(InfoLabel label, std::string_view text) override;
    void showParameterPage(ParameterPage page) override;
    void setDefaultEnabled(bool enabled) override;
    void startPollTimer() override;
    void stopPollTimer() override;
    std::optional<std::string> askOpenFile(OpenFilter filter) override;
    std::optional<std::string> askSaveFile() override;
    bool askFirmwareConfirm(std::string_view question) override;
    void showError(std::string_view caption, std::string_view text) override;

private:
    // Runs a handler; an exception that escapes it is shown in the error box
    // and the application goes on.
    template <typename Handler>
    void guarded(Handler&& handler) noexcept;
    void reportException(const QString& message) noexcept;
    // The error box with an OK button, or its test replacement.
    void errorBox(const QString& caption, const QString& text);
    void connectEvents();
    void openWebPage(std::string_view address);

    std::unique_ptr<link::DeviceController> devices_;
    link::SystemClock clock_;
    params::EditorModel editor_;
    MainWindowWidgets w_;
    std::unique_ptr<EditorPages> editorPages_;
    std::unique_ptr<app::Controller> controller_;
    QTimer* tmr1_ = nullptr;     // the 300 ms servo poll
    QTimer* jv1Pump_ = nullptr;  // drives the device controller
    TForm2* form2_ = nullptr;
    WindowDialogs dialogs_;
    std::string reportedAccessProblem_;
    bool errorBoxOpen_ = false;
};

// The application title, also the caption of error boxes.
inline constexpr const char* kApplicationTitle = "Program Software";

}  // namespace servoprog::gui

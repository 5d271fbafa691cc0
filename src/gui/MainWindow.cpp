#include "gui/MainWindow.h"

#include <algorithm>
#include <exception>

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "gui/ClickablePicture.h"
#include "gui/ConfirmDialog.h"
#include "gui/CornerButton.h"
#include "gui/EditorPages.h"
#include "gui/FlowWorker.h"
#include "gui/FocusMark.h"
#include "gui/Fonts.h"
#include "gui/KeyboardOrder.h"
#include "gui/ScrollBarStyle.h"
#include "gui/SilenceWatch.h"
#include "gui/StatusLog.h"
#include "gui/ViewRelay.h"
#include "gui/WindowFit.h"
#include "core/flows/Controller.h"
#include "servoprog/BuildSettings.h"
#include "core/text/Printable.h"

namespace servoprog::gui {
namespace {

constexpr int kPollIntervalMs = 300;

// Why the window does not close while a firmware update runs.
constexpr const char* kUpdateRunningMessage =
    "The firmware update is still running. Wait until it has ended, then close the window.";

// Index = Command.
constexpr std::array<void (MainWindow::*)(), kCommandCount> kCommandHandlers{
    &MainWindow::readSettings, &MainWindow::writeSettings,  &MainWindow::openSettingsFile,
    &MainWindow::saveSettingsFile, &MainWindow::updateFirmware, &MainWindow::restoreDefaults,
    &MainWindow::exitClicked,
};

// The flow each command runs on the worker; Exit is the window's own. The
// controller's handlers are called as statements: what they return is not the
// window's business.
using CommandFlow = void (*)(flows::Controller&);
constexpr std::array<CommandFlow, kCommandCount> kCommandFlows{
    [](flows::Controller& c) { c.readSettings(); },
    [](flows::Controller& c) { c.writeSettings(); },
    [](flows::Controller& c) { c.openSettingsFile(); },
    [](flows::Controller& c) { c.saveSettingsFile(); },
    [](flows::Controller& c) { c.updateFirmware(); },
    [](flows::Controller& c) { c.restoreDefaults(); },
    nullptr,
};

// The core's texts and file names are in the platform's 8-bit encoding, as
// file APIs take them: UTF-8 on Linux, the ANSI code page on Windows.
QString toQString(std::string_view text) { return QString::fromLocal8Bit(text.data(), qsizetype(text.size())); }
// Status lines, labels and the firmware question carry bytes from the device
// and from firmware files (a servo's name, the adapter's product string, a
// module name): shown with control and non-UTF-8 bytes escaped, as servoctl
// shows them, so that none can break a line or hide another text.
QString shownText(std::string_view text) { return QString::fromStdString(text::printable(text)); }
// Error boxes name files in the platform's encoding: decoded as such, with
// control and formatting characters (line breaks, direction overrides) escaped.
QString shownMessage(std::string_view text) {
    const QString decoded = toQString(text);
    QString shown;
    for (const QChar c : decoded) {
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format) {
            shown += QStringLiteral("\\u") + QString::number(c.unicode(), 16).rightJustified(4, QLatin1Char('0')).toUpper();
        } else {
            shown += c;
        }
    }
    return shown;
}
std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// No frame and no stop of the Tab order of its own (Tab passes through to the
// controls, and brings each into view); its bars are the status log's.
QScrollArea* makeScrollArea(QWidget* window) {
    auto* area = new QScrollArea(window);
    area->setObjectName(QStringLiteral("windowScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(false);
    area->verticalScrollBar()->setStyleSheet(darkScrollBarRules());
    area->horizontalScrollBar()->setStyleSheet(darkScrollBarRules());
    auto* corner = new QWidget;
    corner->setStyleSheet(QStringLiteral("background: #232323;"));
    area->setCornerWidget(corner);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    return area;
}

// The locale's decimal separator when it is a single ASCII character (the
// captions are byte strings), else a point.
char localeDecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 0x80) return static_cast<char>(point.at(0).unicode());
    return '.';
}

}  // namespace

MainWindow::MainWindow(std::unique_ptr<link::DeviceController> devices, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      devices_(std::make_unique<SilenceWatch>(std::move(devices))) {
    installFontSubstitutions();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    setFixedSize(kWindowSize);

    // The window's elements lie on a canvas of the window's size, in a scroll
    // area that shows all of it, without bars, wherever the window fits; on a
    // smaller screen ScreenFit makes the window smaller and the canvas scrolls.
    scrollArea_ = makeScrollArea(this);
    canvas_ = new QWidget;
    canvas_->setFixedSize(kWindowSize);
    w_ = buildMainWindowLayout(canvas_);
    scrollArea_->setWidget(canvas_);
    new ScreenFit(this, scrollArea_);

    editor_.setDecimalSeparator(localeDecimalSeparator());
    editorPages_ = std::make_unique<EditorPages>(editor_, w_.standardPage, w_.compactPage);
    // The information box and the support hot spot lie above the controls.
    w_.standardIdentity->raise();
    w_.supportLink->raise();
    showConnection(false);

    const QList<QWidget*> keyboardStops = keyboardOrder(w_, *editorPages_);
    applyKeyboardOrder(keyboardStops);
    auto* focusMark = new FocusMark(this);
    for (QWidget* stop : keyboardStops) focusMark->track(stop);

    pollTimer_ = new QTimer(this);
    pollTimer_->setObjectName(QStringLiteral("tmr1"));
    pollTimer_->setInterval(kPollIntervalMs);
    devicePump_ = new QTimer(this);
    devicePump_->setObjectName(QStringLiteral("jv1"));
    devicePump_->setInterval(int(std::max(1u, devices_->pumpIntervalMs())));

    worker_ = std::make_unique<FlowWorker>(this);
    relay_ = std::make_unique<ViewRelay>(*this, *worker_, [this](unsigned run) {
        pacedRun_ = run;
        if (run != 0) {
            startPollTimer();
        } else {
            stopPollTimer();
        }
    });
    controller_ = std::make_unique<flows::Controller>(*relay_, *devices_, clock_, editor_);
    editorPages_->setModelThread([this](std::function<void()> change) {
        worker_->post([this, change = std::move(change)] { guarded(change); });
    });
    devices_->setOnSilence([this] { relay_->logAppend(kSilentAdapterMessage); });
    connectEvents();
    // On the GUI thread: nothing runs on the worker before the first pump.
    start();
    devicePump_->start();
}

MainWindow::~MainWindow() {
    pollTimer_->stop();
    devicePump_->stop();
    // The job under way runs to its end; each exchange it still makes is
    // bounded by the transport's timeout, and the first failure ends a command.
    worker_->stop();
    shutDown();  // the worker has ended: the controller is the GUI thread's now
    controller_.reset();
    relay_.reset();
    editorPages_.reset();
    worker_.reset();
}

bool MainWindow::workerIdle() const { return worker_->idle(); }

QPixmap MainWindow::picture() const { return canvas_->grab(); }

void MainWindow::runModal(std::function<void()> dialog) {
    worker_->ask<bool>([dialog = std::move(dialog)] {
        dialog();
        return true;
    });
}

void MainWindow::setDialogs(WindowDialogs dialogs) { dialogs_ = std::move(dialogs); }

void MainWindow::connectEvents() {
    for (std::size_t i = 0; i < kCommandHandlers.size(); ++i) {
        connect(w_.commands[i], &QAbstractButton::clicked, this, kCommandHandlers[i]);
    }
    connect(w_.topBanner, &ClickablePicture::pressed, this, &MainWindow::bannerPressed);
    connect(w_.bottomBanner, &ClickablePicture::pressed, this, &MainWindow::bannerPressed);
    connect(w_.makerLink, &ClickablePicture::clicked, this, &MainWindow::makerLinkClicked);
    connect(w_.supportLink, &ClickablePicture::clicked, this, &MainWindow::supportLinkClicked);
    connect(pollTimer_, &QTimer::timeout, this, &MainWindow::pollTick);
    connect(devicePump_, &QTimer::timeout, this, &MainWindow::pumpDevices);
}

template <typename Handler>
void MainWindow::guarded(Handler&& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& e) {
        reportException(QString::fromUtf8(e.what()));
    } catch (...) {
        // Not a standard exception: shown with an empty message.
        reportException(QString());
    }
}

void MainWindow::reportException(const QString& message) noexcept {
    if (worker_ != nullptr && worker_->onWorker()) {
        worker_->toGui([this, message] { reportException(message); });
        return;
    }
    // The timers keep running while the box is open. A fault that repeats on
    // every tick (a device pump that keeps failing) would otherwise stack one
    // box on another; while one is open, later ones go to the debug output.
    if (errorBoxOpen_) {
        qWarning("%s: %s", kApplicationTitle, qPrintable(message));
        return;
    }
    errorBoxOpen_ = true;
    try {
        errorBox(QString::fromLatin1(kApplicationTitle), message);
    } catch (...) {
        // Nothing more can be shown; the application goes on.
    }
    errorBoxOpen_ = false;
}

// --- Window life ---

void MainWindow::start() {
    // The colours, the hidden tabs and the fonts are the look the layout and
    // the editor pages were built with.
    move(200, 200);
    // The editor's start-up refresh, the indicator, the cleared log and the
    // empty information labels.
    controller_->start();
}

void MainWindow::shutDown() {
    guarded([&] { controller_->shutDown(); });
}

void MainWindow::showConnection(bool connected) {
    QLabel* shown = connected ? w_.connectedIndicator : w_.disconnectedIndicator;
    QLabel* hidden = connected ? w_.disconnectedIndicator : w_.connectedIndicator;
    hidden->hide();
    shown->move(kIndicatorLeft, shown->y());
    shown->show();
}

void MainWindow::queueOnce(std::atomic<bool>& queued, std::function<void()> job) {
    // A timer on a busy thread fires once when the thread is free again; so
    // do these: one queued turn stands for all the ticks that came meanwhile.
    if (queued.exchange(true)) return;
    worker_->post([&queued, job = std::move(job)] {
        queued = false;
        job();
    });
}

void MainWindow::pumpDevices() {
    queueOnce(pumpQueued_, [this] {
        guarded([&] { devices_->pump(); });
        // Reported once per problem, not on every pump.
        std::string problem;
        guarded([&] { problem = devices_->accessProblem(); });
        if (problem != reportedAccessProblem_) {
            reportedAccessProblem_ = problem;
            if (!problem.empty()) relay_->logAppend(problem);
        }
    });
}

void MainWindow::pollTick() {
    queueOnce(tickQueued_, [this, run = pacedRun_] {
        if (relay_->tickIsCurrent(run)) guarded([&] { controller_->pollTick(); });
    });
}

void MainWindow::runCommand(Command command) {
    if (runningCommand_) return;
    const CommandFlow flow = kCommandFlows[static_cast<std::size_t>(command)];
    runningCommand_ = command;
    worker_->post([this, flow] { guarded([&] { flow(*controller_); }); }, [this] { runningCommand_.reset(); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A firmware update cut off half way leaves the servo without working
    // firmware, so the window stays until the update has ended; the log shows
    // its progress. Any other command is short (the first failed exchange ends
    // it): the window closes at once and the command runs to its end on the
    // worker before the adapter is released (see the destructor).
    if (runningCommand_ == Command::UPF) {
        event->ignore();
        // Not in the status log: the update rewrites its last line with each
        // progress figure.
        errorBox(QString::fromLatin1(kApplicationTitle), QString::fromLatin1(kUpdateRunningMessage));
        return;
    }
    QWidget::closeEvent(event);
}

void MainWindow::bannerPressed(Qt::MouseButton) {
    // Any button moves the window while it is held. Platforms without window
    // moving (offscreen) refuse; there is nothing to report then.
    if (QWindow* handle = windowHandle()) handle->startSystemMove();
}

void MainWindow::readSettings() { runCommand(Command::Read); }
void MainWindow::writeSettings() { runCommand(Command::Write); }
void MainWindow::openSettingsFile() { runCommand(Command::Open); }
void MainWindow::saveSettingsFile() { runCommand(Command::Save); }
void MainWindow::updateFirmware() { runCommand(Command::UPF); }
void MainWindow::restoreDefaults() { runCommand(Command::Default); }
void MainWindow::exitClicked() { close(); }

void MainWindow::makerLinkClicked() { openWebPage(build::kMakerUrl); }
void MainWindow::supportLinkClicked() { openWebPage(build::kSupportUrl); }

void MainWindow::openWebPage(std::string_view address) {
    // The result is not examined: without a browser nothing happens.
    guarded([&] {
        const QUrl url(toQString(address));
        if (dialogs_.openUrl) {
            dialogs_.openUrl(url);
        } else {
            QDesktopServices::openUrl(url);
        }
    });
}

// --- View ---

void MainWindow::logAppend(std::string_view line) { w_.statusLog->appendLine(shownText(line)); }
void MainWindow::logClear() { w_.statusLog->clear(); }
void MainWindow::logReplaceLast(std::string_view line) { w_.statusLog->replaceLastLine(shownText(line)); }
void MainWindow::logRepaint() { w_.statusLog->requestRepaint(); }

void MainWindow::setInfoLabel(InfoLabel label, std::string_view text) {
    QLabel* l = w_.infoLabels[static_cast<std::size_t>(label)];
    l->setText(shownText(text));
    l->adjustSize();
}

void MainWindow::showParameterPage(ParameterPage page) {
    w_.settingsPages->setCurrentWidget(page == ParameterPage::Compact ? w_.compactPage : w_.standardPage);
}

void MainWindow::setDefaultEnabled(bool enabled) {
    w_.commands[static_cast<std::size_t>(Command::Default)]->setEnabled(enabled);
}

void MainWindow::startPollTimer() { pollTimer_->start(); }
void MainWindow::stopPollTimer() { pollTimer_->stop(); }

std::optional<std::string> MainWindow::askOpenFile(OpenFilter filter) {
    if (dialogs_.openFile) {
        auto chosen = dialogs_.openFile(filter);
        if (!chosen) return std::nullopt;
        return nativePath(*chosen);
    }
    // Open takes a parameter file or a settings document (servoctl read
    // --json); the first filter shows both, the others one kind each.
    const QString settings = QStringLiteral("Servo settings (*.svo *.json)");
    const QString config = QStringLiteral("Servo config file(*.svo) (*.svo)");
    const QString document = QStringLiteral("Settings document (*.json)");
    const QString firmware = QStringLiteral("Servo firewire file(*.sfw) (*.sfw)");
    QString selected = filter == OpenFilter::ServoFirmware ? firmware : settings;
    const QString filters = QStringList{settings, config, document, firmware}.join(QStringLiteral(";;"));
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(), filters, &selected);
    if (path.isEmpty()) return std::nullopt;
    return nativePath(path);
}

std::optional<std::string> MainWindow::askSaveFile() {
    if (dialogs_.saveFile) {
        auto chosen = dialogs_.saveFile();
        if (!chosen) return std::nullopt;
        return nativePath(*chosen);
    }
    // The name is taken as typed: no overwrite question, no added extension.
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save As"), QString(),
                                     QStringLiteral("Servo config file(*.svo)"), nullptr,
                                     QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) return std::nullopt;
    return nativePath(path);
}

bool MainWindow::askFirmwareConfirm(std::string_view question) {
    if (confirmDialog_ == nullptr) return false;
    confirmDialog_->setQuestion(shownText(question));
    // 170 pixels right of and 200 below the main window's outer corner.
    const QPoint corner = frameGeometry().topLeft();
    confirmDialog_->move(corner + QPoint(170, 200));
    confirmDialog_->exec();
    return confirmDialog_->confirmed != 0;
}

void MainWindow::showError(std::string_view caption, std::string_view text) {
    errorBox(shownMessage(caption), shownMessage(text));
}

void MainWindow::errorBox(const QString& caption, const QString& text) {
    if (dialogs_.errorBox) {
        dialogs_.errorBox(caption, text);
    } else {
        QMessageBox::critical(this, caption, text, QMessageBox::Ok);
    }
}

}  // namespace servoprog::gui

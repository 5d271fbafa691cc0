// Helpers of the window tests: a device controller that sees no adapter (or
// fails on demand), finding an element by its name, a window whose dialogs
// and browser are recorded, waiting for the window's worker thread, and the
// window shown and active on a simulated adapter.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QString>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include "gui/MainWindow.h"
#include "gui/StatusLog.h"
#include "core/link/Transport.h"
#include "devices/DeviceFactory.h"

namespace servoprog::gui::testing {

// Pumped on the window's worker thread: change `problem` only while the
// worker is idle.
class QuietDevices : public link::DeviceController {
public:
    void pump() override {
        ++pumps;
        if (throwStd) throw std::runtime_error("pump failed");
        if (throwOther) throw 42;
    }
    link::HidDevice* checkOutById(std::uint16_t, std::uint16_t) override { return nullptr; }
    void release(link::HidDevice*) override {}
    std::string accessProblem() const override { return problem; }

    std::atomic<int> pumps = 0;
    std::atomic<bool> throwStd = false;
    std::atomic<bool> throwOther = false;
    std::string problem;
};

// Waits until the window's worker has handled every event handed to it and
// what it showed has reached the widgets. False if that took over `ms`.
inline bool waitForWorker(const MainWindow& window, int ms = 5000) {
    return QTest::qWaitFor([&] { return window.workerIdle(); }, ms);
}

struct Recorded {
    struct Box {
        QString caption, text;
    };
    std::vector<Box> boxes;
    std::vector<QUrl> urls;
};

// The element of `root` with that object name; a missing one ends the test
// program, since every later check would be meaningless.
template <typename W>
W* findElement(const QWidget& root, const char* name) {
    auto* w = root.findChild<W*>(QString::fromLatin1(name));
    if (w == nullptr) qFatal("no element %s", name);
    return w;
}

// Routes the window's error boxes and web pages into `rec`.
inline void recordDialogs(MainWindow& window, Recorded& rec) {
    WindowDialogs dialogs;
    dialogs.errorBox = [&rec](const QString& caption, const QString& text) { rec.boxes.push_back({caption, text}); };
    dialogs.openUrl = [&rec](const QUrl& url) { rec.urls.push_back(url); };
    dialogs.openFile = [](OpenFilter) { return std::optional<QString>(); };
    dialogs.saveFile = [] { return std::optional<QString>(); };
    window.setDialogs(std::move(dialogs));
}

// The window on the simulated adapter `uri`, shown and active (so that keys
// and shortcuts reach it), once the servo has been announced and shown; its
// dialogs are recorded in `rec`. On failure nullptr, and `failure` says why.
inline std::unique_ptr<MainWindow> shownOnSimulator(const std::string& uri, Recorded& rec, QString& failure) {
    std::unique_ptr<MainWindow> window;
    try {
        window = std::make_unique<MainWindow>(devices::makeDeviceController(uri, {}));
    } catch (const std::exception& e) {
        failure = QStringLiteral("no window on %1: %2").arg(QString::fromStdString(uri), QString::fromUtf8(e.what()));
        return nullptr;
    }
    recordDialogs(*window, rec);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) {
        failure = QStringLiteral("the window did not become active");
        return nullptr;
    }
    const auto lines = [&] { return window->widgets().statusLog->lines(); };
    if (!QTest::qWaitFor([&] { return lines().contains(QStringLiteral("Servo plug-in!")); }, 5000) ||
        !waitForWorker(*window)) {
        failure = QStringLiteral("the servo was not announced within 5 s");
        return nullptr;
    }
    return window;
}

}  // namespace servoprog::gui::testing

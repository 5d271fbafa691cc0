/*
 * Each View call is wrapped with copies of its arguments and run by show. show runs it at once
 * when not on the worker and otherwise queues it to the GUI thread through the worker. Questions
 * go through worker_.ask, which blocks the flow until the GUI thread answers. Timer starts and
 * stops become numbered runs handed to pace_.
 */
#include "gui/ViewRelay.h"

#include <string>

#include "gui/FlowWorker.h"

namespace servoprog::gui {

void ViewRelay::show(std::function<void(View&)> call) {
    if (!worker_.onWorker()) {
        call(window_);
        return;
    }
    // The window is taken by reference, so it must outlive each queued call.
    worker_.toGui([&window = window_, call = std::move(call)] { call(window); });
}

// Texts are copied: the caller's may be gone by the time the window shows them.
void ViewRelay::logAppend(std::string_view line) {
    show([line = std::string(line)](View& v) { v.logAppend(line); });
}
void ViewRelay::logClear() {
    show([](View& v) { v.logClear(); });
}
void ViewRelay::logReplaceLast(std::string_view line) {
    show([line = std::string(line)](View& v) { v.logReplaceLast(line); });
}
void ViewRelay::logRepaint() {
    show([](View& v) { v.logRepaint(); });
}
void ViewRelay::showConnectionState(bool connected) {
    show([connected](View& v) { v.showConnectionState(connected); });
}
void ViewRelay::setInfoLabel(InfoLabel label, std::string_view text) {
    show([label, text = std::string(text)](View& v) { v.setInfoLabel(label, text); });
}
void ViewRelay::showParameterPage(ParameterPage page) {
    show([page](View& v) { v.showParameterPage(page); });
}
void ViewRelay::setDefaultEnabled(bool enabled) {
    show([enabled](View& v) { v.setDefaultEnabled(enabled); });
}
void ViewRelay::pace(unsigned run) {
    if (!worker_.onWorker()) {
        pace_(run);
        return;
    }
    worker_.toGui([pace = pace_, run] { pace(run); });
}
void ViewRelay::startPollTimer() {
    // Each start gets a new number. A start gives run 1, a stop gives 0 and a restart gives run 2,
    // so a tick still queued for run 1 fails tickIsCurrent.
    currentRun_ = ++runs_;
    pace(currentRun_);
}
void ViewRelay::stopPollTimer() {
    // currentRun_ is cleared before pacing, so ticks already queued are rejected from this moment,
    // not only once the GUI thread stops its timer.
    currentRun_ = 0;
    pace(0);
}
void ViewRelay::showError(std::string_view caption, std::string_view text) {
    // The box is modal to the window; the flow has nothing to wait for.
    show([caption = std::string(caption), text = std::string(text)](View& v) { v.showError(caption, text); });
}

// A question cut short by the window's end counts as cancelled: No, no file.
std::optional<std::string> ViewRelay::askOpenFile(OpenFilter filter) {
    // The outer optional is the worker's and is empty when no answer came; the inner one is the
    // dialog's.
    auto answer = worker_.ask<std::optional<std::string>>([&window = window_, filter] { return window.askOpenFile(filter); });
    return answer ? *answer : std::nullopt;
}
std::optional<std::string> ViewRelay::askSaveFile() {
    auto answer = worker_.ask<std::optional<std::string>>([&window = window_] { return window.askSaveFile(); });
    return answer ? *answer : std::nullopt;
}
bool ViewRelay::askFirmwareConfirm(std::string_view question) {
    return worker_
        .ask<bool>([&window = window_, question = std::string(question)] { return window.askFirmwareConfirm(question); })
        .value_or(false);
}

}  // namespace servoprog::gui

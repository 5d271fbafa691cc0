// The core's View as the flows see it on the worker thread. Each call reaches
// the window on the GUI thread in the order it was made; the questions (the
// file dialogs and the firmware confirmation) are put to the user on the GUI
// thread while the flow waits for the answer. Called on the GUI thread (the
// window's start-up), it calls the window at once.
#pragma once

#include <atomic>
#include <functional>

#include "core/view/View.h"

namespace servoprog::gui {

class FlowWorker;

class ViewRelay final : public View {
public:
    // The core's poll timer is kept here, on the worker; the window only paces
    // its ticks. Each start of the timer is a new run: `pace(run)` starts the
    // window's timer for that run, `pace(0)` stops it, on the GUI thread.
    ViewRelay(View& window, FlowWorker& worker, std::function<void(unsigned run)> pace)
        : window_(window), worker_(worker), pace_(std::move(pace)) {}

    // Whether a tick paced for `run` belongs to the poll timer as the core
    // last set it. A tick queued before the core stopped the timer (the
    // firmware update, an unplug) must not run, nor one queued before a
    // restart, which would come sooner than the timer's interval.
    bool tickIsCurrent(unsigned run) const { return run != 0 && run == currentRun_; }

    void logAppend(std::string_view line) override;
    void logClear() override;
    void logReplaceLast(std::string_view line) override;
    void logRepaint() override;
    void showConnectionState(bool connected) override;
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
    void show(std::function<void(View&)> call);

    void pace(unsigned run);

    View& window_;
    FlowWorker& worker_;
    std::function<void(unsigned run)> pace_;
    unsigned runs_ = 0;                     // starts so far
    std::atomic<unsigned> currentRun_ = 0;  // 0 while stopped
};

}  // namespace servoprog::gui

// The core's View as the flows see it on the worker thread. Each call reaches
// the window on the GUI thread in the order it was made; the questions (the
// file dialogs and the firmware confirmation) are put to the user on the GUI
// thread while the flow waits for the answer. Called on the GUI thread (the
// window's start-up), it calls the window at once.
#pragma once

#include <atomic>
#include <functional>

#include "view/View.h"

namespace servoprog::gui {

class FlowWorker;

class ViewRelay final : public View {
public:
    ViewRelay(View& window, FlowWorker& worker) : window_(window), worker_(worker) {}

    // The poll timer as the core last set it. The window's timer only paces
    // the ticks; a tick it queued before the core stopped the timer (the
    // firmware update, an unplug) must not run.
    bool pollTimerOn() const { return pollTimerOn_; }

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

    View& window_;
    FlowWorker& worker_;
    std::atomic<bool> pollTimerOn_ = false;
};

}  // namespace servoprog::gui

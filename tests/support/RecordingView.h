// A View that remembers what the flows did to the window, for headless tests.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/view/View.h"

namespace servoprog::testing {

class RecordingView : public View {
public:
    // Gives the standard and compact variant of each label the same prefix, so label() returns
    // text before any setInfoLabel call.
    RecordingView() {
        labels[InfoLabel::StdName] = labels[InfoLabel::CompactName] = "Servo Name: ";
        labels[InfoLabel::StdManuf] = labels[InfoLabel::CompactManuf] = "Manufacture: ";
        labels[InfoLabel::StdFirm] = labels[InfoLabel::CompactFirm] = "Firmware: ";
    }

    void logAppend(std::string_view line) override { log.emplace_back(line); }
    void logClear() override { log.clear(); }
    // Removes the last line only if one exists, so on an empty log this acts like logAppend;
    // replaceCount still rises.
    void logReplaceLast(std::string_view line) override {
        if (!log.empty()) log.pop_back();
        log.emplace_back(line);
        ++replaceCount;
    }
    void logRepaint() override { ++repaints; }

    void showConnectionState(bool c) override { connected = c; }
    void setInfoLabel(InfoLabel l, std::string_view text) override { labels[l] = std::string(text); }
    void showParameterPage(ParameterPage p) override {
        page = p;
        ++pageSwitches;
    }
    void setDefaultEnabled(bool e) override { defaultEnabled = e; }
    void startPollTimer() override { timerOn = true; }
    void stopPollTimer() override { timerOn = false; }

    // The filter is stored before onDialog runs, so a hook already sees it in openFilters, as
    // FirmwareRig::whenFileChosen needs. An empty queue and a queued nullopt both return nullopt,
    // read as cancel.
    std::optional<std::string> askOpenFile(OpenFilter f) override {
        openFilters.push_back(f);
        if (onDialog) onDialog();
        if (openAnswers.empty()) return std::nullopt;
        auto a = openAnswers.front();
        openAnswers.pop_front();
        return a;
    }
    std::optional<std::string> askSaveFile() override {
        ++saveDialogs;
        if (onDialog) onDialog();
        if (saveAnswers.empty()) return std::nullopt;
        auto a = saveAnswers.front();
        saveAnswers.pop_front();
        return a;
    }
    // The question is stored before onDialog runs, so a non-empty questions list tells a hook it
    // is inside the confirmation. Every call returns the same confirmAnswer.
    bool askFirmwareConfirm(std::string_view question) override {
        questions.emplace_back(question);
        if (onDialog) onDialog();
        return confirmAnswer;
    }
    void showError(std::string_view caption, std::string_view text) override {
        errors.push_back({std::string(caption), std::string(text)});
    }

    // Uses operator[], so a label never set inserts and returns an empty string.
    const std::string& label(InfoLabel l) { return labels[l]; }

    // What the window shows.
    std::vector<std::string> log;
    // Counts calls to logReplaceLast, including those made on an empty log.
    int replaceCount = 0;
    int repaints = 0;
    bool connected = false;
    std::map<InfoLabel, std::string> labels;
    ParameterPage page = ParameterPage::Standard;
    int pageSwitches = 0;
    bool defaultEnabled = true;
    bool timerOn = false;

    // Dialog scripting: answers in order; nullopt = cancel.
    std::deque<std::optional<std::string>> openAnswers;
    // Consumed front first, like openAnswers; running out means cancel.
    std::deque<std::optional<std::string>> saveAnswers;
    std::vector<OpenFilter> openFilters;
    int saveDialogs = 0;
    // False by default, so every confirmation is declined unless a test sets it.
    bool confirmAnswer = false;
    std::vector<std::string> questions;
    // Runs while a modal dialog is open (e.g. to unplug the adapter).
    std::function<void()> onDialog;

    struct Error {
        std::string caption, text;
    };
    // Each showError call in order, caption and text as passed.
    std::vector<Error> errors;
};

}  // namespace servoprog::testing

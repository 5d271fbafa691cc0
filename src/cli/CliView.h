// The window as servoctl shows it: status-log lines go to stderr exactly as
// the window would log them; dialogs are answered by the command's arguments.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/SharedLines.h"
#include "core/view/View.h"

namespace servoprog::cli {

class CliView : public View {
public:
    explicit CliView(std::FILE* log = stderr);
    // Lines go to `lines` instead, whole, one call each: a progress figure is
    // a line of its own, as when stderr is no terminal.
    explicit CliView(LineSink lines);

    // Quiet: status lines and notes are kept but not printed; errors still
    // are, and a failing command shows the status line that says why.
    void setQuiet(bool quiet) { quiet_ = quiet; }
    // A line of servoctl's own ("Verify: OK", "Waiting for servo 2..."), quiet-aware.
    void note(std::string_view line);
    // The command failed: in quiet mode, print the last status line after all.
    void revealLastLine();

    void logAppend(std::string_view line) override;
    void logClear() override {}
    void logReplaceLast(std::string_view line) override;
    void logRepaint() override;
    void progressComplete() override;
    void showConnectionState(bool connected) override { connected_ = connected; }
    void setInfoLabel(InfoLabel label, std::string_view text) override { labels_[label] = std::string(text); }
    void showParameterPage(ParameterPage page) override { page_ = page; }
    void setDefaultEnabled(bool enabled) override { defaultEnabled_ = enabled; }
    void startPollTimer() override { timerOn_ = true; }
    void stopPollTimer() override { timerOn_ = false; }
    std::optional<std::string> askOpenFile(OpenFilter filter) override;
    std::optional<std::string> askSaveFile() override;
    bool askFirmwareConfirm(std::string_view question) override;
    void showError(std::string_view caption, std::string_view text) override;

    // Answers for the dialogs the next command will open.
    void answerOpen(std::string path) { openAnswer_ = std::move(path); }
    void answerSave(std::string path) { saveAnswer_ = std::move(path); }
    enum class Confirm { Ask, Yes, No };
    void answerConfirm(Confirm how) { confirm_ = how; }
    // Runs once the confirmation is answered, before the flow acts on the
    // answer: the session delivers what happened on the bus meanwhile (an
    // unplug while the question waited).
    void setAfterAnswer(std::function<void()> hook) { afterAnswer_ = std::move(hook); }

    // What the window would show.
    const std::vector<std::string>& lines() const { return lines_; }
    std::size_t lineCount() const { return lines_.size(); }
    std::string label(InfoLabel label) const;
    bool connected() const { return connected_; }
    bool defaultEnabled() const { return defaultEnabled_; }
    bool pollTimerOn() const { return timerOn_; }
    ParameterPage page() const { return page_; }
    const std::vector<std::string>& errors() const { return errors_; }

private:
    void finishProgress();
    void writeLine(std::string_view line);
    bool answerConfirmation(std::string_view question);

    std::FILE* out_;
    bool terminal_;
    LineSink sink_;
    bool progressOpen_ = false;
    bool quiet_ = false;
    std::vector<std::string> lines_;
    std::map<InfoLabel, std::string> labels_;
    bool connected_ = false;
    bool defaultEnabled_ = true;
    bool timerOn_ = false;
    ParameterPage page_ = ParameterPage::Standard;
    std::optional<std::string> openAnswer_;
    std::optional<std::string> saveAnswer_;
    Confirm confirm_ = Confirm::Ask;
    std::function<void()> afterAnswer_;
    std::vector<std::string> errors_;
};

}  // namespace servoprog::cli

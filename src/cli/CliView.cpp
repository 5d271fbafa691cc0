/*
 * Implements the command line's version of the window's view. Status-log calls are recorded in
 * lines_ and echoed through sink_. When the log stream is a terminal, progress figures are redrawn
 * in place as a bar. Dialogs are answered from values the command stored beforehand. progressOpen_
 * marks a bar line left without its newline, and each other output path calls finishProgress first
 * so its text never lands on the bar; quiet mode stops the echo but still records lines.
 */
#include "cli/CliView.h"

#include "cli/Output.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "cli/Terminal.h"
#include "core/text/Printable.h"

namespace servoprog::cli {
namespace {

// The figure of a progress line such as "42%", or -1 for any other line.
int progressFigure(std::string_view line) {
    // Only two to four characters ending in '%' qualify. For example, "42%" gives 42, while "150%"
    // passes the digit loop and fails the final range check with -1.
    if (line.size() < 2 || line.size() > 4 || line.back() != '%') return -1;
    int value = 0;
    for (char c : line.substr(0, line.size() - 1)) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value <= 100 ? value : -1;
}

// On a terminal a progress figure is drawn as a bar: [#########.........]  42%
std::string progressBar(int figure) {
    constexpr int kWidth = 40;
    // Integer division rounds down: 42% of 40 columns is 1680/100 = 16 '#' followed by 24 '.'.
    const int filled = figure * kWidth / 100;
    char tail[8];
    // %3d pads the figure to three columns, so the bar keeps one width from 0% to 100%.
    std::snprintf(tail, sizeof tail, "] %3d%%", figure);
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(kWidth - filled), '.') + tail;
}

}  // namespace

// Bars are drawn only when the log stream is a terminal; otherwise every progress figure goes
// through the sink as a plain line.
CliView::CliView(std::FILE* log) : out_(log), terminal_(isTerminal(log)), sink_(streamLines(log)) {}

// With no stream, out_ is null and terminal_ false, so the paths that write to out_ directly (bar,
// open progress line, terminal prompt) are never taken.
CliView::CliView(LineSink lines) : out_(nullptr), terminal_(false), sink_(std::move(lines)) {}

// Every echoed line is made printable first, so device or file bytes never reach the stream as
// they are.
void CliView::writeLine(std::string_view line) { sink_(text::printable(line)); }

void CliView::finishProgress() {
    if (progressOpen_) {
        // Ends the open bar line, so the next text starts on a line of its own.
        std::fputc('\n', out_);
        progressOpen_ = false;
    }
}

void CliView::note(std::string_view line) {
    if (quiet_) return;
    finishProgress();
    writeLine(line);
}

void CliView::revealLastLine() {
    // Only quiet mode held the line back; when not quiet it has already been printed.
    if (!quiet_ || lines_.empty()) return;
    writeLine(lines_.back());
}

void CliView::logAppend(std::string_view line) {
    // The line is recorded and kept as the possible failure reason even when quiet, so
    // revealLastLine and the JSON report can still use it.
    lines_.emplace_back(line);
    rememberProblem(lines_.back());
    if (quiet_) return;
    finishProgress();
    writeLine(line);
}

void CliView::logReplaceLast(std::string_view line) {
    // The window overwrites its last line with each progress figure. On a
    // terminal the line is redrawn in place; elsewhere each new figure is a
    // line of its own.
    const bool changed = lines_.empty() || lines_.back() != line;
    // Replaces the last line, or adds the first one when the log is empty; an unchanged figure is
    // stored but not reprinted.
    if (!lines_.empty()) lines_.pop_back();
    lines_.emplace_back(line);
    if (!changed || quiet_) return;
    if (terminal_) {
        const int figure = progressFigure(line);
        const std::string shown = figure >= 0 ? progressBar(figure) : std::string(line);
        // A carriage return plus the erase-line escape overwrite the previous bar. No newline is
        // written, which is why progressOpen_ is set.
        std::fprintf(out_, "\r\033[K%s", shown.c_str());
        progressOpen_ = true;
        std::fflush(out_);
    } else {
        writeLine(line);
    }
}

void CliView::logRepaint() {
    if (out_ != nullptr) std::fflush(out_);
}

void CliView::progressComplete() {
    // Redraws only a bar that is still open, showing it full at 100%.
    if (!progressOpen_ || quiet_) return;
    std::fprintf(out_, "\r\033[K%s", progressBar(100).c_str());
    std::fflush(out_);
}

std::optional<std::string> CliView::askOpenFile(OpenFilter) {
    // Each answer serves one dialog. The reset is needed because a moved-from optional still holds
    // a value, and a later dialog must get nullopt unless answerOpen is called again.
    auto answer = std::move(openAnswer_);
    openAnswer_.reset();
    return answer;
}

std::optional<std::string> CliView::askSaveFile() {
    auto answer = std::move(saveAnswer_);
    saveAnswer_.reset();
    return answer;
}

bool CliView::askFirmwareConfirm(std::string_view question) {
    const bool yes = answerConfirmation(question);
    // The hook runs whatever the answer was, before the caller acts on it.
    if (afterAnswer_) afterAnswer_();
    return yes;
}

bool CliView::answerConfirmation(std::string_view question) {
    finishProgress();
    // A preset answer from the command line wins; only Ask looks at the terminals.
    if (confirm_ == Confirm::Yes) return true;
    if (confirm_ == Confirm::No) return false;
    // Asking needs both stdin and the log stream to be terminals; otherwise the question is logged
    // and the answer is No.
    if (!isTerminal(stdin) || !terminal_) {
        writeLine(question);
        writeLine("No answer possible without a terminal: taking No (use --yes to update).");
        return false;
    }
    std::fprintf(out_, "%s\nUpdate? [y/N] ", text::printable(question).c_str());
    std::fflush(out_);
    std::string answer;
    if (!std::getline(std::cin, answer)) return false;
    // Only an answer starting with y or Y counts as yes; an empty line or end of input is No.
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

void CliView::showError(std::string_view, std::string_view message) {
    // The error text becomes the JSON report's reason, replacing any status line remembered
    // earlier.
    rememberProblem(std::string(message));
    finishProgress();
    errors_.emplace_back(message);
    writeLine("Error: " + std::string(message));
}

std::string CliView::label(InfoLabel label) const {
    auto it = labels_.find(label);
    // A label never set reads as an empty string.
    return it == labels_.end() ? std::string() : it->second;
}

}  // namespace servoprog::cli

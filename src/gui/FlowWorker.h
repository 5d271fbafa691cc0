// The thread on which the core's controller and its flows run.
//
// Every exchange with the adapter is synchronous and may wait up to the
// transport's timeout; a firmware update holds its caller for the whole
// transfer. Run on the GUI thread, that froze the window. The window therefore
// hands its events (device notifications, poll ticks, command clicks, editor
// changes) to this worker as jobs, which run one at a time in the order they
// were handed over, each to its end, as they did when everything shared one
// thread. What a job shows goes back to the GUI thread in the order it was
// shown; a question a flow asks is put on the GUI thread while the flow waits.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <QThread>

class QObject;

namespace servoprog::gui {

class FlowWorker {
public:
    // `gui` is an object of the GUI thread; what the worker hands back runs
    // in its context, so it is dropped if that object goes first.
    explicit FlowWorker(QObject* gui);
    ~FlowWorker();  // stop()
    FlowWorker(const FlowWorker&) = delete;
    FlowWorker& operator=(const FlowWorker&) = delete;

    // GUI thread: queue `job` on the worker; `done` then runs on the GUI
    // thread, after everything the job handed back. A job must not throw.
    void post(std::function<void()> job, std::function<void()> done = {});

    // Any thread: run `call` on the GUI thread after everything handed there
    // before it.
    void toGui(std::function<void()> call);

    // Runs `question` on the GUI thread and returns its answer. On the worker
    // it waits for the answer, and meanwhile runs the jobs handed to it (device
    // notifications, poll ticks), as a modal dialog lets events through. Empty
    // when stop() cut the wait short. On the GUI thread it simply asks.
    template <typename T>
    std::optional<T> ask(std::function<T()> question) {
        auto answer = std::make_shared<std::optional<T>>();
        runOnGuiAndWait([answer, question = std::move(question)] { *answer = question(); });
        return std::move(*answer);
    }

    bool onWorker() const { return QThread::currentThread() == &thread_; }

    // GUI thread: every job handed over has run, and what it handed back has
    // been delivered.
    bool idle() const { return outstanding_ == 0; }

    // Ends the worker: the job under way runs to its end (a question it asks
    // from now on gets no answer), queued jobs are dropped. Blocks until the
    // thread has ended, which the transport's timeout bounds for each exchange
    // still to come in that job.
    void stop();

private:
    // An exception thrown by `call` on the GUI thread is thrown again here.
    void runOnGuiAndWait(std::function<void()> call);

    QObject* gui_;
    QThread thread_;
    QObject* context_;      // lives on the worker thread; jobs run in its context
    int outstanding_ = 0;   // GUI thread: jobs posted whose `done` has not yet run
    std::atomic<bool> stopping_ = false;
};

}  // namespace servoprog::gui

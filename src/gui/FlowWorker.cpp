#include "gui/FlowWorker.h"

#include <exception>

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

namespace servoprog::gui {

FlowWorker::FlowWorker(QObject* gui) : gui_(gui), context_(new QObject) {
    thread_.setObjectName(QStringLiteral("servoprog flows"));
    context_->moveToThread(&thread_);
    thread_.start();
}

FlowWorker::~FlowWorker() {
    stop();
    delete context_;  // the thread has ended; nothing can reach it any more
}

void FlowWorker::post(std::function<void()> job, std::function<void()> done) {
    ++outstanding_;
    QMetaObject::invokeMethod(
        context_,
        [this, job = std::move(job), done = std::move(done)] {
            job();
            toGui([this, done] {
                --outstanding_;
                if (done) done();
            });
        },
        Qt::QueuedConnection);
}

void FlowWorker::toGui(std::function<void()> call) {
    QMetaObject::invokeMethod(gui_, std::move(call), Qt::QueuedConnection);
}

void FlowWorker::runOnGuiAndWait(std::function<void()> call) {
    if (!onWorker()) {
        call();
        return;
    }
    // Shared with the GUI thread's half, which may outlive this call when
    // stop() cuts the wait short. `loop` is touched on the worker only.
    struct Wait {
        bool over = false;
        QEventLoop* loop = nullptr;
        std::exception_ptr failure;
    };
    auto wait = std::make_shared<Wait>();
    QEventLoop loop;
    wait->loop = &loop;
    QObject* context = context_;
    toGui([wait, context, call = std::move(call)] {
        std::exception_ptr failure;
        try {
            call();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            context,
            [wait, failure] {
                wait->failure = failure;
                wait->over = true;
                if (wait->loop != nullptr) wait->loop->quit();
            },
            Qt::QueuedConnection);
    });
    // QThread::quit() ends every event loop of the thread and makes new ones
    // return at once, so stop() always gets through.
    while (!wait->over && !stopping_) loop.exec();
    wait->loop = nullptr;
    if (wait->failure) std::rethrow_exception(wait->failure);
}

void FlowWorker::stop() {
    if (!thread_.isRunning()) return;
    stopping_ = true;
    thread_.quit();
    thread_.wait();
}

}  // namespace servoprog::gui

// Windows only: the system broadcasts WM_DEVICECHANGE to top-level windows
// when devices come and go. The window then pumps its device controller at
// once instead of waiting for the next turn of its timer.
#pragma once

#include <QAbstractNativeEventFilter>

#include <functional>

namespace servoprog::gui {

class DeviceChangeFilter : public QAbstractNativeEventFilter {
public:
    // `onChange` runs from the event loop, after the message has been handled.
    explicit DeviceChangeFilter(std::function<void()> onChange) : onChange_(std::move(onChange)) {}
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void()> onChange_;
};

}  // namespace servoprog::gui

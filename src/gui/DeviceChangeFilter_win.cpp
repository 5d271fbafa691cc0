// Platform file (Windows): reacting to WM_DEVICECHANGE.
#include "gui/DeviceChangeFilter.h"

#include <QTimer>

#include <windows.h>
#include <dbt.h>

namespace servoprog::gui {

bool DeviceChangeFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "windows_generic_MSG" || message == nullptr) return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_DEVICECHANGE &&
        (msg->wParam == DBT_DEVNODES_CHANGED || msg->wParam == DBT_DEVICEARRIVAL ||
         msg->wParam == DBT_DEVICEREMOVECOMPLETE)) {
        // Never run the flows inside the system's message: queue them.
        QTimer::singleShot(0, [callback = onChange_] { callback(); });
    }
    return false;  // others may want the message too
}

}  // namespace servoprog::gui

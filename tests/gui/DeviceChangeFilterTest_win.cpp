// Platform test (Windows, run under wine): WM_DEVICECHANGE sent to the
// window's native window gives one turn of its device controller, after the
// message has been handled; other device events and other messages do not.
#include <QtTest>

#include <windows.h>
#include <dbt.h>

#include "gui/DeviceChangeFilter.h"
#include "GuiTestSupport.h"
#include "gui/MainWindow.h"

using namespace servoprog::gui;
using namespace servoprog::gui::testing;

class DeviceChangeFilterTest : public QObject {
    Q_OBJECT

private slots:
    void deviceEventsPumpTheDevices_data() {
        QTest::addColumn<uint>("message");
        QTest::addColumn<qulonglong>("event");
        QTest::addColumn<int>("pumps");
        QTest::newRow("devices changed") << uint(WM_DEVICECHANGE) << qulonglong(DBT_DEVNODES_CHANGED) << 1;
        QTest::newRow("device arrived") << uint(WM_DEVICECHANGE) << qulonglong(DBT_DEVICEARRIVAL) << 1;
        QTest::newRow("device removed") << uint(WM_DEVICECHANGE) << qulonglong(DBT_DEVICEREMOVECOMPLETE) << 1;
        QTest::newRow("removal asked") << uint(WM_DEVICECHANGE) << qulonglong(DBT_DEVICEQUERYREMOVE) << 0;
        QTest::newRow("another message") << uint(WM_NULL) << qulonglong(DBT_DEVNODES_CHANGED) << 0;
    }
    void deviceEventsPumpTheDevices() {
        QFETCH(uint, message);
        QFETCH(qulonglong, event);
        QFETCH(int, pumps);

        auto quiet = std::make_unique<QuietDevices>();
        QuietDevices* devices = quiet.get();
        MainWindow window(std::move(quiet));
        findElement<QTimer>(window, "jv1")->stop();  // only the filter pumps from now on
        DeviceChangeFilter filter([&window] { window.pumpDevices(); });
        QCoreApplication::instance()->installNativeEventFilter(&filter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(waitForWorker(window));
        const int before = devices->pumps;

        const auto hwnd = reinterpret_cast<HWND>(window.winId());
        SendMessageW(hwnd, message, WPARAM(event), 0);
        // Not inside the system's message: the turn is queued.
        QCOMPARE(devices->pumps, before);
        QTest::qWait(50);
        QVERIFY(waitForWorker(window));
        QCOMPARE(devices->pumps - before, pumps);

        QCoreApplication::instance()->removeNativeEventFilter(&filter);
    }
};

QTEST_MAIN(DeviceChangeFilterTest)
#include "DeviceChangeFilterTest_win.moc"

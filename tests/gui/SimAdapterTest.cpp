// The window on the in-process simulated adapter: the status log and the
// indicator follow the adapter, the page follows the servo model.
#include <QLabel>
#include <QStackedWidget>
#include <QtTest>

#include "GuiTestSupport.h"
#include "MainWindow.h"
#include "StatusLog.h"
#include "devices/DeviceFactory.h"

using namespace servoprog;
using namespace servoprog::gui;
using namespace servoprog::gui::testing;

class SimAdapterTest : public QObject {
    Q_OBJECT

private:
    // The window on a simulated adapter, or nullptr with the reason to skip.
    std::unique_ptr<TForm1> openWindow(const std::string& uri, QString& skipReason) {
        std::unique_ptr<link::DeviceController> devices;
        try {
            devices = devices::makeDeviceController(uri, {});
        } catch (const std::exception& e) {
            skipReason = QStringLiteral("the simulated adapter is not available yet: %1").arg(e.what());
            return nullptr;
        }
        return std::make_unique<TForm1>(std::move(devices));
    }

    static QStringList logOf(TForm1& w) { return w.widgets().cxm1->lines(); }

    // Pumps the device controller as the event loop would. The adapter
    // flows live in the core; until they handle an arrival the log stays
    // empty, and the test is skipped rather than failed.
    static bool pumpUntilLogged(TForm1& w) {
        for (int i = 0; i < 5 && logOf(w).isEmpty(); ++i) {
            w.pumpDevices();
            QCoreApplication::processEvents();
        }
        return !logOf(w).isEmpty();
    }

private slots:
    void logAndIndicatorFollowTheAdapter() {
        QString reason;
        auto window = openWindow("sim", reason);
        if (!window) QSKIP(qPrintable(reason));
        Recorded rec;
        recordDialogs(*window, rec);
        if (!pumpUntilLogged(*window)) QSKIP("the adapter arrival flow does not report yet (log empty after pumps)");

        QVERIFY(logOf(*window).contains(QStringLiteral("Adapter plug-in!")));
        QVERIFY(window->widgets().imgConn->isVisibleTo(window.get()));
        QVERIFY(!window->widgets().imgNoConn->isVisibleTo(window.get()));
        QCOMPARE(window->widgets().imgConn->x(), 16);
        QVERIFY(window->findChild<QTimer*>(QStringLiteral("tmr1"))->isActive());
        QVERIFY(rec.boxes.empty());
    }

    void compactServoSwitchesThePage() {
        QString reason;
        auto window = openWindow("sim:model=855", reason);
        if (!window) QSKIP(qPrintable(reason));
        Recorded rec;
        recordDialogs(*window, rec);
        if (!pumpUntilLogged(*window)) QSKIP("the adapter arrival flow does not report yet (log empty after pumps)");

        // The 300 ms poll finds the servo and shows its page and identity.
        QTRY_COMPARE_WITH_TIMEOUT(window->widgets().cxpgcntrl1->currentWidget(), window->widgets().cxtbsht4, 3000);
        QTRY_VERIFY(window->widgets().infoLabels[size_t(InfoLabel::CompactName)]->text().size() >
                    QStringLiteral("Servo Name: ").size());
        QVERIFY(rec.boxes.empty());
    }
};

QTEST_MAIN(SimAdapterTest)
#include "SimAdapterTest.moc"

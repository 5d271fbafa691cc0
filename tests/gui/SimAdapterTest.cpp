// The window on the in-process simulated adapter: the status log and the
// indicator follow the adapter, the page follows the servo model.
#include <QLabel>
#include <QStackedWidget>
#include <QtTest>

#include "GuiTestSupport.h"
#include "gui/MainWindow.h"
#include "gui/StatusLog.h"
#include "devices/DeviceFactory.h"

using namespace servoprog;
using namespace servoprog::gui;
using namespace servoprog::gui::testing;

class SimAdapterTest : public QObject {
    Q_OBJECT

private:
    static QStringList logOf(MainWindow& w) { return w.widgets().statusLog->lines(); }

    // The window on a simulated adapter, its dialogs recorded in `rec`, once
    // the adapter's arrival has been handled and shown. On failure returns
    // nullptr and says why in `failure`.
    static std::unique_ptr<MainWindow> startedWindow(const std::string& uri, Recorded& rec, QString& failure) {
        std::unique_ptr<MainWindow> window;
        try {
            window = std::make_unique<MainWindow>(devices::makeDeviceController(uri, {}));
        } catch (const std::exception& e) {
            failure = QStringLiteral("no window on %1: %2").arg(QString::fromStdString(uri), e.what());
            return nullptr;
        }
        recordDialogs(*window, rec);
        const bool announced =
            QTest::qWaitFor([&] { return logOf(*window).contains(QStringLiteral("Adapter plug-in!")); }, 5000);
        if (!announced || !waitForWorker(*window)) {
            failure = QStringLiteral("the adapter's arrival was not logged within 5 s");
            return nullptr;
        }
        return window;
    }

private slots:
    void logAndIndicatorFollowTheAdapter() {
        Recorded rec;
        QString failure;
        auto window = startedWindow("sim", rec, failure);
        QVERIFY2(window, qPrintable(failure));

        QVERIFY(logOf(*window).contains(QStringLiteral("Adapter plug-in!")));
        QVERIFY(window->widgets().connectedIndicator->isVisibleTo(window.get()));
        QVERIFY(!window->widgets().disconnectedIndicator->isVisibleTo(window.get()));
        QCOMPARE(window->widgets().connectedIndicator->x(), 16);
        QVERIFY(window->findChild<QTimer*>(QStringLiteral("tmr1"))->isActive());
        QVERIFY(rec.boxes.empty());
    }

    void compactServoSwitchesThePage() {
        Recorded rec;
        QString failure;
        auto window = startedWindow("sim:model=855", rec, failure);
        QVERIFY2(window, qPrintable(failure));

        // The 300 ms poll finds the servo and shows its page and identity.
        QTRY_COMPARE_WITH_TIMEOUT(window->widgets().settingsPages->currentWidget(), window->widgets().compactPage, 3000);
        QTRY_VERIFY(window->widgets().infoLabels[size_t(InfoLabel::CompactName)]->text().size() >
                    QStringLiteral("Servo Name: ").size());
        QVERIFY(rec.boxes.empty());
    }

    // A product string that would clear a terminal and a servo name holding
    // a line break and a byte that is not UTF-8: shown escaped, as servoctl does.
    void theDevicesWordsAreShownEscaped() {
        Recorded rec;
        QString failure;
        auto window = startedWindow("sim:product=X\x1B[2J,name=A\nB\xFF", rec, failure);
        QVERIFY2(window, qPrintable(failure));
        QVERIFY(logOf(*window).contains(QStringLiteral("Info:X\\x1B[2J")));
        QTRY_COMPARE_WITH_TIMEOUT(window->widgets().infoLabels[size_t(InfoLabel::StdName)]->text(),
                                  QStringLiteral("Servo Name: A\\x0AB\\xFF"), 3000);
    }
};

QTEST_MAIN(SimAdapterTest)
#include "SimAdapterTest.moc"

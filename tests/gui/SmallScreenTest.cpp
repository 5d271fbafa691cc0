// The window on a screen too small for it: it opens inside the screen's
// available area, and every part of it can still be reached, by Tab and by
// its scroll bars. Run on a virtual 1366 x 768 screen at 150 % scaling
// (small-screen.json), where the 746 x 612 window does not fit.
#include <QAbstractButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "GuiTestSupport.h"
#include "gui/MainWindow.h"
#include "gui/WindowFit.h"

using namespace servoprog;
using namespace servoprog::gui;
using namespace servoprog::gui::testing;

Q_DECLARE_METATYPE(servoprog::gui::WindowFit)

namespace {

// The part of `w` that its window shows, in window coordinates: its
// rectangle cut by each of its ancestors'.
QRect shownPart(const QWidget* w) {
    QRect shown = w->rect();
    for (const QWidget* at = w; !at->isWindow(); at = at->parentWidget()) {
        shown = shown.translated(at->pos()) & at->parentWidget()->rect();
    }
    return shown;
}

QRect inWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

}  // namespace

class SmallScreenTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window;
    Recorded rec;

private slots:
    void cleanup() { window.reset(); }

    void fitsTheAvailableArea_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<WindowFit>("expected");
        // Where there is room the window is its design: 746 x 612 at (200, 200).
        QTest::newRow("roomy") << QRect(0, 0, 1920, 1080) << WindowFit{QRect(200, 200, 746, 612), false, false};
        QTest::newRow("just room") << QRect(0, 0, 746, 612) << WindowFit{QRect(0, 0, 746, 612), false, false};
        // Room for the window, not at (200, 200): moved in, not shrunk.
        QTest::newRow("short") << QRect(0, 0, 1600, 620) << WindowFit{QRect(200, 8, 746, 612), false, false};
        QTest::newRow("narrow") << QRect(0, 0, 750, 1000) << WindowFit{QRect(4, 200, 746, 612), false, false};
        // Too low: as high as the area, one scroll bar wider.
        QTest::newRow("800x600") << QRect(0, 0, 800, 600) << WindowFit{QRect(42, 0, 758, 600), false, true};
        QTest::newRow("1366x768 at 150 %") << QRect(0, 0, 910, 512) << WindowFit{QRect(152, 0, 758, 512), false, true};
        // Too narrow: the bar along the bottom makes it too high as well.
        QTest::newRow("both ways by one bar") << QRect(0, 0, 700, 620) << WindowFit{QRect(0, 0, 700, 620), true, true};
        QTest::newRow("640x480") << QRect(0, 0, 640, 480) << WindowFit{QRect(0, 0, 640, 480), true, true};
        // A screen right of the first, below a panel: the window stays on it.
        QTest::newRow("second screen") << QRect(1920, 30, 1024, 738)
                                       << WindowFit{QRect(1920, 156, 746, 612), false, false};
        QTest::newRow("second screen, small") << QRect(1920, 30, 800, 570)
                                              << WindowFit{QRect(1920, 30, 758, 570), false, true};
    }
    void fitsTheAvailableArea() {
        QFETCH(QRect, available);
        QFETCH(WindowFit, expected);
        // 12 pixels: the width of the window's scroll bars.
        const WindowFit fit = fitWindow(QSize(746, 612), QPoint(200, 200), available, 12);
        QCOMPARE(fit.geometry, expected.geometry);
        QCOMPARE(fit.horizontalBar, expected.horizontalBar);
        QCOMPARE(fit.verticalBar, expected.verticalBar);
        QVERIFY(available.contains(fit.geometry));
    }

    void everyPartCanBeReachedOnASmallScreen() {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect available = screen->availableGeometry();
        QVERIFY2(available.height() < 612,
                 qPrintable(QStringLiteral("needs the small virtual screen, got %1 x %2")
                                .arg(available.width())
                                .arg(available.height())));
        QString failure;
        window = shownOnSimulator("sim", rec, failure);
        QVERIFY2(window, qPrintable(failure));
        QVERIFY2(available.contains(window->frameGeometry()),
                 qPrintable(QStringLiteral("window at %1,%2 %3 x %4")
                                .arg(window->frameGeometry().x())
                                .arg(window->frameGeometry().y())
                                .arg(window->frameGeometry().width())
                                .arg(window->frameGeometry().height())));

        // The lower commands lie beyond the window's lower edge, yet Tab
        // brings each into view.
        window->editor().setChecked(params::CheckBox::OverloadProtection, true);
        QCoreApplication::processEvents();
        QWidget* first = QApplication::focusWidget();
        QVERIFY(first != nullptr);
        QStringList reached;
        do {
            QWidget* w = QApplication::focusWidget();
            reached << w->objectName();
            QCOMPARE(shownPart(w), inWindow(w));
            QTest::keyClick(w, Qt::Key_Tab);
        } while (QApplication::focusWidget() != first && reached.size() < 100);
        for (const char* name : {"vgcrnrbtnCornerButton9", "vgcrnrbtnCornerButton6", "edtL3Time", "cbbLostPPM", "img7"})
            QVERIFY2(reached.contains(QLatin1String(name)), name);

        // With the mouse: a scroll bar takes the window to its bottom, where
        // the maker link and the connection indicator are.
        auto* area = window->findChild<QScrollArea*>();
        QVERIFY(area != nullptr);
        QVERIFY(area->verticalScrollBar()->isVisible());
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        for (const char* name : {"img7", "imgConn", "vgcrnrbtnCornerButton6"}) {
            auto* w = findElement<QWidget>(*window, name);
            QCOMPARE(shownPart(w), inWindow(w));
        }
        area->verticalScrollBar()->setValue(0);
        auto* banner = findElement<QWidget>(*window, "img1");
        QCOMPARE(shownPart(banner).topLeft(), QPoint(0, 0));
    }
};

QTEST_MAIN(SmallScreenTest)
#include "SmallScreenTest.moc"

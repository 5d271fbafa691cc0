// The main window as the user meets it: start state, layout, the command
// column, the indicator, the status log, error boxes, hot spots and closing.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "gui/ClickablePicture.h"
#include "gui/ConfirmDialog.h"
#include "GuiTestSupport.h"
#include "gui/MainWindow.h"
#include "gui/StatusLog.h"
#include "servoprog/BuildSettings.h"

using namespace servoprog;
using namespace servoprog::gui;
using namespace servoprog::gui::testing;

// Tests the main window apart from any adapter: init builds a fresh window on a QuietDevices
// controller for every test, keeps a raw pointer to that controller so a test can make its pump
// throw or report an access problem, and routes the window's error boxes and web pages into `rec`.
// Tests find widgets by object name and compare their state, geometry and text exactly. Work
// handed to the window's worker (pumpDevices, open, save) is always followed by waitForWorker
// before boxes, log lines or widgets are checked, because results arrive only after the worker is
// done. Tests that count pumps first stop the timer "jv1", so that only their own pumpDevices
// calls reach the controller.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Owns the window under test; cleanup resets it, so each test's window and its controller are
    // gone before the next init builds new ones.
    std::unique_ptr<MainWindow> window;
    // Non-owning pointer to the controller that the window owns; it stays valid only while
    // `window` lives. QuietDevices asks that its flags and `problem` be changed only while the
    // worker is idle, which is why every change below comes after waitForWorker.
    QuietDevices* devices = nullptr;
    // Boxes and URLs recorded by recordDialogs; init empties it, so every count a test checks
    // holds only that test's dialogs.
    Recorded rec;

    // A missing name ends the whole test program through qFatal in findElement, so callers never
    // get nullptr back.
    template <typename W>
    W* find(const char* name) {
        return findElement<W>(*window, name);
    }
    QStringList logLines() { return window->widgets().statusLog->lines(); }
    // Only the test's own pumps reach the device controller from now on.
    void pumpOnlyOnRequest() { find<QTimer>("jv1")->stop(); }

private slots:
    // The raw pointer must be taken before the move: after std::move, `quiet` is empty and get()
    // would return nullptr.
    void init() {
        auto quiet = std::make_unique<QuietDevices>();
        devices = quiet.get();
        window = std::make_unique<MainWindow>(std::move(quiet));
        rec = {};
        recordDialogs(*window, rec);
    }
    void cleanup() { window.reset(); }

    // A new, unshown window: the log is empty, the disconnected icon is shown, the standard page
    // is current, and the 300 ms timer "tmr1" is not running until startPollTimer is called.
    void startState() {
        QVERIFY(logLines().isEmpty());
        auto* noConn = find<QLabel>("imgNoConn");
        auto* conn = find<QLabel>("imgConn");
        QVERIFY(noConn->isVisibleTo(window.get()));
        QVERIFY(!conn->isVisibleTo(window.get()));
        // geometry() is relative to the parent, not to the window: the same icon maps to (8, 587)
        // in window coordinates because its page sits 8 px further left.
        QCOMPARE(noConn->geometry(), QRect(16, 587, 25, 25));
        const std::vector<std::pair<const char*, const char*>> labels{
            {"cxlblServoName", "Servo Name: "}, {"cxlblManuf", "Manufacture: "}, {"cxlblFirm", "Firmware: "},
            {"cxlbl5", "Servo Name: "},         {"cxlbl6", "Manufacture: "},   {"cxlbl7", "Firmware: "},
        };
        // Each label starts with its caption alone, trailing space included; the standard and
        // compact pages carry the same three captions.
        for (const auto& [name, text] : labels) QCOMPARE(find<QLabel>(name)->text(), QString::fromLatin1(text));
        QCOMPARE(window->widgets().settingsPages->currentWidget(), find<QWidget>("cxtbsht1"));
        QCOMPARE(window->pos(), QPoint(200, 200));
        QCOMPARE(window->windowTitle(), QStringLiteral("Program Software"));
        QVERIFY(!find<QTimer>("tmr1")->isActive());
        QCOMPARE(find<QTimer>("tmr1")->interval(), 300);
    }

    // Each row gives the exact geometry relative to the parent. For example, "cxpgcntrl2" at x =
    // -8 moves its content 8 px left, so "img1" at x = 8 lands on the window's left edge.
    void windowAndElementGeometry_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("cxpgcntrl2") << "cxpgcntrl2" << QRect(-8, 0, 760, 673);
        QTest::newRow("img1") << "img1" << QRect(8, 0, 761, 230);
        QTest::newRow("cxm1") << "cxm1" << QRect(40, 88, 673, 129);
        QTest::newRow("rzpnl1") << "rzpnl1" << QRect(0, 230, 760, 345);
        QTest::newRow("cxpgcntrl1") << "cxpgcntrl1" << QRect(10, 0, 765, 350);
        QTest::newRow("vgscn1") << "vgscn1" << QRect(640, 30, 105, 313);
        QTest::newRow("img2") << "img2" << QRect(0, 574, 760, 99);
        QTest::newRow("img7") << "img7" << QRect(600, 560, 145, 49);
        QTest::newRow("img8") << "img8" << QRect(408, 0, 201, 41);
        QTest::newRow("cxgrpbx2") << "cxgrpbx2" << QRect(360, 232, 201, 81);
        QTest::newRow("cxgrpbx4") << "cxgrpbx4" << QRect(64, 168, 185, 81);
    }
    void windowAndElementGeometry() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QCOMPARE(find<QWidget>(name.toLatin1().constData())->geometry(), geometry);
    }

    void windowIsFramelessWithItsClientSize() {
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        // 746 x 612 is the client size; with a frameless window there is no title bar or border to
        // add to it.
        QCOMPARE(window->size(), QSize(746, 612));
        // x = 8 of the working page is the window's left edge.
        QCOMPARE(find<QWidget>("img1")->mapTo(window.get(), QPoint(0, 0)), QPoint(0, 0));
        // Traced: page offset -8 plus the icon's x of 16 gives window x = 8, while y 587 is
        // unchanged.
        QCOMPARE(find<QWidget>("imgNoConn")->mapTo(window.get(), QPoint(0, 0)), QPoint(8, 587));
        QCOMPARE(find<QGroupBox>("cxgrpbx2")->title(), QStringLiteral("  Servo Information  "));
        QCOMPARE(find<QGroupBox>("cxgrpbx4")->title(), QStringLiteral("Servo Information"));
        // The four buttons exist as children but are never shown.
        for (const char* hidden : {"btn1", "btn2", "btn3", "btn4"})
            QVERIFY(!find<QWidget>(hidden)->isVisibleTo(window.get()));
    }

    // Where the screen has room (the tests' 1920 x 1080) the window opens as
    // drawn: 746 x 612 at (200, 200), its canvas at the corner, no scroll bar.
    void onARoomyScreenTheWindowOpensAsDrawn() {
        // The window is shown and exposed before its geometry and its grab are compared, so that
        // the layout has been applied.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->geometry(), QRect(200, 200, 746, 612));
        QCOMPARE(find<QWidget>("img1")->mapTo(window.get(), QPoint(0, 0)), QPoint(0, 0));
        auto* area = find<QScrollArea>("windowScroll");
        QVERIFY(!area->verticalScrollBar()->isVisible());
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        // The rendered window must equal the image that picture() returns, pixel for pixel; any
        // extra frame, scroll bar or offset breaks the match.
        QCOMPARE(window->grab().toImage(), window->picture().toImage());
    }

    // The tops are uneven (7, 49, 95, 139, ...), so each button's exact position in "vgscn1" is
    // listed rather than computed.
    void commandColumn_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("top");
        QTest::newRow("Read") << "vgcrnrbtnCornerButton1" << "Read" << 7;
        QTest::newRow("Write") << "vgcrnrbtnCornerButton2" << "Write" << 49;
        QTest::newRow("Open") << "vgcrnrbtnCornerButton3" << "Open" << 95;
        QTest::newRow("Save") << "vgcrnrbtnCornerButton4" << "Save" << 139;
        QTest::newRow("UPF") << "vgcrnrbtnCornerButton5" << "UPF" << 182;
        QTest::newRow("Default") << "vgcrnrbtnCornerButton9" << "Default" << 224;
        QTest::newRow("Exit") << "vgcrnrbtnCornerButton6" << "Exit" << 265;
    }
    void commandColumn() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(int, top);
        auto* b = find<QAbstractButton>(name.toLatin1().constData());
        QCOMPARE(b->parentWidget()->objectName(), QStringLiteral("vgscn1"));
        QCOMPARE(b->text(), text);
        // Every command button has the same 80 x 28 size at x = 10; only its top differs.
        QCOMPARE(b->geometry(), QRect(10, top, 80, 28));
        QVERIFY(!b->isCheckable());
        QVERIFY(b->isEnabled());
    }

    // The captions are compared in the order findChildren yields the buttons, so that order must
    // stay Read to Exit.
    void commandColumnKeepsItsOrder() {
        const auto buttons = find<QWidget>("vgscn1")->findChildren<QAbstractButton*>();
        QStringList texts;
        for (auto* b : buttons) texts << b->text();
        QCOMPARE(texts, (QStringList{"Read", "Write", "Open", "Save", "UPF", "Default", "Exit"}));
    }

    // No QTabBar exists, and none of these key sequences may change either page stack, whichever
    // widget receives them.
    void noKeySwitchesAPage() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->findChildren<QTabBar*>().isEmpty());
        auto* inner = window->widgets().settingsPages;
        auto* outer = window->widgets().outerPages;
        const QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                       QKeySequence(Qt::CTRL | Qt::Key_PageDown), QKeySequence(Qt::CTRL | Qt::Key_PageUp),
                                       QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::Key_Tab)};
        QList<QWidget*> targets{window.get(), inner, outer};
        // Key_Tab is among the keys, so focus moves in every round and each round adds the newly
        // focused control to the targets. After 12 rounds the keys have reached many controls, not
        // just the stacks; the list may hold the same widget more than once.
        for (int i = 0; i < 12; ++i) {
            // Walk the focus through the controls too; no key may change a page.
            if (QWidget* focused = QApplication::focusWidget()) targets << focused;
            for (QWidget* target : targets)
                for (const auto& key : keys) QTest::keySequence(target, key);
        }
        QCOMPARE(inner->currentWidget(), find<QWidget>("cxtbsht1"));
        QCOMPARE(outer->currentWidget(), find<QWidget>("cxtbsht5"));
    }

    void exitClosesTheWindow() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The click hides the window at once, with no box, while no command is running.
        QTest::mouseClick(find<QAbstractButton>("vgcrnrbtnCornerButton6"), Qt::LeftButton);
        QVERIFY(!window->isVisible());
        QVERIFY(rec.boxes.empty());
    }

    void indicatorShowsExactlyOneIconAtLeft16() {
        // Going true, false, true checks both changes and that going back shows the connected icon
        // again, always at x = 16.
        for (bool connected : {true, false, true}) {
            window->showConnectionState(connected);
            auto* shown = find<QLabel>(connected ? "imgConn" : "imgNoConn");
            auto* hidden = find<QLabel>(connected ? "imgNoConn" : "imgConn");
            QVERIFY(shown->isVisibleTo(window.get()));
            QVERIFY(!hidden->isVisibleTo(window.get()));
            QCOMPARE(shown->x(), 16);
        }
    }

    // logReplaceLast overwrites the last line when there is one and appends when the log is empty.
    // Traced: "first, second" becomes "first, Update 20%", and after logClear, "only" becomes the
    // single line.
    void statusLogOperations() {
        window->logAppend("first");
        window->logAppend("second");
        QCOMPARE(logLines(), (QStringList{"first", "second"}));
        window->logReplaceLast("Update 10%");
        window->logReplaceLast("Update 20%");
        QCOMPARE(logLines(), (QStringList{"first", "Update 20%"}));
        window->logClear();
        QVERIFY(logLines().isEmpty());
        window->logReplaceLast("only");
        QCOMPARE(logLines(), QStringList{"only"});
        auto* log = window->widgets().statusLog;
        // The log is editable by design, with its vertical scroll bar always shown and no frame.
        QVERIFY(!log->isReadOnly());
        QCOMPARE(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(log->frameShape(), QFrame::NoFrame);
    }

    void viewPartsReachTheirWidgets() {
        // setInfoLabel writes the whole label text, caption included, into the compact page's
        // firmware label.
        window->setInfoLabel(InfoLabel::CompactFirm, "Firmware: V010602");
        QCOMPARE(find<QLabel>("cxlbl7")->text(), QStringLiteral("Firmware: V010602"));
        window->showParameterPage(ParameterPage::Compact);
        QCOMPARE(window->widgets().settingsPages->currentWidget(), find<QWidget>("cxtbsht4"));
        // The support hot spot lives on the standard page only.
        QVERIFY(!find<QWidget>("img8")->isVisibleTo(window.get()));
        window->showParameterPage(ParameterPage::Standard);
        QVERIFY(find<QWidget>("img8")->isVisibleTo(window.get()));
        window->setDefaultEnabled(false);
        QVERIFY(!find<QAbstractButton>("vgcrnrbtnCornerButton9")->isEnabled());
        // The poll timer runs only between startPollTimer and stopPollTimer.
        window->startPollTimer();
        QVERIFY(find<QTimer>("tmr1")->isActive());
        window->stopPollTimer();
        QVERIFY(!find<QTimer>("tmr1")->isActive());
    }

    void exceptionInAHandlerIsShownAndTheAppGoesOn() {
        // With "jv1" stopped, exactly one pump runs, so exactly one box is expected. The flag is
        // cleared only after the worker is idle.
        pumpOnlyOnRequest();
        devices->throwStd = true;
        window->pumpDevices();
        QVERIFY(waitForWorker(*window));
        devices->throwStd = false;
        QCOMPARE(int(rec.boxes.size()), 1);
        // A std::exception gives a box captioned with the window title, whose text is what().
        QCOMPARE(rec.boxes[0].caption, QStringLiteral("Program Software"));
        QCOMPARE(rec.boxes[0].text, QStringLiteral("pump failed"));

        // Not a standard exception: an empty message.
        devices->throwOther = true;
        // A thrown int carries no message, so the box text is the empty string; the count of 2
        // shows it still got a box.
        window->pumpDevices();
        QVERIFY(waitForWorker(*window));
        devices->throwOther = false;
        QCOMPARE(int(rec.boxes.size()), 2);
        QCOMPARE(rec.boxes[1].text, QString());

        // The window goes on: the pump keeps running, the buttons still work.
        find<QTimer>("jv1")->start();
        // `pumps` is atomic because the worker increments it; QTRY_VERIFY waits until the
        // restarted timer has pumped at least once more.
        const int before = devices->pumps;
        QTRY_VERIFY(devices->pumps > before);
        window->show();
        // Exit still works after both faults.
        QTest::mouseClick(find<QAbstractButton>("vgcrnrbtnCornerButton6"), Qt::LeftButton);
        QVERIFY(!window->isVisible());
    }

    void aRepeatingFaultDoesNotStackErrorBoxes() {
        WindowDialogs dialogs;
        int boxes = 0;
        // This error box pumps twice more while it is still open, with `throwStd` still set, so
        // both of those pumps fail as well.
        dialogs.errorBox = [&](const QString&, const QString&) {
            ++boxes;
            // The pump fails again while the first box is open.
            for (int i = 0; i < 2; ++i) {
                window->pumpDevices();
                waitForWorker(*window);
            }
        };
        window->setDialogs(std::move(dialogs));
        pumpOnlyOnRequest();
        devices->throwStd = true;
        window->pumpDevices();
        QVERIFY(waitForWorker(*window));
        devices->throwStd = false;
        QCOMPARE(boxes, 1);
        // Traced: 1 failing pump plus 2 nested failing pumps gives 3 pumps, yet only 1 box: faults
        // are not shown while a box is open.
        QCOMPARE(devices->pumps, 3);
        // Once it is closed, the next fault is shown again.
        devices->throwStd = true;
        window->pumpDevices();
        QVERIFY(waitForWorker(*window));
        devices->throwStd = false;
        // Once the first box has returned, the next fault opens a box again, bringing the count to
        // 2.
        QCOMPARE(boxes, 2);
    }

    void fileNamesOutsideAsciiReachTheDisk() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The name mixes accented Latin and CJK characters, so any conversion that drops them
        // would store or look for a different file.
        const QString name = dir.filePath(QStringLiteral("réglage \u6D4B\u8BD5.svo"));
        WindowDialogs dialogs;
        QStringList errors;
        dialogs.saveFile = [&] { return std::optional<QString>(name); };
        dialogs.openFile = [&](servoprog::OpenFilter) { return std::optional<QString>(name); };
        dialogs.errorBox = [&](const QString&, const QString& text) { errors << text; };
        window->setDialogs(std::move(dialogs));
        window->saveSettingsFile();
        QVERIFY(waitForWorker(*window));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        // QFileInfo looks for the same QString name, so a nonzero match proves the file was
        // written under that exact name.
        QCOMPARE(QFileInfo(name).size(), qint64(95));
        window->openSettingsFile();
        QVERIFY(waitForWorker(*window));
        QVERIFY(errors.isEmpty());
        // An error names the file as the user sees it.
        QFile::remove(name);
        // After the file is removed, opening it fails. The box must quote the full path unchanged,
        // followed by a period.
        window->openSettingsFile();
        QVERIFY(waitForWorker(*window));
        QCOMPARE(errors, QStringList{QStringLiteral("Cannot open file ") + name + QStringLiteral(".")});
    }

    // A settings document changes the controls it names and no others; one
    // that does not fit the page shown changes nothing and says why.
    void openTakesASettingsDocument() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // `f` closes when the lambda returns, so the text is on disk before openSettingsFile reads
        // it.
        const auto write = [&](const char* name, const char* text) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        // The document names only the angle and soft start; every other control must keep its
        // value.
        write("standard.json", R"({"format": 1, "model": 850, "settings": {"angle": 200, "soft-start": true}})");
        write("compact.json", R"({"format": 1, "model": 855, "settings": {"pwm": 150}})");
        QString chosen;
        WindowDialogs dialogs;
        QStringList errors;
        dialogs.openFile = [&](servoprog::OpenFilter) { return std::optional<QString>(chosen); };
        dialogs.errorBox = [&](const QString&, const QString& text) { errors << text; };
        window->setDialogs(std::move(dialogs));
        // The neutral slider's value is taken beforehand to show that a control the document does
        // not name is left alone.
        const int neutral = find<QSlider>("rztrNeutral")->value();

        chosen = dir.filePath(QStringLiteral("standard.json"));
        window->openSettingsFile();
        QVERIFY(waitForWorker(*window));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QCOMPARE(find<QSlider>("rztrAngle")->value(), 200);
        QVERIFY(find<QCheckBox>("ckSoftStart")->isChecked());
        QCOMPARE(find<QSlider>("rztrNeutral")->value(), neutral);

        // A model 855 document while model 850 settings are shown is refused as a whole: one error
        // naming both models, and the angle stays at 200 from the previous open.
        chosen = dir.filePath(QStringLiteral("compact.json"));
        window->openSettingsFile();
        QVERIFY(waitForWorker(*window));
        QCOMPARE(errors, QStringList{QStringLiteral("Cannot open file ") + chosen +
                                     QStringLiteral(": it holds the settings of a model 855 servo, and those shown are "
                                                    "of a model 850.")});
        QCOMPARE(find<QSlider>("rztrAngle")->value(), 200);
    }

    void accessProblemIsLoggedOncePerProblem() {
        // Each pump is run by hand and waited for, so `problem`, a plain std::string, changes only
        // while the worker is idle.
        pumpOnlyOnRequest();
        const auto pump = [&] {
            window->pumpDevices();
            return waitForWorker(*window);
        };
        devices->problem = "Cannot open the adapter: permission denied";
        // Three pumps with the same problem log it only once.
        for (int i = 0; i < 3; ++i) QVERIFY(pump());
        QCOMPARE(logLines(), QStringList{"Cannot open the adapter: permission denied"});
        devices->problem.clear();
        QVERIFY(pump());
        devices->problem = "Cannot open the adapter: permission denied";
        // After a pump with no problem, the same text counts as a new problem again, so the log
        // has 2 lines.
        QVERIFY(pump());
        QCOMPARE(logLines().size(), 2);
    }

    void hotSpotsOpenTheirPagesAndLogNothing() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The click lands at (70, 40), inside the 145 x 49 hot spot; "img8" is clicked at its
        // centre.
        QTest::mouseClick(find<QWidget>("img7"), Qt::LeftButton, {}, QPoint(70, 40));
        QTest::mouseClick(find<QWidget>("img8"), Qt::LeftButton);
        QCOMPARE(int(rec.urls.size()), 2);
        // The URLs are recorded in click order and must equal the build settings' maker and
        // support links.
        QCOMPARE(rec.urls[0].toString().toStdString(), std::string(build::kMakerUrl));
        QCOMPARE(rec.urls[1].toString().toStdString(), std::string(build::kSupportUrl));
        // The bottom banner beside the hot spot only drags.
        QTest::mouseClick(find<QWidget>("img2"), Qt::LeftButton, {}, QPoint(300, 20));
        QCOMPARE(int(rec.urls.size()), 2);
        QVERIFY(logLines().isEmpty());
        QVERIFY(rec.boxes.empty());
    }

    void anyButtonOnTheBannersStartsTheDrag() {
        for (const char* name : {"img1", "img2"}) {
            // A right button also emits pressed, and the signal's first argument carries the
            // button that was used.
            auto* banner = find<ClickablePicture>(name);
            QSignalSpy spy(banner, &ClickablePicture::pressed);
            QTest::mousePress(banner, Qt::RightButton, {}, QPoint(20, 20));
            QTest::mouseRelease(banner, Qt::RightButton, {}, QPoint(20, 20));
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
        }
        QVERIFY(logLines().isEmpty());
        QVERIFY(rec.boxes.empty());
    }

    void firmwareQuestionUsesForm2() {
        // The dialog lives on the stack, with the window as its parent; it is detached from the
        // window again before it leaves scope.
        ConfirmDialog form2(window.get());
        window->setConfirmDialog(&form2);
        QCOMPARE(form2.confirmed, 0);
        QVERIFY(!form2.isVisible());
        window->show();
        // The zero-delay timer fires from the event loop while askFirmwareConfirm waits, answering
        // Yes on the dialog's behalf.
        QTimer::singleShot(0, &form2, [&] {
            form2.confirmed = 1;
            form2.accept();
        });
        QVERIFY(window->askFirmwareConfirm("Write anyway?"));
        QCOMPARE(form2.question(), QStringLiteral("Write anyway?"));
        // The dialog opens at the window frame's top-left corner plus (170, 200).
        QCOMPARE(form2.pos(), window->frameGeometry().topLeft() + QPoint(170, 200));
        // Closed without an answer: No, whatever the previous answer was.
        QTimer::singleShot(0, &form2, [&] { form2.reject(); });
        QVERIFY(!window->askFirmwareConfirm("Again?"));
        window->setConfirmDialog(nullptr);
    }

    void showErrorUsesTheErrorBox() {
        // showError goes straight to the errorBox hook: the box is recorded with no wait for the
        // worker.
        window->showError("Program Software", "File not found");
        QCOMPARE(int(rec.boxes.size()), 1);
        QCOMPARE(rec.boxes[0].text, QStringLiteral("File not found"));
    }
};

// QTEST_MAIN creates the application and runs every private slot, with init and cleanup around
// each one; the moc include supplies the Q_OBJECT code of this file.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"

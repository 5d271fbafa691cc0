// The window driven by the keyboard alone, on the simulated adapter: Tab
// reaches every control in reading order, the control that has the focus
// shows a mark, Space and Enter act, the command shortcuts run the commands
// through the same path as a click, and the sliders follow the arrow keys.
#include <QAbstractButton>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QSlider>
#include <QStackedWidget>
#include <QtTest>

#include "GuiTestSupport.h"
#include "gui/CornerButton.h"
#include "gui/MainWindow.h"
#include "gui/StatusLog.h"

using namespace servoprog;
using namespace servoprog::gui;
using namespace servoprog::gui::testing;

namespace {

// The Tab order of the standard page: its left column top to bottom, then
// the right column, then the command column, the status log and the two web
// links. The level fields are enabled (overload protection ticked).
const QStringList kStandardOrder{
    "rztrAngle", "rztrNeutral", "rztrDamping", "rztrPWM", "rztrSensi", "cbbLostPPM",
    "ckSoftStart", "ckInv", "ckNB", "ckSSR", "ckOLpro",
    "edtL1PWM", "edtL1Time", "edtL2PWM", "edtL2Time", "edtL3PWM", "edtL3Time",
    "vgcrnrbtnCornerButton1", "vgcrnrbtnCornerButton2", "vgcrnrbtnCornerButton3", "vgcrnrbtnCornerButton4",
    "vgcrnrbtnCornerButton5", "vgcrnrbtnCornerButton9", "vgcrnrbtnCornerButton6",
    "cxm1", "img8", "img7",
};

// The compact page has no support link, and Default is disabled for a
// compact servo, which has no factory reset: Tab passes over both.
const QStringList kCompactOrder{
    "rztr3", "rztr2", "ck1",
    "vgcrnrbtnCornerButton1", "vgcrnrbtnCornerButton2", "vgcrnrbtnCornerButton3", "vgcrnrbtnCornerButton4",
    "vgcrnrbtnCornerButton5", "vgcrnrbtnCornerButton6",
    "cxm1", "img7",
};

// How far apart two colours are: the largest difference of a channel.
int colourDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window;
    Recorded rec;

    template <typename W>
    W* find(const char* name) {
        return findElement<W>(*window, name);
    }
    QStringList log() const { return window->widgets().statusLog->lines(); }
    QString focusName() const {
        QWidget* focused = QApplication::focusWidget();
        return focused != nullptr ? focused->objectName() : QStringLiteral("(none)");
    }
    bool start(const std::string& uri = "sim") {
        QString failure;
        rec = {};
        window = shownOnSimulator(uri, rec, failure);
        if (!window) qWarning("%s", qPrintable(failure));
        return window != nullptr;
    }
    // The names of the controls that Tab visits, `count` presses from the one
    // that has the focus now.
    QStringList tabWalk(int count, bool backwards = false) {
        QStringList visited;
        for (int i = 0; i < count; ++i) {
            QTest::keyClick(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab);
            visited << focusName();
        }
        return visited;
    }
    void tickOverloadProtection() {
        window->editor().setChecked(params::CheckBox::OverloadProtection, true);
        QCoreApplication::processEvents();
    }
    // A shortcut or Enter presses its button for a moment, as a click does,
    // and clicks it when the button comes up again.
    bool commandsUp() {
        const auto& commands = window->widgets().commands;
        return QTest::qWaitFor(
            [&] { return std::none_of(commands.begin(), commands.end(), [](auto* b) { return b->isDown(); }); });
    }
    // The colour of the window 2 pixels left of the middle of `w`'s left edge:
    // where a focus mark around it is drawn.
    QRgb besideLeftEdge(QWidget* w) {
        const QPoint at = w->mapTo(window.get(), QPoint(-2, w->height() / 2));
        return window->grab().toImage().pixel(at);
    }

private slots:
    void cleanup() { window.reset(); }

    void tabVisitsEveryControlInReadingOrder() {
        QVERIFY(start());
        tickOverloadProtection();
        // The first control has the focus when the window opens.
        QCOMPARE(focusName(), kStandardOrder.first());
        QStringList expected = kStandardOrder.mid(1);
        expected << kStandardOrder.first();  // and Tab goes round
        QCOMPARE(tabWalk(int(kStandardOrder.size())), expected);
        // Shift+Tab walks the same way back, from the last stop.
        QStringList back = kStandardOrder;
        std::reverse(back.begin(), back.end());
        QCOMPARE(tabWalk(int(kStandardOrder.size()), true), back);
    }

    void tabOnTheCompactPage() {
        QVERIFY(start("sim:model=855"));
        QTRY_COMPARE(window->widgets().settingsPages->currentWidget(), window->widgets().compactPage);
        QVERIFY(!find<QWidget>("vgcrnrbtnCornerButton9")->isEnabled());
        find<QWidget>("rztr3")->setFocus(Qt::TabFocusReason);
        QCOMPARE(tabWalk(int(kCompactOrder.size())), kCompactOrder.mid(1) << kCompactOrder.first());
    }

    // Every stop of the Tab walk shows a mark beside the control in a colour
    // that stands out from what is drawn there without it; the window as it
    // opens shows none, so it looks as it always did.
    void theFocusedControlShowsAMark() {
        QVERIFY(start());
        tickOverloadProtection();
        QWidget* first = find<QWidget>("rztrAngle");
        QCOMPARE(QApplication::focusWidget(), first);
        const QRgb unmarked = besideLeftEdge(first);
        first->clearFocus();
        QCOMPARE(besideLeftEdge(first), unmarked);
        first->setFocus(Qt::ActiveWindowFocusReason);
        QCOMPARE(besideLeftEdge(first), unmarked);

        for (const QString& name : kStandardOrder) {
            QWidget* w = find<QWidget>(name.toLatin1().constData());
            window->setFocus(Qt::OtherFocusReason);
            const QRgb without = besideLeftEdge(w);
            w->setFocus(Qt::TabFocusReason);
            const QRgb with = besideLeftEdge(w);
            QVERIFY2(colourDistance(with, without) >= 80,
                     qPrintable(QStringLiteral("%1: %2 against %3").arg(name).arg(with, 0, 16).arg(without, 0, 16)));
        }
        // A mouse click takes the mark away again.
        QWidget* box = find<QWidget>("ckInv");
        window->setFocus(Qt::OtherFocusReason);
        const QRgb without = besideLeftEdge(box);
        box->setFocus(Qt::MouseFocusReason);
        QCOMPARE(besideLeftEdge(box), without);
    }

    void spaceAndEnterAct() {
        QVERIFY(start());
        find<QWidget>("vgcrnrbtnCornerButton1")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(QTest::qWaitFor([&] { return log().contains(QStringLiteral("Success read parameter!")); }, 5000));
        QVERIFY(waitForWorker(*window));
        find<QWidget>("vgcrnrbtnCornerButton2")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return log().contains(QStringLiteral("Success write parameter!")); }, 5000));
        QVERIFY(waitForWorker(*window));

        // A check box follows Space and Enter alike, and so does the model.
        auto* box = find<QCheckBox>("ckSoftStart");
        box->setFocus(Qt::TabFocusReason);
        for (const auto key : {Qt::Key_Space, Qt::Key_Enter, Qt::Key_Return}) {
            const bool before = box->isChecked();
            QTest::keyClick(box, key);
            QTRY_COMPARE(box->isChecked(), !before);
            QVERIFY(waitForWorker(*window));
            QCOMPARE(window->editor().isChecked(params::CheckBox::SoftStart), !before);
        }

        // Enter opens the drop-down list, as Space does.
        auto* list = find<QComboBox>("cbbLostPPM");
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(list->view()->isVisible());
        list->hidePopup();

        // The web links open their pages.
        for (const char* link : {"img8", "img7"}) {
            find<QWidget>(link)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        }
        QCOMPARE(int(rec.urls.size()), 4);
        QVERIFY(rec.boxes.empty());
    }

    void slidersMoveByOneStepWithTheArrowKeys_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("control");
        QTest::newRow("angle") << "rztrAngle" << int(params::TrackBar::Angle);
        QTest::newRow("neutral") << "rztrNeutral" << int(params::TrackBar::Neutral);
        QTest::newRow("damping") << "rztrDamping" << int(params::TrackBar::Damping);
        QTest::newRow("pwm") << "rztrPWM" << int(params::TrackBar::PWM);
        QTest::newRow("sensitivity") << "rztrSensi" << int(params::TrackBar::Sensitivity);
    }
    void slidersMoveByOneStepWithTheArrowKeys() {
        QFETCH(QString, name);
        QFETCH(int, control);
        QVERIFY(start());
        const auto bar = static_cast<params::TrackBar>(control);
        auto* slider = find<QSlider>(name.toLatin1().constData());
        // Away from both ends, so that either key moves it.
        window->editor().setPosition(bar, (slider->minimum() + slider->maximum()) / 2);
        QCoreApplication::processEvents();
        const int from = slider->value();
        slider->setFocus(Qt::TabFocusReason);
        struct Press {
            Qt::Key key;
            int moved;
        };
        for (const Press& p : {Press{Qt::Key_Right, 1}, Press{Qt::Key_Right, 2}, Press{Qt::Key_Left, 1},
                               Press{Qt::Key_Up, 2}, Press{Qt::Key_Down, 1}}) {
            QTest::keyClick(slider, p.key);
            QVERIFY(waitForWorker(*window));
            QCOMPARE(slider->value(), from + p.moved);
            QCOMPARE(window->editor().position(bar), from + p.moved);
        }
    }

    // Each shortcut does what a click on its command does: the commands talk
    // to the simulated servo, Open, Save and UPF ask for their files, Exit closes.
    void shortcutsRunTheCommands() {
        QVERIFY(start());
        std::vector<OpenFilter> opened;
        int saves = 0;
        WindowDialogs dialogs;
        dialogs.errorBox = [&](const QString& caption, const QString& text) { rec.boxes.push_back({caption, text}); };
        dialogs.openFile = [&](OpenFilter filter) {
            opened.push_back(filter);
            return std::optional<QString>();
        };
        dialogs.saveFile = [&] {
            ++saves;
            return std::optional<QString>();
        };
        window->setDialogs(std::move(dialogs));
        const auto press = [&](Qt::Key key) {
            QTest::keyClick(window.get(), key, Qt::ControlModifier);
            return commandsUp() && waitForWorker(*window);
        };

        const struct {
            Qt::Key key;
            const char* line;
        } servoCommands[]{{Qt::Key_R, "Success read parameter!"},
                          {Qt::Key_W, "Success write parameter!"},
                          {Qt::Key_D, "Success to default!"}};
        for (const auto& c : servoCommands) {
            QVERIFY(press(c.key));
            QVERIFY2(log().contains(QString::fromLatin1(c.line)), qPrintable(log().join('\n')));
        }
        QVERIFY(press(Qt::Key_O));
        QVERIFY(press(Qt::Key_S));
        QVERIFY(press(Qt::Key_U));
        QCOMPARE(opened, (std::vector<OpenFilter>{OpenFilter::ServoConfig, OpenFilter::ServoFirmware}));
        QCOMPARE(saves, 1);
        QVERIFY(window->isVisible());
        QVERIFY(press(Qt::Key_Q));
        QVERIFY(!window->isVisible());
        QVERIFY(rec.boxes.empty());
    }

    // While the firmware update waits for its file, Ctrl+R runs nothing and
    // Ctrl+Q is refused with the same box as a click on Exit.
    void shortcutsAreRefusedWhileACommandRuns() {
        QVERIFY(start());
        WindowDialogs dialogs;
        dialogs.errorBox = [&](const QString& caption, const QString& text) { rec.boxes.push_back({caption, text}); };
        dialogs.openFile = [&](OpenFilter) {
            QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
            QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
            commandsUp();
            return std::optional<QString>();
        };
        window->setDialogs(std::move(dialogs));
        QTest::keyClick(window.get(), Qt::Key_U, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] { return log().contains(QStringLiteral("Error Update,please check connect.")); },
                                5000));
        QVERIFY(waitForWorker(*window));
        QVERIFY(window->isVisible());
        QVERIFY(!log().contains(QStringLiteral("Success read parameter!")));
        QCOMPARE(int(rec.boxes.size()), 1);
        QVERIFY2(rec.boxes[0].text.contains(QStringLiteral("update")), qPrintable(rec.boxes[0].text));
    }

    void commandTooltipsNameTheirShortcuts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("Read") << "vgcrnrbtnCornerButton1" << QKeySequence(Qt::CTRL | Qt::Key_R);
        QTest::newRow("Write") << "vgcrnrbtnCornerButton2" << QKeySequence(Qt::CTRL | Qt::Key_W);
        QTest::newRow("Open") << "vgcrnrbtnCornerButton3" << QKeySequence(Qt::CTRL | Qt::Key_O);
        QTest::newRow("Save") << "vgcrnrbtnCornerButton4" << QKeySequence(Qt::CTRL | Qt::Key_S);
        QTest::newRow("UPF") << "vgcrnrbtnCornerButton5" << QKeySequence(Qt::CTRL | Qt::Key_U);
        QTest::newRow("Default") << "vgcrnrbtnCornerButton9" << QKeySequence(Qt::CTRL | Qt::Key_D);
        QTest::newRow("Exit") << "vgcrnrbtnCornerButton6" << QKeySequence(Qt::CTRL | Qt::Key_Q);
    }
    void commandTooltipsNameTheirShortcuts() {
        QFETCH(QString, name);
        QFETCH(QKeySequence, shortcut);
        window = std::make_unique<MainWindow>(std::make_unique<QuietDevices>());
        auto* button = find<QAbstractButton>(name.toLatin1().constData());
        QCOMPARE(button->shortcut(), shortcut);
        const QString tip = button->toolTip();
        QVERIFY2(tip.contains(shortcut.toString(QKeySequence::NativeText)), qPrintable(tip));
        // More than the caption and the keys: what the command does.
        QVERIFY2(tip.size() > button->text().size() + 20, qPrintable(tip));
    }
};

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"

// The editor widgets against the editor model: start-up captions, the user's
// changes reaching the model, interlocks shown in the widgets, and the level
// fields' format.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QtTest>

#include "GuiTestSupport.h"
#include "gui/MainWindow.h"
#include "gui/UnitSpinBox.h"

using namespace servoprog;
using namespace servoprog::gui;
using namespace servoprog::gui::testing;
using params::CheckBox;
using params::Spin;
using params::TrackBar;

// Checks the main window's editor widgets against the editor model, with a device set that stays
// quiet.
class EditorPagesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window;

    // Finds a child of the window by its object name.
    template <typename W>
    W* find(const char* name) {
        return findElement<W>(*window, name);
    }
    QString text(const char* label) { return find<QLabel>(label)->text(); }
    // The model lives on the window's worker thread: touched here only while
    // the worker is idle, that is before the user's changes and after settle().
    params::EditorModel& model() { return window->editor(); }
    // The user's changes reach the model on the worker, and what the model
    // makes of them comes back to the widgets.
    void settle() { QVERIFY(waitForWorker(*window)); }
    void userMovesSlider(const char* name, int to) {
        auto* s = find<QSlider>(name);
        // As a drag would: the widget moves and tells its listeners.
        s->setSliderPosition(to);
        // The move only reaches the model on the worker, so the checks after this must wait for
        // it.
        settle();
    }

private slots:
    void init() {
        // The C locale makes decimals print with a point. localeDecimalSeparator switches to
        // German, and this reset undoes that even if a failing check stopped it before its own
        // reset.
        QLocale::setDefault(QLocale::c());
        window = std::make_unique<MainWindow>(std::make_unique<QuietDevices>());
    }
    void cleanup() { window.reset(); }

    void startupCaptions() {
        QCOMPARE(text("lbl2"), QStringLiteral("Servo Angle: 22"));
        QCOMPARE(text("lbl6"), QStringLiteral("Servo Neutral: 0"));
        QCOMPARE(text("lbl4"), QStringLiteral("Damping Factor: 50"));
        QCOMPARE(text("lbl5"), QStringLiteral("Sensitivity: High"));
        // 39.2 % is the PWM slider's start value of 100 out of 255 (100/255 = 0.392).
        QCOMPARE(text("lbl3"), QStringLiteral("PWM Power: 39.2 %"));
        QCOMPARE(text("lbl7"), QStringLiteral("Lose PPM Protection"));
        QCOMPARE(text("lbl8"), QStringLiteral("Level 1: "));
        // Nothing refreshes the compact page at start-up.
        QCOMPARE(text("lbl13"), QStringLiteral("PWM Power:"));
        QCOMPARE(text("lbl12"), QStringLiteral("ProPTL:"));
    }

    // Each slider's minimum, maximum and start value, as the window builds them.
    void startValuesRangesAndTexts() {
        struct Case {
            const char* name;
            int min, max, value;
        };
        for (const Case& c : {Case{"rztrAngle", 1, 255, 22}, Case{"rztrNeutral", -127, 127, 0},
                              Case{"rztrDamping", 50, 600, 50}, Case{"rztrPWM", 100, 255, 100},
                              Case{"rztrSensi", 0, 3, 1}, Case{"rztrPPM", 0, 2, 0}, Case{"rztr3", 100, 255, 100},
                              Case{"rztr2", 0, 255, 60}}) {
            auto* s = find<QSlider>(c.name);
            QCOMPARE(s->minimum(), c.min);
            QCOMPARE(s->maximum(), c.max);
            QCOMPARE(s->value(), c.value);
        }
        QCOMPARE(find<QCheckBox>("ckSSR")->text(), QStringLiteral("SANWA SSR"));
        QCOMPARE(find<QCheckBox>("ckOLpro")->text(), QStringLiteral("Over Load Protection"));
        // The check box ck1 sits on the page widget cxtbsht4.
        QCOMPARE(find<QCheckBox>("ck1")->parentWidget()->objectName(), QStringLiteral("cxtbsht4"));
        auto* combo = find<QComboBox>("cbbLostPPM");
        QVERIFY(!combo->isEditable());
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(2), QStringLiteral("Go Neutral Position"));
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(find<QDoubleSpinBox>("edtL1PWM")->text(), QStringLiteral("60.0 %"));
        QCOMPARE(find<QDoubleSpinBox>("edtL1Time")->text(), QStringLiteral("1.5 S"));
        QCOMPARE(find<QDoubleSpinBox>("edtL3Time")->text(), QStringLiteral("10.5 S"));
        // The six level fields start disabled while overload protection is off.
        for (const char* f : {"edtL1PWM", "edtL1Time", "edtL2PWM", "edtL2Time", "edtL3PWM", "edtL3Time"})
            QVERIFY(!find<QWidget>(f)->isEnabled());
    }

    void pulseRangeSliderAndCaptionAreNeverShown() {
        window->show();
        QVERIFY(!find<QWidget>("rztrPPM")->isVisible());
        QVERIFY(!find<QWidget>("lbl1")->isVisible());
        // Narrow band is ticked and unticked from code; the pulse-range slider and its caption
        // stay hidden throughout.
        model().setChecked(CheckBox::NarrowBand, true);
        model().setChecked(CheckBox::NarrowBand, false);
        QVERIFY(!find<QWidget>("rztrPPM")->isVisible());
        QVERIFY(!find<QWidget>("lbl1")->isVisible());
        // The hidden caption still follows the model and shows the default range again after the
        // untick.
        QCOMPARE(text("lbl1"), QStringLiteral("PPM Range: 500~2500 us"));
    }

    void userSliderChangeReachesTheModel() {
        userMovesSlider("rztrAngle", 100);
        QCOMPARE(model().position(TrackBar::Angle), 100);
        QCOMPARE(text("lbl2"), QStringLiteral("Servo Angle: 100"));
        userMovesSlider("rztrNeutral", -127);
        QCOMPARE(text("lbl6"), QStringLiteral("Servo Neutral: -127"));
        // SliderToMaximum sets 255, which the caption shows as 25.5 s.
        find<QSlider>("rztr2")->triggerAction(QAbstractSlider::SliderToMaximum);
        settle();
        QCOMPARE(model().position(TrackBar::ProPtl), 255);
        QCOMPARE(text("lbl12"), QStringLiteral("ProPTL: 25.5 s"));
        userMovesSlider("rztr3", 154);
        // 154 out of 255 is 60.39 %, shown rounded to 60.4 %.
        QCOMPARE(text("lbl13"), QStringLiteral("PWM Power: 60.4 %"));
    }

    void modelChangesMoveTheWidgets() {
        // There is no settle here: the widgets are checked right after the model call.
        model().setPosition(TrackBar::Damping, 600);
        QCOMPARE(find<QSlider>("rztrDamping")->value(), 600);
        QCOMPARE(text("lbl4"), QStringLiteral("Damping Factor: 600"));
        model().setItemIndex(params::Combo::LostSignal, 2);
        QCOMPARE(find<QComboBox>("cbbLostPPM")->currentIndex(), 2);
        // Setting the index programmatically stands in for the user's choice; the change goes back
        // to the model through the worker, hence the settle.
        find<QComboBox>("cbbLostPPM")->setCurrentIndex(1);  // as the user's choice
        settle();
        QCOMPARE(model().itemIndex(params::Combo::LostSignal), 1);
    }

    void narrowBandInterlockShowsInTheWidgets() {
        window->show();
        userMovesSlider("rztrAngle", 255);
        auto* nb = find<QCheckBox>("ckNB");
        auto* ssr = find<QCheckBox>("ckSSR");
        // A real mouse click near the left edge at half height, where the tick box is drawn.
        QTest::mouseClick(nb, Qt::LeftButton, {}, QPoint(6, nb->height() / 2));
        settle();
        QVERIFY(model().isChecked(CheckBox::NarrowBand));
        QVERIFY(!ssr->isEnabled());
        // Ticking narrow band turns an angle of 255 into 127; unticking brings it back as 254, not
        // 255.
        QCOMPARE(find<QSlider>("rztrAngle")->value(), 127);
        QCOMPARE(text("lbl2"), QStringLiteral("Servo Angle: 127"));
        QCOMPARE(text("lbl1"), QStringLiteral("PPM Range: 450~1050 us"));
        QTest::mouseClick(nb, Qt::LeftButton, {}, QPoint(6, nb->height() / 2));
        settle();
        QVERIFY(!nb->isChecked());
        QVERIFY(ssr->isEnabled());
        QCOMPARE(find<QSlider>("rztrAngle")->value(), 254);
    }

    void ssrInterlockAndRefusedTick() {
        userMovesSlider("rztrAngle", 100);
        find<QCheckBox>("ckSSR")->setChecked(true);  // the user's tick
        settle();
        // Ticking SSR turns an angle of 100 into 40, and unticking gives back 98, not 100.
        QCOMPARE(find<QSlider>("rztrAngle")->value(), 40);
        QVERIFY(!find<QCheckBox>("ckNB")->isEnabled());
        // Ticking narrow band from code while SSR is ticked is undone at once.
        model().setChecked(CheckBox::NarrowBand, true);
        // No settle is needed: the refused tick is already undone when setChecked returns.
        QVERIFY(!find<QCheckBox>("ckNB")->isChecked());
        QCOMPARE(find<QSlider>("rztrAngle")->value(), 40);
        find<QCheckBox>("ckSSR")->setChecked(false);
        settle();
        QCOMPARE(find<QSlider>("rztrAngle")->value(), 98);
        QVERIFY(find<QCheckBox>("ckNB")->isEnabled());
    }

    void overloadProtectionEnablesTheLevelFields() {
        auto* ol = find<QCheckBox>("ckOLpro");
        ol->setChecked(true);
        settle();
        QVERIFY(model().isChecked(CheckBox::OverloadProtection));
        for (const char* f : {"edtL1PWM", "edtL1Time", "edtL2PWM", "edtL2Time", "edtL3PWM", "edtL3Time"})
            QVERIFY(find<QWidget>(f)->isEnabled());
        ol->setChecked(false);
        settle();
        QVERIFY(!find<QWidget>("edtL2Time")->isEnabled());
        // Unticking disables the fields but keeps their values, such as 5.0 S here.
        QCOMPARE(find<QDoubleSpinBox>("edtL2Time")->text(), QStringLiteral("5.0 S"));
    }

    void levelFieldsStepTypeAndKeepCodeValues() {
        find<QCheckBox>("ckOLpro")->setChecked(true);
        settle();
        auto* pwm = find<UnitSpinBox>("edtL1PWM");
        // One step moves 60.0 to 60.1. The model is compared within 1e-9 because 60.1 has no exact
        // binary value.
        pwm->stepUp();
        settle();
        QCOMPARE(pwm->text(), QStringLiteral("60.1 %"));
        QVERIFY(qAbs(model().spinValue(Spin::L1PWM) - 60.1) < 1e-9);

        // Typed and confirmed.
        pwm->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(pwm->findChild<QLineEdit*>(), QStringLiteral("75.5 %"));
        QTest::keyClick(pwm->findChild<QLineEdit*>(), Qt::Key_Return);
        settle();
        QCOMPARE(model().spinValue(Spin::L1PWM), 75.5);
        QCOMPARE(pwm->text(), QStringLiteral("75.5 %"));

        // From code: shown as it is, also outside the range, and leaving the
        // field does not round the model's value.
        model().setSpinValue(Spin::L3PWM, 5.0);
        QCOMPARE(find<QDoubleSpinBox>("edtL3PWM")->text(), QStringLiteral("5.0 %"));
        model().setSpinValue(Spin::L1Time, 1.44);
        auto* time = find<UnitSpinBox>("edtL1Time");
        // 1.44 is displayed rounded to 1.4. interpretText() must not write 1.4 back, so the model
        // keeps 1.44.
        QCOMPARE(time->text(), QStringLiteral("1.4 S"));
        time->interpretText();
        settle();
        QCOMPARE(model().spinValue(Spin::L1Time), 1.44);
        // The user's arrows stay within the range.
        model().setSpinValue(Spin::L1Time, 10.4);
        // Five steps of 0.1 from 10.4 would reach 10.9; the arrows stop at the range's top, 10.5.
        time->stepBy(5);
        settle();
        QCOMPARE(model().spinValue(Spin::L1Time), 10.5);
    }

    void localeDecimalSeparator() {
        // The old window goes first, so the new one is built under the German default locale.
        window.reset();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        window = std::make_unique<MainWindow>(std::make_unique<QuietDevices>());
        QCOMPARE(text("lbl3"), QStringLiteral("PWM Power: 39,2 %"));
        QCOMPARE(find<QDoubleSpinBox>("edtL1Time")->text(), QStringLiteral("1,5 S"));
        find<QCheckBox>("ckOLpro")->setChecked(true);
        settle();
        auto* time = find<UnitSpinBox>("edtL1Time");
        time->findChild<QLineEdit*>()->selectAll();
        // A comma is the decimal separator here, and "2,5 S" must reach the model as 2.5.
        QTest::keyClicks(time->findChild<QLineEdit*>(), QStringLiteral("2,5 S"));
        QTest::keyClick(time->findChild<QLineEdit*>(), Qt::Key_Return);
        settle();
        QCOMPARE(model().spinValue(Spin::L1Time), 2.5);
        QLocale::setDefault(QLocale::c());
    }

    void captionFonts() {
        // These captions, check boxes and the level field all use bold Arial at 13 pixels.
        for (const char* name : {"lbl2", "lbl3", "lbl10", "ckOLpro", "ckSSR", "edtL3PWM"}) {
            const QFont f = find<QWidget>(name)->font();
            QCOMPARE(f.family(), QStringLiteral("Arial"));
            QCOMPARE(f.pixelSize(), 13);
            QVERIFY(f.bold());
        }
        // The level fields draw their text in blue.
        QCOMPARE(find<QDoubleSpinBox>("edtL1PWM")->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::blue));
        QVERIFY(find<QLabel>("cxlblServoName")->font().bold());
        QVERIFY(!find<QLabel>("cxlbl5")->font().bold());
        QCOMPARE(find<QLabel>("cxlbl5")->font().pixelSize(), 12);
    }
};

QTEST_MAIN(EditorPagesTest)
#include "EditorPagesTest.moc"

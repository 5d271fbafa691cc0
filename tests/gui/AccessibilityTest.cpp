// What the window tells a user beyond its pictures: tooltips and the names a
// screen reader speaks, taken from the settings table that servoctl --help
// prints, and the application's icon and desktop identity.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QSlider>
#include <QtTest>

#include "GuiTestSupport.h"
#include "gui/ApplicationIdentity.h"
#include "gui/CornerButton.h"
#include "gui/MainWindow.h"
#include "core/params/Settings.h"

using namespace servoprog;
using namespace servoprog::gui;
using namespace servoprog::gui::testing;

namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

std::string_view objectNameOf(const params::SettingControl& control) {
    return std::visit([](auto c) { return params::componentName(c); }, control);
}

QString spoken(QWidget* w, QAccessible::Text what) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face != nullptr ? face->text(what) : QString();
}

// The widget of the label that a screen reader takes as `w`'s, or nullptr.
QObject* labelOf(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    if (face == nullptr) return nullptr;
    const auto labels = face->relations(QAccessible::Label);
    return labels.isEmpty() ? nullptr : labels.first().first->object();
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window;

    template <typename W>
    W* find(std::string_view name) {
        return findElement<W>(*window, std::string(name).c_str());
    }

private slots:
    void init() { window = std::make_unique<MainWindow>(std::make_unique<QuietDevices>()); }
    void cleanup() { window.reset(); }

    // Every setting of both pages: the tooltip says what the setting does and
    // its range and unit, in the table's words; the screen reader's name is
    // the table's title and its description the tooltip.
    void settingControlsSpeakTheTablesWords() {
        for (const params::SettingInfo& s : params::allSettings()) {
            const QString name = qs(s.name);
            QWidget* w = find<QWidget>(objectNameOf(s.control));
            const QString tip = w->toolTip();
            QVERIFY2(!s.help.empty() && tip.contains(qs(s.help)), qPrintable(name + ": " + tip));
            if (s.kind != params::SettingKind::Switch)
                QVERIFY2(tip.contains(QString::fromStdString(params::settingRange(s))), qPrintable(name + ": " + tip));
            QVERIFY2(!s.title.empty(), qPrintable(name));
            QCOMPARE(w->accessibleName(), qs(s.title));
            QCOMPARE(spoken(w, QAccessible::Description), tip);
            // On Linux a drop-down list is spoken by its label, its chosen
            // item as its name; elsewhere by its accessible name.
            if (std::holds_alternative<params::Combo>(s.control)) {
                QCOMPARE(labelOf(w), find<QLabel>("lbl7"));
            } else {
                QCOMPARE(spoken(w, QAccessible::Name), qs(s.title));
            }
        }
    }

    // A screen reader says "Servo angle, 128": the name and the slider's value.
    void aSliderIsSpokenWithItsValue() {
        window->editor().setPosition(params::TrackBar::Angle, 128);
        QCoreApplication::processEvents();
        auto* slider = find<QSlider>("rztrAngle");
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(slider);
        QVERIFY(face != nullptr && face->valueInterface() != nullptr);
        QCOMPARE(face->text(QAccessible::Name) + QStringLiteral(", ") + face->valueInterface()->currentValue().toString(),
                 QStringLiteral("Servo angle, 128"));
    }

    void theOtherControlsHaveNamesAndDescriptions() {
        for (QAbstractButton* b : window->widgets().commands) {
            QCOMPARE(spoken(b, QAccessible::Name), b->text());
            QCOMPARE(spoken(b, QAccessible::Description), b->toolTip());
        }
        // The status log, the two web links and the connection indicator,
        // whose pictures say nothing to a screen reader.
        for (const char* name : {"cxm1", "img7", "img8", "imgConn", "imgNoConn"}) {
            QWidget* w = find<QWidget>(name);
            QVERIFY2(spoken(w, QAccessible::Name).size() > 3, name);
        }
        QVERIFY(spoken(find<QWidget>("imgConn"), QAccessible::Name) !=
                spoken(find<QWidget>("imgNoConn"), QAccessible::Name));
    }

    // The icon the window shows, and the desktop file that names it to the
    // desktop (the one the package installs).
    void theApplicationShowsItsIconAndDesktopIdentity() {
        setApplicationIdentity();
        QVERIFY(!QGuiApplication::windowIcon().isNull());
        QVERIFY(!window->windowIcon().isNull());
        QVERIFY(!window->windowIcon().pixmap(QSize(32, 32)).isNull());
#ifndef Q_OS_WIN  // a desktop file names the application on Linux desktops only
        const QFileInfo desktopFile(QStringLiteral(SERVOPROG_DESKTOP_FILE));
        QVERIFY2(desktopFile.exists(), qPrintable(desktopFile.filePath()));
        QCOMPARE(QGuiApplication::desktopFileName(), desktopFile.completeBaseName());
#endif
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("servoprog"));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"

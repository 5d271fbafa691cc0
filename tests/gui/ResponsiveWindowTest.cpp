// The window stays responsive while the adapter is slow or silent: the
// exchanges run off the GUI thread, yet the flows keep their order and status
// lines, one command runs at a time, and a firmware update cannot be closed
// away half done.
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "gui/CornerButton.h"
#include "GuiTestSupport.h"
#include "gui/MainWindow.h"
#include "gui/StatusLog.h"
#include "core/crypto/TXAes.h"
#include "core/firmware/FirmwareKey.h"
#include "gui/SilenceWatch.h"
#include "sim/SimController.h"

using namespace servoprog;
using namespace servoprog::gui;
using namespace servoprog::gui::testing;

namespace {

// How soon the window must answer while the adapter is silent.
constexpr qint64 kAnswerWithinMs = 500;

// A silent adapter: it answers the arrival check, the first poll and the
// plug-in's block read (four exchanges), then ignores every request. Each
// unanswered read waits a second, as a transport's timeout would.
constexpr const char* kSilentAfterPlugIn = "silent-after=4,silent-wait=1000";

// A firmware file for the simulated servo "SRV850" (module 01 02): the
// identification line and `records` data records of 16 bytes, encrypted with
// the build's key. Empty on failure.
QString firmwareFile(const QTemporaryDir& dir, int records) {
    QByteArray text = "@0102SRV850  \r\n";
    for (int j = 0; j < records; ++j) {
        const int address = 16 * (j + 1);
        QByteArray record = QByteArray::number(16, 16).rightJustified(2, '0') +
                            QByteArray::number(address, 16).rightJustified(4, '0') + "00";
        unsigned sum = 16 + (address >> 8) + (address & 0xFF);
        for (int i = 0; i < 16; ++i) {
            const int byte = (address + i) * 7 & 0xFF;
            record += QByteArray::number(byte, 16).rightJustified(2, '0');
            sum += unsigned(byte);
        }
        record += QByteArray::number((0x100 - (sum & 0xFF)) & 0xFF, 16).rightJustified(2, '0');
        text += ":" + record.toUpper() + "\r\n";
    }
    text += ":00000001FF\r\n";  // the end-of-file record a whole text ends with
    const QString plain = dir.filePath(QStringLiteral("update.txt"));
    const QString sfw = dir.filePath(QStringLiteral("update.sfw"));
    QFile out(plain);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) return {};
    out.close();
    crypto::TXAes aes;
    aes.setKeyLength(16);
    const auto key = firmware::defaultFirmwareKey();
    if (!aes.encryptFile(QFile::encodeName(plain).toStdString(), QFile::encodeName(sfw).toStdString(), key.data()))
        return {};
    return sfw;
}

}  // namespace

class ResponsiveWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window;
    sim::SimController* sim = nullptr;
    Recorded rec;

    QStringList log() const { return window->widgets().statusLog->lines(); }
    QAbstractButton* button(Command c) const { return window->widgets().commands[static_cast<size_t>(c)]; }
    void click(Command c) { QTest::mouseClick(button(c), Qt::LeftButton); }

    // The window on an in-process simulated adapter, once the servo has been
    // announced and the window has shown all of it.
    bool start(const char* options) {
        auto devices = std::make_unique<sim::SimController>(sim::parseSimOptions(options));
        sim = devices.get();
        window = std::make_unique<MainWindow>(std::move(devices));
        rec = {};
        recordDialogs(*window, rec);
        window->show();
        return QTest::qWaitFor([&] { return log().contains(QStringLiteral("Servo plug-in!")); }, 5000) &&
               waitForWorker(*window);
    }

    // Runs `action` from the event loop, so that it happens while the adapter
    // keeps the worker waiting, and returns how long it took from the moment
    // it was due until `done` held.
    template <typename Action, typename Done>
    qint64 msUntil(Action action, Done done) {
        QElapsedTimer clock;
        clock.start();
        constexpr int kDueMs = 100;
        QTimer::singleShot(kDueMs, window.get(), action);
        if (!QTest::qWaitFor(done, 10000)) return -1;
        return clock.elapsed() - kDueMs;
    }

private slots:
    void cleanup() { window.reset(); }

    void silentAdapterIsReportedOnceAndExitClosesAtOnce() {
        QVERIFY(start(kSilentAfterPlugIn));
        const QString silent = QString::fromLatin1(kSilentAdapterMessage);
        QVERIFY(QTest::qWaitFor([&] { return log().contains(silent); }, 5000));
        // Two more ticks go unanswered; the log says it once.
        QTest::qWait(2500);
        QCOMPARE(log().count(silent), 1);
        QVERIFY(rec.boxes.empty());

        const qint64 ms = msUntil([&] { click(Command::Exit); }, [&] { return !window->isVisible(); });
        QVERIFY2(ms >= 0 && ms <= kAnswerWithinMs, qPrintable(QStringLiteral("Exit took %1 ms").arg(ms)));
    }

    void unplugWhileSilentIsHandledAtOnce() {
        QVERIFY(start(kSilentAfterPlugIn));
        QVERIFY(QTest::qWaitFor([&] { return log().contains(QString::fromLatin1(kSilentAdapterMessage)); }, 5000));
        const qint64 ms = msUntil([&] { sim->unplugAdapter(); },
                                  [&] { return log().contains(QStringLiteral("Adapter remove!")); });
        QVERIFY2(ms >= 0 && ms <= kAnswerWithinMs, qPrintable(QStringLiteral("the unplug took %1 ms").arg(ms)));
        QVERIFY(waitForWorker(*window));
        QVERIFY(window->widgets().disconnectedIndicator->isVisibleTo(window.get()));
        QCOMPARE(window->widgets().infoLabels[size_t(InfoLabel::StdName)]->text(), QStringLiteral("Servo Name: "));
    }

    void readKeepsTheWindowAnsweringAndRefusesASecondCommand() {
        QVERIFY(start(""));
        const QString readDone = QStringLiteral("Success read parameter!");
        int beatsDuringRead = 0;
        QTimer beat;
        beat.setInterval(5);
        connect(&beat, &QTimer::timeout, this, [&] {
            if (!log().contains(readDone)) ++beatsDuringRead;
        });
        beat.start();
        click(Command::Read);
        click(Command::Write);  // while Read runs
        QVERIFY(waitForWorker(*window));
        beat.stop();
        QVERIFY(log().contains(readDone));
        // The Read's pauses alone hold the worker for 100 ms.
        QVERIFY2(beatsDuringRead >= 2, qPrintable(QString::number(beatsDuringRead)));
        // Write always leaves one line (success or an error): it did not run.
        for (const QString& line : log()) QVERIFY2(!line.contains(QStringLiteral("write")), qPrintable(line));
        QVERIFY(!window->commandRunning());
    }

    void readAndWriteKeepTheirStatusLinesInOrder() {
        QVERIFY(start("name=AB*C,date=2021-1-31"));
        click(Command::Read);
        QVERIFY(waitForWorker(*window));
        click(Command::Write);
        QVERIFY(waitForWorker(*window));
        click(Command::Default);
        QVERIFY(waitForWorker(*window));
        QCOMPARE(log(), (QStringList{"Info:Servo Programmer 1.1", "Adapter plug-in!", "Servo plug-in!",
                                     "Success read parameter!", "Success write parameter!", "Success to default!"}));
        const auto& labels = window->widgets().infoLabels;
        QCOMPARE(labels[size_t(InfoLabel::StdName)]->text(), QStringLiteral("Servo Name: AB C"));
        QCOMPARE(labels[size_t(InfoLabel::StdManuf)]->text(), QStringLiteral("Manufacture: 2021/1/31"));
        QCOMPARE(labels[size_t(InfoLabel::StdFirm)]->text(), QStringLiteral("Firmware: V010602"));
        QVERIFY(rec.boxes.empty());
    }

    // The transfer's progress figures replace one another in the last line,
    // and the outcome follows them, as when the update held the window.
    void firmwareUpdateKeepsItsStatusLinesInOrder() {
        QVERIFY(start("name=SRV850"));
        QTemporaryDir dir;
        const QString file = firmwareFile(dir, 98);  // 100 lines: the last figure is 99%
        QVERIFY(!file.isEmpty());
        WindowDialogs dialogs;
        dialogs.errorBox = [&](const QString& caption, const QString& text) { rec.boxes.push_back({caption, text}); };
        dialogs.openFile = [&](OpenFilter) { return std::optional<QString>(file); };
        window->setDialogs(std::move(dialogs));
        click(Command::UPF);
        QVERIFY(waitForWorker(*window));
        QCOMPARE(log().mid(3, 3), (QStringList{"Boot Version:V1.0", "99%", "Success Update!"}));
        QVERIFY(rec.boxes.empty());
        // The poll runs again and announces the servo afresh.
        QVERIFY(QTest::qWaitFor([&] { return log().count(QStringLiteral("Servo plug-in!")) == 2; }, 3000));
    }

    // While the update waits for its file, the window answers, but neither
    // Exit, the window's close nor another command gets through; a refused
    // close is explained in a box.
    void firmwareUpdateRefusesExitAndOtherCommands() {
        QVERIFY(start(""));
        bool asked = false;
        WindowDialogs dialogs;
        dialogs.errorBox = [&](const QString& caption, const QString& text) { rec.boxes.push_back({caption, text}); };
        dialogs.openFile = [&](OpenFilter) {
            asked = true;
            click(Command::Exit);
            window->close();
            click(Command::Read);
            QTest::qWait(50);
            return std::optional<QString>();  // cancelled: the update's abort exit
        };
        window->setDialogs(std::move(dialogs));
        click(Command::UPF);
        QVERIFY(waitForWorker(*window));
        QVERIFY(asked);
        QVERIFY(window->isVisible());
        QCOMPARE(log().mid(3), (QStringList{"Boot Version:V1.0", "Error Update,please check connect."}));
        // Each refused close says why; the refused Read says nothing.
        QCOMPARE(int(rec.boxes.size()), 2);
        for (const auto& box : rec.boxes) QVERIFY2(box.text.contains(QStringLiteral("update")), qPrintable(box.text));
        // Once the update has ended, Exit closes the window again.
        click(Command::Exit);
        QVERIFY(!window->isVisible());
    }
};

QTEST_MAIN(ResponsiveWindowTest)
#include "ResponsiveWindowTest.moc"

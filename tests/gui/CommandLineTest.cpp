// servoprog as started from a shell: --version, a bad argument, a bad device
// and the --screenshot start-up on the simulated adapter.
#include <QImage>
#include <QProcess>
#include <QFile>
#include <QtTest>

#include "servoprog/BuildSettings.h"

// Runs the built servoprog binary as a child process and checks its exit code, its output and the
// file it writes.
class CommandLineTest : public QObject {
    Q_OBJECT

private:
    // exitCode is -1 when the run timed out and -2 when the process did not exit normally.
    struct Run {
        int exitCode;
        QString out, err;
    };
    // `platform`: offscreen on Linux; for the Windows program minimal, or
    // windows (the real one) for its screenshot.
    static Run run(const QStringList& args, const char* platform = SERVOPROG_PLATFORM) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
        // Removed so that a device set in the caller's environment cannot change what the program
        // starts with.
        env.remove(QStringLiteral("SERVOPROG_DEVICE"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(SERVOPROG_BINARY), args);
        // Waits up to 30 seconds; on timeout the process is killed and waited for again, so no
        // child outlives the test.
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return {-1, {}, QStringLiteral("timed out")};
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void version() {
        const Run r = run({QStringLiteral("--version")});
        QCOMPARE(r.exitCode, 0);
        // trimmed() drops the trailing newline before the output is compared with the build's
        // version.
        QCOMPARE(r.out.trimmed(), QStringLiteral("servoprog ") + QString::fromUtf8(servoprog::build::kVersion.data()));
    }

    // The expected exit codes are 2 for a refused command line and 1 for an unknown device.
    void badArgumentsAreRefused_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("timeout not a number") << QStringList{"--timeout", "soon"} << 2;
        QTest::newRow("timeout zero") << QStringList{"--timeout", "0"} << 2;
        QTest::newRow("stray argument") << QStringList{"file.svo"} << 2;
        // An exception that leaves start-up ends the application.
        QTest::newRow("unknown device") << QStringList{"--device", "bogus"} << 1;
    }
    void badArgumentsAreRefused() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        const Run r = run(args);
        QCOMPARE(r.exitCode, exitCode);
        // Each refusal must also explain itself on stderr.
        QVERIFY(!r.err.isEmpty());
    }

    void screenshotOfTheStartedWindow() {
        const QString file = QStringLiteral(SERVOPROG_SCREENSHOT);
        // Any screenshot left over is deleted first, so the image read below can only come from
        // this run.
        QFile::remove(file);
        const Run r = run({QStringLiteral("--device"), QStringLiteral("sim"), QStringLiteral("--screenshot"), file},
                          SERVOPROG_SCREENSHOT_PLATFORM);
        QCOMPARE(r.exitCode, 0);
        const QImage shot(file);
        // The image must have the window's fixed size, 746 by 612 pixels.
        QCOMPARE(shot.size(), QSize(746, 612));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"

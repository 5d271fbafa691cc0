// The firmware confirmation dialog: its layout and its answer.
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "gui/ConfirmDialog.h"

using servoprog::gui::ConfirmDialog;

// Drives the confirmation dialog modally and checks its geometry and its `confirmed` answer.
class ConfirmDialogTest : public QObject {
    Q_OBJECT

    // Shows the dialog modally and lets `answer` act on it once it is up.
    static void showAndAnswer(ConfirmDialog& dialog, const std::function<void()>& answer) {
        // A zero-delay timer fires only once exec() has entered its event loop, so `answer` acts
        // on the showing dialog. exec() then returns when that action closes it.
        QTimer::singleShot(0, &dialog, answer);
        dialog.exec();
    }

private slots:
    void layout() {
        ConfirmDialog dialog;
        // The dialog has a fixed size and no frame, and its answer starts at 0, meaning No.
        QCOMPARE(dialog.size(), QSize(442, 196));
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(dialog.confirmed, 0);
        // Each geometry is relative to the parent. `text` is null for the background picture and
        // the question label, which carry no caption to check.
        const struct {
            const char* name;
            QRect geometry;
            const char* text;
        } parts[] = {{"img1", {0, 0, 442, 196}, nullptr},
                     {"ilbl1", {16, 48, 417, 64}, nullptr},
                     {"btn1", {56, 138, 113, 33}, "Yes"},
                     {"btn2", {264, 138, 113, 33}, "No"}};
        for (const auto& part : parts) {
            auto* w = dialog.findChild<QWidget*>(QString::fromLatin1(part.name));
            QVERIFY2(w != nullptr, part.name);
            QCOMPARE(w->geometry(), part.geometry);
            if (part.text) QCOMPARE(qobject_cast<QPushButton*>(w)->text(), QString::fromLatin1(part.text));
        }
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("ilbl1"));
        // The question wraps within its 417-pixel-wide label at a 13-pixel font.
        QVERIFY(label->wordWrap());
        QCOMPARE(label->font().pixelSize(), 13);
    }

    // Each button sets the answer outright: Yes twice leaves 1, then No twice leaves 0. The dialog
    // hides after each answer.
    void yesAndNoSetTheAnswerWhateverItWas() {
        ConfirmDialog dialog;
        showAndAnswer(dialog, [&] { dialog.yesButton()->click(); });
        QCOMPARE(dialog.confirmed, 1);
        QVERIFY(!dialog.isVisible());
        showAndAnswer(dialog, [&] { dialog.yesButton()->click(); });
        QCOMPARE(dialog.confirmed, 1);
        showAndAnswer(dialog, [&] { dialog.noButton()->click(); });
        QCOMPARE(dialog.confirmed, 0);
        showAndAnswer(dialog, [&] { dialog.noButton()->click(); });
        QCOMPARE(dialog.confirmed, 0);
    }

    // Only Yes writes the firmware: any other way out of a showing is No, even
    // right after a showing that was answered Yes.
    void closingAnotherWayIsNo_data() {
        // `way` indexes the `ways` array in closingAnotherWayIsNo, so the rows must stay in that
        // array's order.
        QTest::addColumn<int>("way");
        QTest::newRow("Escape") << 0;
        QTest::newRow("window close") << 1;
        QTest::newRow("reject") << 2;
        QTest::newRow("hidden") << 3;
    }
    void closingAnotherWayIsNo() {
        QFETCH(int, way);
        ConfirmDialog dialog;
        const std::function<void()> ways[] = {
            [&] { QTest::keyClick(&dialog, Qt::Key_Escape); },
            [&] { dialog.close(); },
            [&] { dialog.reject(); },
            [&] { dialog.hide(); },
        };
        // A Yes showing comes first so that confirmed is 1; the 0 afterwards proves that the other
        // way out reset it.
        showAndAnswer(dialog, [&] { dialog.yesButton()->click(); });
        QCOMPARE(dialog.confirmed, 1);
        showAndAnswer(dialog, ways[way]);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.confirmed, 0);
    }

    void questionIsShownAsGiven() {
        ConfirmDialog dialog;
        // There is no space after "model."; the comparison shows the text is stored and returned
        // unchanged.
        const QString q = QStringLiteral("Unable to determine the current module model.The firmware you currently "
                                         "select is suitable for module [ AB1 ].");
        dialog.setQuestion(q);
        QCOMPARE(dialog.question(), q);
    }
};

QTEST_MAIN(ConfirmDialogTest)
#include "ConfirmDialogTest.moc"

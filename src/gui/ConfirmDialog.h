// The borderless dialog that asks whether a firmware file may be written
// when the module in the adapter cannot be told. Created hidden at start-up and
// shown modally by the firmware update, which composes the question and places
// the dialog; this class only carries the question and the answer.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace servoprog::gui {

class ClickablePicture;

class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConfirmDialog(QWidget* parent = nullptr);

    // The question shown by the next showing (ilbl1's caption).
    void setQuestion(const QString& text);
    QString question() const;

    // The answer of the last showing: 1 after Yes, 0 otherwise. Only Yes lets
    // the firmware be written, so every other way out (No, Escape, the
    // window's close, reject(), hiding) is No, whatever an earlier showing
    // answered: each showing starts at No, and a close other than accept()
    // sets it to No.
    int confirmed = 0;

    QPushButton* yesButton() const { return btn1_; }
    QPushButton* noButton() const { return btn2_; }

    void done(int result) override;

public slots:
    void bannerPressed(Qt::MouseButton button);
    void yesClicked();
    void noClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ClickablePicture* background_ = nullptr;
    QLabel* questionLabel_ = nullptr;
    QPushButton* btn1_ = nullptr;
    QPushButton* btn2_ = nullptr;
};

}  // namespace servoprog::gui

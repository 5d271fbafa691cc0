// Form2: the borderless dialog that asks whether a firmware file may be written
// when the module in the adapter cannot be told. Created hidden at start-up and
// shown modally by the firmware update.
#pragma once

#include <QDialog>

class QLabel;

namespace servoprog::gui {

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    // The question shown by the next showing.
    void setQuestion(const QString& text);
    QString question() const;

    // The answer: 1 after Yes, 0 after No; 0 when created. Kept between
    // showings.
    int Confirmed = 0;

private:
    QLabel* ilbl1_ = nullptr;
};

}  // namespace servoprog::gui

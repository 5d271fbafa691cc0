// A level field of the overload protection: a number with one decimal and a
// unit ("60.0 %", "1.5 S") in the locale's decimal separator.
//
// The editor model owns the value. The field keeps the exact value the model
// holds (not rounded to the decimal it shows), shows a value set from code as
// it is even outside the user's range, and hands the user's arrows to the
// model instead of stepping itself.
#pragma once

#include <QDoubleSpinBox>

namespace servoprog::gui {

class UnitSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    UnitSpinBox(const QString& unit, char decimalSeparator, QWidget* parent = nullptr);

    // Shows `value`; the user's range is [minimum, maximum], widened to take
    // in a value that lies outside it. Emits nothing.
    void showValue(double value, double minimum, double maximum);

    // Hands the steps to the model (userStepped) instead of stepping.
    void stepBy(int steps) override;

signals:
    // The user's arrows, wheel or Page keys: a number of steps.
    void userStepped(int steps);
    // The user typed a value and confirmed it (Enter or leaving the field).
    void userEntered(double value);

protected:
    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;

private:
    char separator_;
};

}  // namespace servoprog::gui

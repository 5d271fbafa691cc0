#include "gui/UnitSpinBox.h"

#include <algorithm>

#include <QLocale>

#include "core/params/EditorModel.h"

namespace servoprog::gui {

UnitSpinBox::UnitSpinBox(const QString& unit, char decimalSeparator, QWidget* parent)
    : QDoubleSpinBox(parent), separator_(decimalSeparator) {
    // Parsing must use the same separator the text is written with.
    QLocale locale = QLocale().decimalPoint() == QChar::fromLatin1(decimalSeparator) ? QLocale() : QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    setLocale(locale);
    // Enough decimals to keep the model's value exactly; one is shown.
    setDecimals(6);
    setSuffix(QLatin1Char(' ') + unit);
    setKeyboardTracking(false);
    setAccelerated(true);
    connect(this, &QDoubleSpinBox::valueChanged, this, &UnitSpinBox::userEntered);
}

void UnitSpinBox::showValue(double value, double minimum, double maximum) {
    const QSignalBlocker block(this);
    setRange(std::min(value, minimum), std::max(value, maximum));
    setValue(value);
}

QString UnitSpinBox::textFromValue(double value) const {
    return QString::fromStdString(params::formatOneDecimal(value, separator_));
}

double UnitSpinBox::valueFromText(const QString& text) const {
    // The text still shows the current value: keep it exactly, so leaving the
    // field does not round the model's value to the shown decimal.
    if (text == prefix() + textFromValue(value()) + suffix() || text == textFromValue(value())) return value();
    return QDoubleSpinBox::valueFromText(text);
}

void UnitSpinBox::stepBy(int steps) { emit userStepped(steps); }

}  // namespace servoprog::gui

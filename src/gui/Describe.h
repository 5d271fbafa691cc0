// What a control tells its user beyond its picture: the name a screen reader
// speaks for it and a description, which is its tooltip as well.
#pragma once

#include <QString>
#include <QWidget>

namespace servoprog::gui {

inline void describeControl(QWidget* control, const QString& name, const QString& description) {
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
    control->setToolTip(description);
}

}  // namespace servoprog::gui

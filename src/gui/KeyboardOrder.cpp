/*
 * Sets the Tab order of the window. keyboardOrder lists the standard page's sliders, the
 * lost-signal list, its check boxes and level fields, then the compact page's controls, the
 * commands, the status log and the two links. applyKeyboardOrder chains the list so that Tab walks
 * it in this order.
 */
#include "gui/KeyboardOrder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

#include "gui/ClickablePicture.h"
#include "gui/CornerButton.h"
#include "gui/EditorPages.h"
#include "gui/MainWindowLayout.h"
#include "gui/StatusLog.h"
#include "gui/UnitSpinBox.h"

namespace servoprog::gui {

using params::CheckBox;
using params::TrackBar;

QList<QWidget*> keyboardOrder(const MainWindowWidgets& w, const EditorPages& pages) {
    QList<QWidget*> order;
    for (auto c : {TrackBar::Angle, TrackBar::Neutral, TrackBar::Damping, TrackBar::PWM, TrackBar::Sensitivity})
        order << pages.slider(c);
    order << pages.combo(params::Combo::LostSignal);
    for (auto c : {CheckBox::SoftStart, CheckBox::Inversion, CheckBox::NarrowBand, CheckBox::SSR,
                   CheckBox::OverloadProtection})
        order << pages.checkBox(c);
    // kAllSpins runs row by row, PWM field before time field.
    for (auto c : params::kAllSpins) order << pages.spin(c);  // level 1 PWM, level 1 time, level 2 PWM, ...
    order << pages.slider(TrackBar::CompactPower) << pages.slider(TrackBar::ProPtl)
          << pages.checkBox(CheckBox::CompactInversion);
    for (CornerButton* command : w.commands) order << command;
    order << w.statusLog << w.supportLink << w.makerLink;
    return order;
}

void applyKeyboardOrder(const QList<QWidget*>& order) {
    // Each call links one neighbouring pair; a list of fewer than two widgets sets nothing.
    for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace servoprog::gui

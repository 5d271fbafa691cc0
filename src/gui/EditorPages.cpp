#include "gui/EditorPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QThread>
#include <QWidget>

#include "gui/Describe.h"
#include "gui/EnterKey.h"
#include "gui/Fonts.h"
#include "gui/UnitSpinBox.h"
#include "core/params/Settings.h"

namespace servoprog::gui {
namespace {

using params::CheckBox;
using params::Combo;
using params::EditorModel;
using params::Label;
using params::Spin;
using params::TrackBar;
using Aspect = EditorModel::Aspect;

// Where each control sits on its page (page pixels). Sliders have their
// caption 18 pixels above them; the standard page's left column holds the
// sliders and the lost-signal list, the right column the check boxes and the
// overload levels, above the information box at (360, 232).
constexpr std::array<QRect, params::kTrackBarCount> kSliderPlaces{{
    {24, 70, 300, 22},   // angle
    {24, 122, 300, 22},  // neutral
    {24, 174, 300, 22},  // damping
    {24, 226, 300, 22},  // PWM power
    {24, 278, 300, 22},  // sensitivity
    {24, 330, 300, 22},  // pulse range (never shown)
    {64, 70, 300, 22},   // compact: PWM power
    {64, 122, 300, 22},  // compact: ProPTL
}};

constexpr std::array<QPoint, params::kCheckBoxCount> kCheckBoxPlaces{{
    {360, 52},   // soft start
    {490, 52},   // inversion
    {360, 78},   // narrow band
    {490, 78},   // SSR
    {360, 110},  // overload protection
    {64, 146},   // ck1
}};

// Level rows: PWM limit, then time.
constexpr std::array<QRect, params::kSpinCount> kSpinPlaces{{
    {424, 138, 84, 24},  // level 1 PWM
    {514, 138, 84, 24},  // level 1 time
    {424, 166, 84, 24},  // level 2 PWM
    {514, 166, 84, 24},  // level 2 time
    {424, 194, 84, 24},  // level 3 PWM
    {514, 194, 84, 24},  // level 3 time
}};

constexpr std::array<QRect, params::kComboCount> kComboPlaces{{
    {184, 306, 170, 24},  // lost signal
}};

struct LabelPlace {
    QPoint at;
    params::Page page;
};

constexpr std::array<LabelPlace, params::kLabelCount> kLabelPlaces{{
    {{24, 312}, params::Page::Standard},   // pulse range (never shown)
    {{24, 52}, params::Page::Standard},    // angle
    {{24, 208}, params::Page::Standard},   // PWM power
    {{24, 156}, params::Page::Standard},   // damping
    {{24, 260}, params::Page::Standard},   // sensitivity
    {{24, 104}, params::Page::Standard},   // neutral
    {{24, 310}, params::Page::Standard},   // lost signal
    {{360, 142}, params::Page::Standard},  // level 1
    {{360, 170}, params::Page::Standard},  // level 2
    {{360, 198}, params::Page::Standard},  // level 3
    {{64, 104}, params::Page::Compact},    // compact: ProPTL
    {{64, 52}, params::Page::Compact},     // compact: PWM power
}};

constexpr auto kSliderStyle = R"(
QSlider::groove:horizontal { height: 4px; background: #141414; border: 1px solid #4a4a4a; border-radius: 2px; }
QSlider::sub-page:horizontal { background: #a31d1d; border: 1px solid #4a4a4a; border-radius: 2px; }
QSlider::handle:horizontal { width: 10px; margin: -7px 0; border-radius: 3px; border: 1px solid #1e1e1e;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e6e6e6, stop:1 #8c8c8c); }
QSlider::sub-page:horizontal:disabled { background: #4a4a4a; }
QSlider::handle:horizontal:disabled { background: #6a6a6a; }
)";

// Check boxes, the level fields and the list keep the platform's own drawing
// (native indicators and arrows); only their colours are set.
void paintCheckBox(QCheckBox* b) {
    QPalette pal = b->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8a, 0x8a, 0x8a));
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Disabled, QPalette::Base, QColor(0x9a, 0x9a, 0x9a));
    b->setPalette(pal);
}

// The level fields: blue bold text on a white face, no visible border.
void paintSpin(QDoubleSpinBox* f) {
    QPalette pal = f->palette();
    pal.setColor(QPalette::Text, Qt::blue);
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x78, 0xa8));
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Disabled, QPalette::Base, QColor(0xc8, 0xc8, 0xc8));
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Disabled, QPalette::Window, QColor(0xc8, 0xc8, 0xc8));
    f->setPalette(pal);
    f->setFrame(false);
    f->setAutoFillBackground(true);
}

void paintCombo(QComboBox* box) {
    QPalette pal = box->palette();
    pal.setColor(QPalette::ButtonText, Qt::black);
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Highlight, QColor(0xa3, 0x1d, 0x1d));
    box->setPalette(pal);
}

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The caption font of the standard page (Arial bold 13 px, white).
QFont captionFont() { return arial(13, true); }

// A setting's control tells what the setting does, its range and unit, in
// the settings table's words (servoctl --help prints the same), and a
// screen reader names it by the table's title.
void describeSetting(QWidget* control, const params::SettingInfo& s) {
    QString tip = qs(s.help);
    const QString range = QString::fromStdString(params::settingRange(s));
    switch (s.kind) {
        case params::SettingKind::Integer:
        case params::SettingKind::Decimal: tip += QStringLiteral("\nRange: ") + range; break;
        case params::SettingKind::Choice: tip += QStringLiteral("\nValues: ") + range; break;
        case params::SettingKind::Switch: break;
    }
    if (!s.disabledWhile.empty()) tip += QStringLiteral("\nDisabled while ") + qs(s.disabledWhile);
    describeControl(control, qs(s.title), tip);
}

}  // namespace

EditorPages::EditorPages(params::EditorModel& model, QWidget* standardPage, QWidget* compactPage)
    : model_(model), standardPage_(standardPage), compactPage_(compactPage) {
    build();
    mirrorAll();
    model_.addListener(this);
}

EditorPages::~EditorPages() { model_.removeListener(this); }

QWidget* EditorPages::pageFor(params::Page page) const {
    return page == params::Page::Compact ? compactPage_ : standardPage_;
}

void EditorPages::build() {
    for (auto c : params::kAllLabels) {
        const auto& place = kLabelPlaces[index(c)];
        auto* l = new QLabel(pageFor(place.page));
        l->setObjectName(qs(params::componentName(c)));
        l->setFont(captionFont());
        l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        l->move(place.at);
        labels_[index(c)] = l;
    }
    // The angle caption carries the colour #475056 as its background; the caption is
    // drawn transparent, so the colour stays unseen as in the original.
    {
        QPalette pal = labels_[index(Label::Angle)]->palette();
        pal.setColor(QPalette::Window, QColor(0x47, 0x50, 0x56));
        labels_[index(Label::Angle)]->setPalette(pal);
    }

    for (auto c : params::kAllTrackBars) {
        auto* s = new QSlider(Qt::Horizontal, pageFor(params::pageOf(c)));
        s->setObjectName(qs(params::componentName(c)));
        s->setGeometry(kSliderPlaces[index(c)]);
        s->setStyleSheet(QString::fromLatin1(kSliderStyle));
        s->setRange(model_.minimum(c), model_.maximum(c));  // fixed: the settings table's range
        s->setPageStep(c == TrackBar::Sensitivity || c == TrackBar::PpmRange ? 1 : 10);
        QObject::connect(s, &QSlider::valueChanged, s, [this, c](int v) { toModel([this, c, v] { model_.setPosition(c, v); }); });
        describeSetting(s, params::settingFor(c));
        sliders_[index(c)] = s;
    }

    for (auto c : params::kAllCheckBoxes) {
        auto* b = new QCheckBox(qs(model_.text(c)), pageFor(params::pageOf(c)));
        b->setObjectName(qs(params::componentName(c)));
        b->setFont(captionFont());
        paintCheckBox(b);
        b->move(kCheckBoxPlaces[index(c)]);
        b->adjustSize();
        QObject::connect(b, &QCheckBox::toggled, b, [this, c](bool on) { toModel([this, c, on] { model_.setChecked(c, on); }); });
        describeSetting(b, params::settingFor(c));
        actOnEnter(b);
        checkBoxes_[index(c)] = b;
    }

    const char separator = model_.decimalSeparator();
    for (auto c : params::kAllSpins) {
        auto* f = new UnitSpinBox(qs(model_.spinUnit(c)), separator, standardPage_);
        f->setObjectName(qs(params::componentName(c)));
        f->setFont(captionFont());
        paintSpin(f);
        f->setGeometry(kSpinPlaces[index(c)]);
        f->setSingleStep(model_.spinStep(c));
        QObject::connect(f, &UnitSpinBox::userStepped, f,
                         [this, c](int steps) { toModel([this, c, steps] { model_.userStepSpin(c, steps); }); });
        QObject::connect(f, &UnitSpinBox::userEntered, f, [this, c](double v) {
            toModel([this, c, v] {
                model_.userSetSpinValue(c, v);
                // The model may clamp or ignore the value: show what it holds.
                spinChanged(c, Aspect::Value);
            });
        });
        describeSetting(f, params::settingFor(c));
        spins_[index(c)] = f;
    }

    for (auto c : params::kAllCombos) {
        auto* box = new QComboBox(standardPage_);
        box->setObjectName(qs(params::componentName(c)));
        box->setEditable(false);
        box->setFont(arial(12));
        paintCombo(box);
        box->setGeometry(kComboPlaces[index(c)]);
        for (const auto& item : model_.items(c)) box->addItem(QString::fromStdString(item));
        QObject::connect(box, &QComboBox::currentIndexChanged, box,
                         [this, c](int i) { toModel([this, c, i] { model_.setItemIndex(c, i); }); });
        describeSetting(box, params::settingFor(c));
        actOnEnter(box);
        combos_[index(c)] = box;
    }
    // On Linux a screen reader names a drop-down list by its label and speaks
    // the chosen item as its name.
    labels_[index(Label::LostSignal)]->setBuddy(combos_[index(Combo::LostSignal)]);
}

void EditorPages::mirrorAll() {
    for (auto aspect : {Aspect::Value, Aspect::Enabled, Aspect::Visible, Aspect::Caption}) {
        for (auto c : params::kAllTrackBars) trackBarChanged(c, aspect);
        for (auto c : params::kAllCheckBoxes) checkBoxChanged(c, aspect);
        for (auto c : params::kAllSpins) spinChanged(c, aspect);
        for (auto c : params::kAllCombos) comboChanged(c, aspect);
        for (auto c : params::kAllLabels) labelChanged(c, aspect);
    }
}

void EditorPages::toModel(std::function<void()> change) {
    if (toModel_) {
        toModel_(std::move(change));
    } else {
        change();
    }
}

void EditorPages::show(std::function<void()> mirror) {
    if (QThread::currentThread() == guiContext_.thread()) {
        mirror();
    } else {
        QMetaObject::invokeMethod(&guiContext_, std::move(mirror), Qt::QueuedConnection);
    }
}

// Each callback takes down what the model holds now, on the model's thread,
// and shows it on the GUI thread.
void EditorPages::trackBarChanged(TrackBar c, Aspect aspect) {
    QSlider* s = sliders_[index(c)];
    switch (aspect) {
        case Aspect::Value:
            show([s, v = model_.position(c)] {
                const QSignalBlocker block(s);
                s->setValue(v);
            });
            break;
        case Aspect::Enabled: show([s, on = model_.isEnabled(c)] { s->setEnabled(on); }); break;
        case Aspect::Visible: show([s, on = model_.isVisible(c)] { s->setVisible(on); }); break;
        case Aspect::Caption: break;
    }
}

void EditorPages::checkBoxChanged(CheckBox c, Aspect aspect) {
    QCheckBox* b = checkBoxes_[index(c)];
    switch (aspect) {
        case Aspect::Value:
            show([b, on = model_.isChecked(c)] {
                const QSignalBlocker block(b);
                b->setChecked(on);
            });
            break;
        case Aspect::Enabled: show([b, on = model_.isEnabled(c)] { b->setEnabled(on); }); break;
        case Aspect::Visible:
        case Aspect::Caption: break;
    }
}

void EditorPages::spinChanged(Spin c, Aspect aspect) {
    UnitSpinBox* f = spins_[index(c)];
    switch (aspect) {
        case Aspect::Value:
            show([f, v = model_.spinValue(c), lo = model_.spinMinimum(c), hi = model_.spinMaximum(c)] {
                f->showValue(v, lo, hi);
            });
            break;
        case Aspect::Enabled: show([f, on = model_.isEnabled(c)] { f->setEnabled(on); }); break;
        case Aspect::Visible:
        case Aspect::Caption: break;
    }
}

void EditorPages::comboChanged(Combo c, Aspect aspect) {
    QComboBox* box = combos_[index(c)];
    switch (aspect) {
        case Aspect::Value:
            show([box, i = model_.itemIndex(c)] {
                const QSignalBlocker block(box);
                box->setCurrentIndex(i);
            });
            break;
        case Aspect::Enabled: show([box, on = model_.isEnabled(c)] { box->setEnabled(on); }); break;
        case Aspect::Visible:
        case Aspect::Caption: break;
    }
}

void EditorPages::labelChanged(Label c, Aspect aspect) {
    QLabel* l = labels_[index(c)];
    switch (aspect) {
        case Aspect::Caption:
            show([l, text = QString::fromStdString(model_.caption(c))] {
                l->setText(text);
                l->adjustSize();
            });
            break;
        case Aspect::Visible: show([l, on = model_.isVisible(c)] { l->setVisible(on); }); break;
        case Aspect::Value:
        case Aspect::Enabled: break;
    }
}

}  // namespace servoprog::gui

/*
 * Implements the widget-free parameter editor. Fixed tables give each control its name, caption
 * label, page, unit and start caption, while ranges, steps and start values come from settingFor.
 * Every setter stores only a real change and tells each listener through notify. Track bars and
 * check boxes then run their handler, which may call further setters, so one change can cascade: a
 * narrow-band click rescales the angle, and that rewrites the angle caption. Numbers with one
 * decimal go through formatOneDecimal with the editor's separator.
 */
#include "core/params/EditorModel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "core/params/Settings.h"

namespace servoprog::params {
namespace {

// Turns a control enum into its index in the per-kind state arrays and info tables; each table
// below must list its entries in the enum's declaration order for this index to line up.
template <typename E>
constexpr std::size_t idx(E e) {
    return static_cast<std::size_t>(e);
}

// Ranges, steps and start values come from the settings table.
struct TrackBarInfo {
    std::string_view name;
    Label caption;
    Page page;
};

// Indexed by idx(TrackBar) in componentName, captionLabel and pageOf, so the row order must match
// the TrackBar enum.
constexpr std::array<TrackBarInfo, kTrackBarCount> kTrackBarInfo{{
    {"rztrAngle", Label::Angle, Page::Standard},
    {"rztrNeutral", Label::Neutral, Page::Standard},
    {"rztrDamping", Label::Damping, Page::Standard},
    {"rztrPWM", Label::Pwm, Page::Standard},
    {"rztrSensi", Label::Sensitivity, Page::Standard},
    {"rztrPPM", Label::PpmRange, Page::Standard},
    {"rztr3", Label::CompactPower, Page::Compact},
    {"rztr2", Label::CompactProPtl, Page::Compact},
}};

struct CheckBoxInfo {
    std::string_view name;
    std::string_view text;
    Page page;
};

// CompactInversion shares the text "Inversion" with the standard box; only the name and page tell
// them apart.
constexpr std::array<CheckBoxInfo, kCheckBoxCount> kCheckBoxInfo{{
    {"ckSoftStart", "Soft Start", Page::Standard},
    {"ckInv", "Inversion", Page::Standard},
    {"ckNB", "Narrow Band", Page::Standard},
    {"ckSSR", "SANWA SSR", Page::Standard},
    {"ckOLpro", "Over Load Protection", Page::Standard},
    {"ck1", "Inversion", Page::Compact},
}};

struct SpinInfo {
    std::string_view name;
    std::string_view unit;  // shown after the value: "0.0 %", "0.0 S"
};

// The unit is appended after a blank by spinText.
constexpr std::array<SpinInfo, kSpinCount> kSpinInfo{{
    {"edtL1PWM", "%"},
    {"edtL1Time", "S"},
    {"edtL2PWM", "%"},
    {"edtL2Time", "S"},
    {"edtL3PWM", "%"},
    {"edtL3Time", "S"},
}};

// visible is the label's start visibility, copied into labels_ by the constructor; only the PPM
// range label starts hidden.
struct LabelInfo {
    std::string_view name;
    std::string_view start;
    bool visible;
};

// Start captions; the change handlers replace them with their own texts.
constexpr std::array<LabelInfo, kLabelCount> kLabelInfo{{
    {"lbl1", "PPM Range:", false},
    {"lbl2", "Servo Angle:", true},
    {"lbl3", "PWM Power:", true},
    {"lbl4", "Damping Factor: ", true},
    {"lbl5", "Sensitivity : ", true},
    {"lbl6", "Servo Neutral:", true},
    {"lbl7", "Lose PPM Protection", true},
    {"lbl8", "Level 1: ", true},
    {"lbl9", "Level 2: ", true},
    {"lbl10", "Level 3: ", true},
    {"lbl12", "ProPTL:", true},
    {"lbl13", "PWM Power:", true},
}};

constexpr std::string_view kComboNames[kComboCount] = {"cbbLostPPM"};

// A function-local static built on first use; every combo returns this one list, and setItemIndex
// bounds indices by its size of three, so valid indices are -1..2.
const std::vector<std::string>& lostPpmItems() {
    static const std::vector<std::string> items{"Release", "Keep Position", "Go Neutral Position"};
    return items;
}

// Indexed by the sensitivity track bar position through textAt.
constexpr std::string_view kSensitivityNames[] = {"Ultra High", "High", "Midium", "Low"};
// Indexed by the PPM range position; entries 0 and 3 carry the same text.
constexpr std::string_view kPpmRangeTexts[] = {"500~2500 us", "900~2100 us", "1100~1900 us", "500~2500 us"};

template <std::size_t N>
std::string_view textAt(const std::string_view (&table)[N], int position) {
    // A position outside the table gives an empty view, so the caption ends right after its
    // prefix, e.g. "PPM Range: ".
    return position >= 0 && static_cast<std::size_t>(position) < N ? table[position] : std::string_view{};
}

// The SSR mode narrows the travel by 100/247. The factor is the 80-bit
// extended constant the servo's original editor used, a hair below the exact
// quotient, so that 247 becomes 99 rather than 100; the servos out there were
// programmed with that rescaling.
constexpr long double kSsrNarrowFactor = 0.40485829959514166838L;
// Leaving SSR multiplies and truncates: 99 * 2.47 = 244.53 gives 244, so narrowing 247 to 99 and
// widening back ends at 244, not 247.
constexpr double kSsrWidenFactor = 2.47;

// Worked case: angle 100 gives 100 * 0.40485... = 40.48, truncated to 40; the integer branch gives
// 9999 / 247 = 40 as well.
int ssrNarrowedAngle(int angle) {
#if LDBL_MANT_DIG >= 64
    return static_cast<int>(angle * kSsrNarrowFactor);
#else
    // Without an 80-bit type (MSVC) the constant would round up to the exact
    // quotient; below it, the product truncates one lower exactly where
    // angle * 100 is a multiple of 247 (angles are positive).
    return (angle * 100 - 1) / 247;
#endif
}

}  // namespace

// Each lookup reads its table directly at idx(c).
std::string_view componentName(TrackBar c) { return kTrackBarInfo[idx(c)].name; }
std::string_view componentName(CheckBox c) { return kCheckBoxInfo[idx(c)].name; }
std::string_view componentName(Spin c) { return kSpinInfo[idx(c)].name; }
std::string_view componentName(Combo c) { return kComboNames[idx(c)]; }
std::string_view componentName(Label c) { return kLabelInfo[idx(c)].name; }
Label captionLabel(TrackBar c) { return kTrackBarInfo[idx(c)].caption; }
Page pageOf(TrackBar c) { return kTrackBarInfo[idx(c)].page; }
Page pageOf(CheckBox c) { return kCheckBoxInfo[idx(c)].page; }

std::string formatOneDecimal(long double value, char separator) {
    // Round the exact binary value to tenths, halves away from zero. With an
    // 80-bit long double the product by 10 is exact for every double input.
    const long double tenths = std::round(value * 10.0L);
    // tenths is already whole, so this conversion is exact; -0.04 rounds to -0.0, whole becomes 0
    // and prints "0.0" without a sign, while -0.25 gives -3 and "-0.3".
    const long long whole = static_cast<long long>(tenths);
    const long long magnitude = whole < 0 ? -whole : whole;
    std::string text = whole < 0 ? "-" : "";
    // Whole part and single decimal digit from the tenths magnitude: 604 gives "60" and '4'.
    text += std::to_string(magnitude / 10);
    text += separator;
    text += static_cast<char>('0' + magnitude % 10);
    return text;
}

// No handler runs here, so captions keep their start texts until startupRefresh. Spin fields start
// disabled and stay so until overloadClicked sees the overload box ticked.
EditorModel::EditorModel() {
    // The pulse range track bar never shows; it only carries the pulse range setting.
    for (auto c : kAllTrackBars) trackBars_[idx(c)] = {static_cast<int>(settingFor(c).start), true, c != TrackBar::PpmRange};
    for (auto c : kAllSpins) spins_[idx(c)] = {settingFor(c).start, false};
    for (auto c : kAllCheckBoxes) checkBoxes_[idx(c)] = {settingFor(c).start != 0, true};
    for (auto c : kAllCombos) combos_[idx(c)] = {static_cast<int>(settingFor(c).start), true};
    for (auto c : kAllLabels) labels_[idx(c)] = {std::string(kLabelInfo[idx(c)].start), kLabelInfo[idx(c)].visible};
}

// Listeners are not copied, and neither notifications nor handlers run, so the copy can be changed
// without touching the window.
void EditorModel::copyStateFrom(const EditorModel& other) {
    trackBars_ = other.trackBars_;
    checkBoxes_ = other.checkBoxes_;
    spins_ = other.spins_;
    combos_ = other.combos_;
    labels_ = other.labels_;
    separator_ = other.separator_;
}

void EditorModel::addListener(Listener* listener) {
    // Null and already-registered pointers are ignored, so each listener gets each callback once,
    // in order of registration.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void EditorModel::removeListener(Listener* listener) {
    // Removes every occurrence; a pointer that was never added leaves the list unchanged.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void EditorModel::setDecimalSeparator(char separator) { separator_ = separator; }
char EditorModel::decimalSeparator() const { return separator_; }

template <typename Control>
void EditorModel::notify(Control c, Aspect aspect) {
    for (auto* l : listeners_) {
        if constexpr (std::is_same_v<Control, TrackBar>) l->trackBarChanged(c, aspect);
        else if constexpr (std::is_same_v<Control, CheckBox>) l->checkBoxChanged(c, aspect);
        else if constexpr (std::is_same_v<Control, Spin>) l->spinChanged(c, aspect);
        else if constexpr (std::is_same_v<Control, Combo>) l->comboChanged(c, aspect);
        else l->labelChanged(c, aspect);
    }
}

// Runs before the handler changes anything, so a listener sees the handler name first and then
// each change the handler makes.
void EditorModel::announce(std::string_view handler) {
    for (auto* l : listeners_) l->handlerRan(handler);
}

std::string EditorModel::oneDecimal(long double value) const { return formatOneDecimal(value, separator_); }

// The compact handlers compactPowerChanged and proptlChanged are not run here, so the compact
// captions keep their start texts until their bars change.
void EditorModel::startupRefresh() {
    ppmRangeChanged();
    angleChanged();
    pwmChanged();
    dampingChanged();
    sensitivityChanged();
    neutralChanged();
}

// --- Track bars ---

int EditorModel::position(TrackBar c) const { return trackBars_[idx(c)].position; }
int EditorModel::minimum(TrackBar c) const { return static_cast<int>(settingFor(c).minimum); }
int EditorModel::maximum(TrackBar c) const { return static_cast<int>(settingFor(c).maximum); }

// The clamped value is what gets compared with the stored one, so setting a bar already at its
// maximum to anything higher does nothing and runs no handler.
void EditorModel::setPosition(TrackBar c, int position) {
    const int clamped = std::clamp(position, minimum(c), maximum(c));
    auto& bar = trackBars_[idx(c)];
    if (clamped == bar.position) return;
    bar.position = clamped;
    notify(c, Aspect::Value);
    runChangeHandler(c);
}

// The switch names every TrackBar, so every bar has exactly one change handler.
void EditorModel::runChangeHandler(TrackBar c) {
    switch (c) {
    case TrackBar::Angle: angleChanged(); break;
    case TrackBar::Neutral: neutralChanged(); break;
    case TrackBar::Damping: dampingChanged(); break;
    case TrackBar::PWM: pwmChanged(); break;
    case TrackBar::Sensitivity: sensitivityChanged(); break;
    case TrackBar::PpmRange: ppmRangeChanged(); break;
    case TrackBar::CompactPower: compactPowerChanged(); break;
    case TrackBar::ProPtl: proptlChanged(); break;
    }
}

// --- Check boxes ---

bool EditorModel::isChecked(CheckBox c) const { return checkBoxes_[idx(c)].checked; }
std::string_view EditorModel::text(CheckBox c) const { return kCheckBoxInfo[idx(c)].text; }

// The state is stored before the click handler runs, so the handler reads the new state.
void EditorModel::setChecked(CheckBox c, bool checked) {
    auto& box = checkBoxes_[idx(c)];
    if (box.checked == checked) return;
    box.checked = checked;
    notify(c, Aspect::Value);
    runClickHandler(c);
}

void EditorModel::runClickHandler(CheckBox c) {
    switch (c) {
    case CheckBox::NarrowBand: narrowBandClicked(); break;
    case CheckBox::SSR: ssrClicked(); break;
    case CheckBox::OverloadProtection: overloadClicked(); break;
    case CheckBox::SoftStart:
    case CheckBox::Inversion:
    case CheckBox::CompactInversion: break;  // no click handler
    }
}

// --- Spin fields ---

double EditorModel::spinValue(Spin c) const { return spins_[idx(c)].value; }
double EditorModel::spinMinimum(Spin c) const { return settingFor(c).minimum; }
double EditorModel::spinMaximum(Spin c) const { return settingFor(c).maximum; }
double EditorModel::spinStep(Spin c) const { return settingFor(c).step; }
std::string_view EditorModel::spinUnit(Spin c) const { return kSpinInfo[idx(c)].unit; }

// With separator ',' a value of 60.392 shows as "60,4 %".
std::string EditorModel::spinText(Spin c) const {
    return oneDecimal(spinValue(c)) + " " + std::string(spinUnit(c));
}

// Exact comparison of doubles; no clamping, no enabled check and no handler, unlike
// userSetSpinValue.
void EditorModel::setSpinValue(Spin c, double value) {
    auto& spin = spins_[idx(c)];
    if (spin.value == value) return;
    spin.value = value;
    notify(c, Aspect::Value);
}

void EditorModel::userSetSpinValue(Spin c, double value) {
    // NaN is dropped before std::clamp, whose comparisons could not order it.
    if (!isEnabled(c) || std::isnan(value)) return;
    setSpinValue(c, std::clamp(value, spinMinimum(c), spinMaximum(c)));
}

// steps may be negative; the sum is clamped by userSetSpinValue, and a disabled field ignores the
// step.
void EditorModel::userStepSpin(Spin c, int steps) {
    userSetSpinValue(c, spinValue(c) + steps * spinStep(c));
}

// --- Drop-down list ---

int EditorModel::itemIndex(Combo c) const { return combos_[idx(c)].index; }
// The combo argument is unused: the lost-signal list is the only item list.
const std::vector<std::string>& EditorModel::items(Combo) const { return lostPpmItems(); }

void EditorModel::setItemIndex(Combo c, int index) {
    auto& combo = combos_[idx(c)];
    // Rejected indices are ignored silently; no handler runs for a combo change.
    if (index < -1 || index >= static_cast<int>(items(c).size()) || index == combo.index) return;
    combo.index = index;
    notify(c, Aspect::Value);
}

// --- Labels ---

const std::string& EditorModel::caption(Label c) const { return labels_[idx(c)].caption; }

void EditorModel::setCaption(Label c, std::string caption) {
    auto& label = labels_[idx(c)];
    // Setting the same text again sends no Caption notification.
    if (label.caption == caption) return;
    label.caption = std::move(caption);
    notify(c, Aspect::Caption);
}

// --- Enabled state and visibility ---

bool EditorModel::isEnabled(TrackBar c) const { return trackBars_[idx(c)].enabled; }
bool EditorModel::isEnabled(CheckBox c) const { return checkBoxes_[idx(c)].enabled; }
bool EditorModel::isEnabled(Spin c) const { return spins_[idx(c)].enabled; }
bool EditorModel::isEnabled(Combo c) const { return combos_[idx(c)].enabled; }

namespace {
// Stores the new value and reports whether it differed; the enabled and visible setters notify
// only on true.
template <typename State>
bool change(State& field, State value) {
    if (field == value) return false;
    field = value;
    return true;
}
}  // namespace

void EditorModel::setEnabled(TrackBar c, bool e) {
    if (change(trackBars_[idx(c)].enabled, e)) notify(c, Aspect::Enabled);
}
void EditorModel::setEnabled(CheckBox c, bool e) {
    if (change(checkBoxes_[idx(c)].enabled, e)) notify(c, Aspect::Enabled);
}
void EditorModel::setEnabled(Spin c, bool e) {
    if (change(spins_[idx(c)].enabled, e)) notify(c, Aspect::Enabled);
}
void EditorModel::setEnabled(Combo c, bool e) {
    if (change(combos_[idx(c)].enabled, e)) notify(c, Aspect::Enabled);
}

bool EditorModel::isVisible(TrackBar c) const { return trackBars_[idx(c)].visible; }
bool EditorModel::isVisible(Label c) const { return labels_[idx(c)].visible; }
void EditorModel::setVisible(TrackBar c, bool v) {
    if (change(trackBars_[idx(c)].visible, v)) notify(c, Aspect::Visible);
}
void EditorModel::setVisible(Label c, bool v) {
    if (change(labels_[idx(c)].visible, v)) notify(c, Aspect::Visible);
}

// --- Handlers ---

void EditorModel::angleChanged() {
    announce("angleChanged");
    // Caption shows the integer position, e.g. "Servo Angle: 120".
    setCaption(Label::Angle, "Servo Angle: " + std::to_string(position(TrackBar::Angle)));
}

void EditorModel::neutralChanged() {
    announce("neutralChanged");
    setCaption(Label::Neutral, "Servo Neutral: " + std::to_string(position(TrackBar::Neutral)));
}

void EditorModel::dampingChanged() {
    announce("dampingChanged");
    setCaption(Label::Damping, "Damping Factor: " + std::to_string(position(TrackBar::Damping)));
}

void EditorModel::pwmChanged() {
    announce("pwmChanged");
    // Position 154 gives 154 * 100 / 255 = 60.392, shown as "PWM Power: 60.4 %".
    setCaption(Label::Pwm, "PWM Power: " + oneDecimal(position(TrackBar::PWM) * 100.0L / 255) + " %");
}

void EditorModel::sensitivityChanged() {
    announce("sensitivityChanged");
    setCaption(Label::Sensitivity, "Sensitivity: " + std::string(textAt(kSensitivityNames, position(TrackBar::Sensitivity))));
}

void EditorModel::ppmRangeChanged() {
    announce("ppmRangeChanged");
    setCaption(Label::PpmRange, "PPM Range: " + std::string(textAt(kPpmRangeTexts, position(TrackBar::PpmRange))));
    // Hides the bar on every run, not only at startup.
    setVisible(TrackBar::PpmRange, false);
}

void EditorModel::compactPowerChanged() {
    announce("compactPowerChanged");
    setCaption(Label::CompactPower, "PWM Power: " + oneDecimal(position(TrackBar::CompactPower) * 100.0L / 255) + " %");
}

void EditorModel::proptlChanged() {
    announce("proptlChanged");
    // Position 15 gives 1.5, shown as "ProPTL: 1.5 s".
    setCaption(Label::CompactProPtl, "ProPTL: " + oneDecimal(position(TrackBar::ProPtl) * 0.1L) + " s");
}

// Narrow band and SSR exclude each other. Ticking one while the other is
// ticked is undone at once (the repeated click finds the state unchanged and
// stops); entering a mode rescales the travel to the mode's pulse range and
// leaving it scales it back.
void EditorModel::narrowBandClicked() {
    announce("narrowBandClicked");
    if (isChecked(CheckBox::SSR)) {
        setChecked(CheckBox::NarrowBand, false);
        return;
    }
    // Reached only when SSR is clear; each setPosition below runs angleChanged, and setPosition
    // clamps the result to the bar's range.
    setVisible(TrackBar::PpmRange, false);
    if (isChecked(CheckBox::NarrowBand)) {
        setEnabled(CheckBox::SSR, false);
        setCaption(Label::PpmRange, "PPM Range: 450~1050 us");
        // Integer halving truncates: 201 becomes 100, and leaving the mode doubles it to 200.
        setPosition(TrackBar::Angle, position(TrackBar::Angle) / 2);
    } else {
        setEnabled(CheckBox::SSR, true);
        // Restores the caption from the hidden PPM range bar's position rather than storing the
        // previous text.
        ppmRangeChanged();
        setPosition(TrackBar::Angle, position(TrackBar::Angle) * 2);
    }
}

void EditorModel::ssrClicked() {
    announce("ssrClicked");
    if (isChecked(CheckBox::NarrowBand)) {
        setChecked(CheckBox::SSR, false);
        return;
    }
    if (isChecked(CheckBox::SSR)) {
        setEnabled(CheckBox::NarrowBand, false);
        setVisible(TrackBar::PpmRange, false);
        setCaption(Label::PpmRange, "PPM Range: 130~470 us");
        // Narrowing goes through ssrNarrowedAngle, so 247 becomes 99.
        setPosition(TrackBar::Angle, ssrNarrowedAngle(position(TrackBar::Angle)));
    } else {
        setEnabled(CheckBox::NarrowBand, true);
        setVisible(TrackBar::PpmRange, false);
        ppmRangeChanged();
        setPosition(TrackBar::Angle, static_cast<int>(position(TrackBar::Angle) * kSsrWidenFactor));
    }
}

void EditorModel::overloadClicked() {
    announce("overloadClicked");
    const bool on = isChecked(CheckBox::OverloadProtection);
    // All six level fields follow the box together; their values stay as they are while disabled.
    for (auto s : kAllSpins) setEnabled(s, on);
}

}  // namespace servoprog::params

// The parameter editor without widgets.
//
// The editor holds every control of the two parameter pages: the standard page
// (model 850: sliders, check boxes, the lost-signal list and the six overload
// level fields) and the compact page (model 855). Each control keeps its value,
// range, enabled state, visibility and caption here, and the handlers that keep
// captions and interlocks in step run here too. The Qt window only mirrors this
// model through a Listener; it holds no logic of its own.
//
// The controls behave as the device's original editor widgets did, because the
// parameter codecs depend on it:
//  - setting a track bar clamps to its range; an unchanged position does
//    nothing, a changed one is stored and runs the bar's change handler, also
//    when the change comes from code;
//  - setting a check box runs its click handler only when the state changes;
//  - enabling, disabling, showing, hiding and captions run no handler.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace servoprog::params {

// Track bars (sliders). Standard page first, then the compact page. Ranges,
// steps and start values are the settings table's (Settings.cpp).
enum class TrackBar {
    Angle,
    Neutral,
    Damping,
    PWM,
    Sensitivity,
    PpmRange,  // hidden, as its caption
    CompactPower,  // compact page
    ProPtl,        // compact page
};
inline constexpr std::size_t kTrackBarCount = 8;

enum class CheckBox {
    SoftStart,
    Inversion,
    NarrowBand,
    SSR,
    OverloadProtection,
    CompactInversion,  // compact page
};
inline constexpr std::size_t kCheckBoxCount = 6;

// The overload protection level fields (floating-point spin fields).
enum class Spin {
    L1PWM,   // shown as "0.0 %"
    L1Time,  // shown as "0.0 S"
    L2PWM,
    L2Time,
    L3PWM,
    L3Time,
};
inline constexpr std::size_t kSpinCount = 6;

enum class Combo {
    LostSignal,  // "Release", "Keep Position", "Go Neutral Position"
};
inline constexpr std::size_t kComboCount = 1;

// Caption labels.
enum class Label {
    PpmRange,  // hidden
    Angle,
    Pwm,
    Damping,
    Sensitivity,
    Neutral,
    LostSignal,  // "Lose PPM Protection"
    Level1,      // "Level 1: "
    Level2,
    Level3,
    CompactProPtl,
    CompactPower,
};
inline constexpr std::size_t kLabelCount = 12;

// Every control of a kind, in declaration order, for loops over the pages.
inline constexpr std::array<TrackBar, kTrackBarCount> kAllTrackBars{
    TrackBar::Angle, TrackBar::Neutral, TrackBar::Damping, TrackBar::PWM,
    TrackBar::Sensitivity, TrackBar::PpmRange,     TrackBar::CompactPower,  TrackBar::ProPtl};
inline constexpr std::array<CheckBox, kCheckBoxCount> kAllCheckBoxes{
    CheckBox::SoftStart, CheckBox::Inversion, CheckBox::NarrowBand, CheckBox::SSR, CheckBox::OverloadProtection, CheckBox::CompactInversion};
inline constexpr std::array<Spin, kSpinCount> kAllSpins{
    Spin::L1PWM, Spin::L1Time, Spin::L2PWM, Spin::L2Time, Spin::L3PWM, Spin::L3Time};
inline constexpr std::array<Combo, kComboCount> kAllCombos{Combo::LostSignal};
inline constexpr std::array<Label, kLabelCount> kAllLabels{
    Label::PpmRange, Label::Angle, Label::Pwm, Label::Damping,  Label::Sensitivity,  Label::Neutral,
    Label::LostSignal, Label::Level1, Label::Level2, Label::Level3, Label::CompactProPtl, Label::CompactPower};

// The component names of the window ("rztrAngle", "ckNB", "edtL1PWM",
// "cbbLostPPM", "lbl2"); the GUI uses them as object names.
std::string_view componentName(TrackBar c);
std::string_view componentName(CheckBox c);
std::string_view componentName(Spin c);
std::string_view componentName(Combo c);
std::string_view componentName(Label c);

// The label that shows a track bar's value.
Label captionLabel(TrackBar c);

// Which page a control sits on.
enum class Page { Standard, Compact };
Page pageOf(TrackBar c);
Page pageOf(CheckBox c);

class EditorModel {
public:
    // What a listener is told has changed.
    enum class Aspect {
        Value,    // position, checked state, spin value, item index
        Enabled,
        Visible,
        Caption,  // label text
    };

    // Mirrors the model (the Qt window) or records it (tests). Each callback
    // fires after the model has stored the change and before any handler that
    // the change triggers runs; it fires only for real changes. A listener
    // must not change the model from inside a callback.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void trackBarChanged(TrackBar, Aspect) {}
        virtual void checkBoxChanged(CheckBox, Aspect) {}
        virtual void spinChanged(Spin, Aspect) {}
        virtual void comboChanged(Combo, Aspect) {}
        virtual void labelChanged(Label, Aspect) {}
        // A handler such as "angleChanged" or "narrowBandClicked" starts to run.
        virtual void handlerRan(std::string_view) {}
    };

    EditorModel();
    EditorModel(const EditorModel&) = delete;
    EditorModel& operator=(const EditorModel&) = delete;

    // A listener-free copy of another editor's controls (values, enabled
    // state, visibility, captions), to try changes on before making them.
    void copyStateFrom(const EditorModel& other);

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // Decimal separator of numbers with one decimal in captions and field
    // texts (default '.'; the window passes its locale's). Changes no caption
    // already shown.
    void setDecimalSeparator(char separator);
    char decimalSeparator() const;

    // Runs the six standard-page change handlers once, in the order PPM range,
    // angle, PWM power, damping, sensitivity, neutral, so that the visible
    // captions show the start values. The window calls it when it is created.
    void startupRefresh();

    // --- Track bars ---
    int position(TrackBar c) const;
    int minimum(TrackBar c) const;
    int maximum(TrackBar c) const;
    // Clamps; does nothing when unchanged; else stores and runs the change
    // handler. The same setter serves the user's changes and the codecs.
    void setPosition(TrackBar c, int position);

    // --- Check boxes ---
    bool isChecked(CheckBox c) const;
    std::string_view text(CheckBox c) const;
    // Runs the click handler when, and only when, the state changes.
    void setChecked(CheckBox c, bool checked);

    // --- Spin fields ---
    double spinValue(Spin c) const;
    double spinMinimum(Spin c) const;
    double spinMaximum(Spin c) const;
    double spinStep(Spin c) const;
    std::string_view spinUnit(Spin c) const;  // "%" or "S"
    // The field's text: the value with one decimal, a blank and the unit
    // ("60.4 %", "1.4 S").
    std::string spinText(Spin c) const;
    // From code: the value is shown unchanged, also outside the range.
    void setSpinValue(Spin c, double value);
    // Typed or spun by the user: clamped to the range. Ignored while the field
    // is disabled, as the user cannot reach it then.
    void userSetSpinValue(Spin c, double value);
    // The user's spin arrows: steps times the field's step, clamped.
    void userStepSpin(Spin c, int steps);

    // --- Drop-down list ---
    int itemIndex(Combo c) const;
    const std::vector<std::string>& items(Combo c) const;
    // An index from -1 (nothing selected) to the last item; others are ignored.
    void setItemIndex(Combo c, int index);

    // --- Labels ---
    const std::string& caption(Label c) const;
    void setCaption(Label c, std::string caption);

    // --- Enabled state and visibility (no handler runs) ---
    bool isEnabled(TrackBar c) const;
    bool isEnabled(CheckBox c) const;
    bool isEnabled(Spin c) const;
    bool isEnabled(Combo c) const;
    void setEnabled(TrackBar c, bool enabled);
    void setEnabled(CheckBox c, bool enabled);
    void setEnabled(Spin c, bool enabled);
    void setEnabled(Combo c, bool enabled);
    bool isVisible(TrackBar c) const;
    bool isVisible(Label c) const;
    void setVisible(TrackBar c, bool visible);
    void setVisible(Label c, bool visible);

    // --- Handlers, as the window publishes them ---
    void angleChanged();
    void neutralChanged();
    void dampingChanged();
    void pwmChanged();
    void sensitivityChanged();
    void ppmRangeChanged();
    void compactPowerChanged();
    void proptlChanged();
    void narrowBandClicked();
    void ssrClicked();
    void overloadClicked();

private:
    struct TrackBarState {
        int position;
        bool enabled = true;
        bool visible = true;
    };
    struct CheckBoxState {
        bool checked = false;
        bool enabled = true;
    };
    struct SpinState {
        double value;
        bool enabled = false;
    };
    struct ComboState {
        int index = 0;
        bool enabled = true;
    };
    struct LabelState {
        std::string caption;
        bool visible = true;
    };

    void runChangeHandler(TrackBar c);
    void runClickHandler(CheckBox c);
    void announce(std::string_view handler);
    template <typename Control>
    void notify(Control c, Aspect aspect);
    std::string oneDecimal(long double value) const;

    std::array<TrackBarState, kTrackBarCount> trackBars_;
    std::array<CheckBoxState, kCheckBoxCount> checkBoxes_;
    std::array<SpinState, kSpinCount> spins_;
    std::array<ComboState, kComboCount> combos_;
    std::array<LabelState, kLabelCount> labels_;
    std::vector<Listener*> listeners_;
    char separator_ = '.';
};

// A number with one decimal in fixed notation (halves rounded away from zero),
// with the given decimal separator: 60.392 -> "60.4".
std::string formatOneDecimal(long double value, char separator);

}  // namespace servoprog::params

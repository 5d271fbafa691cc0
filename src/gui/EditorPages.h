// The parameter editor's widgets on the two parameter pages. They mirror the
// editor model (params::EditorModel) through its listener and hand the user's
// changes to the model's setters; the model runs the handlers, and what they
// change comes back here. While mirroring, the widgets' signals are blocked,
// so nothing echoes back into the model.
#pragma once

#include <array>

#include "params/EditorModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QWidget;

namespace servoprog::gui {

class UnitSpinBox;

class EditorPages : public params::EditorModel::Listener {
public:
    EditorPages(params::EditorModel& model, QWidget* standardPage, QWidget* compactPage);
    ~EditorPages() override;
    EditorPages(const EditorPages&) = delete;
    EditorPages& operator=(const EditorPages&) = delete;

    QSlider* slider(params::TrackBar c) const { return sliders_[index(c)]; }
    QCheckBox* checkBox(params::CheckBox c) const { return checkBoxes_[index(c)]; }
    UnitSpinBox* spin(params::Spin c) const { return spins_[index(c)]; }
    QComboBox* combo(params::Combo c) const { return combos_[index(c)]; }
    QLabel* label(params::Label c) const { return labels_[index(c)]; }

    void trackBarChanged(params::TrackBar c, params::EditorModel::Aspect aspect) override;
    void checkBoxChanged(params::CheckBox c, params::EditorModel::Aspect aspect) override;
    void spinChanged(params::Spin c, params::EditorModel::Aspect aspect) override;
    void comboChanged(params::Combo c, params::EditorModel::Aspect aspect) override;
    void labelChanged(params::Label c, params::EditorModel::Aspect aspect) override;

private:
    template <typename E>
    static constexpr std::size_t index(E e) {
        return static_cast<std::size_t>(e);
    }
    QWidget* pageFor(params::Page page) const;
    void build();
    void mirrorAll();

    params::EditorModel& model_;
    QWidget* standardPage_;
    QWidget* compactPage_;
    std::array<QSlider*, params::kTrackBarCount> sliders_{};
    std::array<QCheckBox*, params::kCheckBoxCount> checkBoxes_{};
    std::array<UnitSpinBox*, params::kSpinCount> spins_{};
    std::array<QComboBox*, params::kComboCount> combos_{};
    std::array<QLabel*, params::kLabelCount> labels_{};
};

}  // namespace servoprog::gui

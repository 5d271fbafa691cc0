// The parameter editor's widgets on the two parameter pages. They mirror the
// editor model (params::EditorModel) through its listener and hand the user's
// changes to the model's setters; the model runs the handlers, and what they
// change comes back here. While mirroring, the widgets' signals are blocked,
// so nothing echoes back into the model.
//
// The model lives with the core's flows on the window's worker thread. A
// change the model reports there is taken down at once (value, state, caption)
// and shown on the GUI thread, in order with everything else the flows show;
// the user's changes are handed to the model's thread. Before the worker takes
// over (the window's start-up) both happen directly.
#pragma once

#include <array>
#include <functional>

#include <QObject>

#include "core/params/EditorModel.h"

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

    // Where the user's changes reach the model: the window hands them to the
    // thread the model lives on. Until set they run at once.
    void setModelThread(std::function<void(std::function<void()>)> toModel) { toModel_ = std::move(toModel); }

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
    // Runs `change` on the model's thread.
    void toModel(std::function<void()> change);
    // Shows what the model reported: at once on the GUI thread, else queued to it.
    void show(std::function<void()> mirror);

    params::EditorModel& model_;
    std::function<void(std::function<void()>)> toModel_;
    QObject guiContext_;  // what is queued to the GUI thread is dropped with this object
    QWidget* standardPage_;
    QWidget* compactPage_;
    std::array<QSlider*, params::kTrackBarCount> sliders_{};
    std::array<QCheckBox*, params::kCheckBoxCount> checkBoxes_{};
    std::array<UnitSpinBox*, params::kSpinCount> spins_{};
    std::array<QComboBox*, params::kComboCount> combos_{};
    std::array<QLabel*, params::kLabelCount> labels_{};
};

}  // namespace servoprog::gui

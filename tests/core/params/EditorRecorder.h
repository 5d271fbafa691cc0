// Records what an EditorModel tells its listeners, for the params tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/params/EditorModel.h"

namespace servoprog::params::testing {

// Turns each listener callback into a string a test can compare: component changes go to changes
// as name:aspect, and handler runs go to handlers by name. The constructor registers with the
// model and the destructor unregisters, so the model must outlive the recorder.
class EditorRecorder : public EditorModel::Listener {
public:
    explicit EditorRecorder(EditorModel& model) : model_(model) { model_.addListener(this); }
    ~EditorRecorder() override { model_.removeListener(this); }

    void trackBarChanged(TrackBar c, EditorModel::Aspect a) override { record(componentName(c), a); }
    void checkBoxChanged(CheckBox c, EditorModel::Aspect a) override { record(componentName(c), a); }
    void spinChanged(Spin c, EditorModel::Aspect a) override { record(componentName(c), a); }
    void comboChanged(Combo c, EditorModel::Aspect a) override { record(componentName(c), a); }
    void labelChanged(Label c, EditorModel::Aspect a) override { record(componentName(c), a); }
    void handlerRan(std::string_view name) override { handlers.emplace_back(name); }

    // Lets a test drop whatever setup produced before the step it checks.
    void clear() {
        handlers.clear();
        changes.clear();
    }

    std::vector<std::string> handlers;
    // "rztrAngle:value", "ckSSR:enabled", "lbl2:caption", ...
    std::vector<std::string> changes;

private:
    void record(std::string_view name, EditorModel::Aspect a) {
        // Indexed by the Aspect's integer value, so this order must follow the enum's numbering.
        static constexpr const char* kAspects[] = {"value", "enabled", "visible", "caption"};
        changes.push_back(std::string(name) + ":" + kAspects[static_cast<int>(a)]);
    }
    EditorModel& model_;
};

}  // namespace servoprog::params::testing

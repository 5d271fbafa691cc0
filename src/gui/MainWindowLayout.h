// The main window's element tree: names, positions, sizes and look. Built once
// when the window is created; no behaviour lives here.
#pragma once

#include <array>

#include "core/view/View.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace servoprog::gui {

class ClickablePicture;
class CornerButton;
class StatusLog;

// The command column, top to bottom.
enum class Command { Read, Write, Open, Save, UPF, Default, Exit };
inline constexpr int kCommandCount = 7;

struct MainWindowWidgets {
    QStackedWidget* outerPages = nullptr;  // outer pages; outerPage is always active
    QWidget* outerPage = nullptr;
    ClickablePicture* topBanner = nullptr;  // top banner (drags the window)
    StatusLog* statusLog = nullptr;
    QFrame* panel = nullptr;
    QStackedWidget* settingsPages = nullptr;  // the parameter pages
    QWidget* standardPage = nullptr;           // standard page
    QWidget* compactPage = nullptr;           // compact page
    ClickablePicture* standardBackground = nullptr;      // standard page background
    ClickablePicture* supportLink = nullptr;      // support hot spot
    ClickablePicture* compactBackground = nullptr;      // compact page background
    QGroupBox* standardIdentity = nullptr;
    QGroupBox* compactIdentity = nullptr;
    // Indexed by servoprog::InfoLabel.
    std::array<QLabel*, 6> infoLabels{};
    QWidget* commandColumn = nullptr;
    // Indexed by Command.
    std::array<CornerButton*, kCommandCount> commands{};
    ClickablePicture* bottomBanner = nullptr;  // bottom banner (drags the window)
    ClickablePicture* makerLink = nullptr;  // maker hot spot
    QLabel* connectedIndicator = nullptr;
    QLabel* disconnectedIndicator = nullptr;
    std::array<QPushButton*, 4> hiddenButtons{};  // four buttons that are never shown
};

// Builds the tree on `form` (the 746 x 612 client area of the main window).
MainWindowWidgets buildMainWindowLayout(QWidget* form);

inline constexpr int kIndicatorLeft = 16;

}  // namespace servoprog::gui

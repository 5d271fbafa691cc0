// The main window's element tree: names, positions, sizes and look. Built once
// when the window is created; no behaviour lives here.
#pragma once

#include <array>

#include "view/View.h"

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
    QStackedWidget* cxpgcntrl2 = nullptr;  // outer pages; cxtbsht5 is always active
    QWidget* cxtbsht5 = nullptr;
    ClickablePicture* img1 = nullptr;  // top banner (drags the window)
    StatusLog* cxm1 = nullptr;
    QFrame* rzpnl1 = nullptr;
    QStackedWidget* cxpgcntrl1 = nullptr;  // the parameter pages
    QWidget* cxtbsht1 = nullptr;           // standard page
    QWidget* cxtbsht4 = nullptr;           // compact page
    ClickablePicture* img4 = nullptr;      // standard page background
    ClickablePicture* img8 = nullptr;      // support hot spot
    ClickablePicture* img9 = nullptr;      // compact page background
    QGroupBox* cxgrpbx2 = nullptr;
    QGroupBox* cxgrpbx4 = nullptr;
    // Indexed by servoprog::InfoLabel.
    std::array<QLabel*, 6> infoLabels{};
    QWidget* vgscn1 = nullptr;
    // Indexed by Command.
    std::array<CornerButton*, kCommandCount> commands{};
    ClickablePicture* img2 = nullptr;  // bottom banner (drags the window)
    ClickablePicture* img7 = nullptr;  // maker hot spot
    QLabel* imgConn = nullptr;
    QLabel* imgNoConn = nullptr;
    std::array<QPushButton*, 4> hiddenButtons{};  // btn1..btn4, never shown
};

// Builds the tree on `form` (the 746 x 612 client area of Form1).
MainWindowWidgets buildMainWindowLayout(QWidget* form);

inline constexpr int kIndicatorLeft = 16;

}  // namespace servoprog::gui

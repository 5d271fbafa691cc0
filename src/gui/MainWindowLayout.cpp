#include "gui/MainWindowLayout.h"

#include <QFrame>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>

#include "gui/Artwork.h"
#include "gui/ArtworkPaint.h"
#include "gui/ClickablePicture.h"
#include "gui/CornerButton.h"
#include "gui/Describe.h"
#include "gui/EnterKey.h"
#include "gui/Fonts.h"
#include "gui/StatusLog.h"
#include "core/flows/ServoIdentity.h"
#include "servoprog/BuildSettings.h"

namespace servoprog::gui {
namespace {

struct CommandButtonInfo {
    const char* name;
    const char* text;
    int top;
    Qt::Key key;       // Ctrl and this key press the button
    const char* does;  // its tooltip, with the shortcut after it
};

// Index = Command. All 80 x 28 at left 10 of the column.
constexpr std::array<CommandButtonInfo, kCommandCount> kCommandButtons{{
    {"vgcrnrbtnCornerButton1", "Read", 7, Qt::Key_R, "Reads the servo's settings into the window"},
    {"vgcrnrbtnCornerButton2", "Write", 49, Qt::Key_W, "Writes the window's settings to the servo"},
    {"vgcrnrbtnCornerButton3", "Open", 95, Qt::Key_O, "Opens a parameter file (*.svo) into the window"},
    {"vgcrnrbtnCornerButton4", "Save", 139, Qt::Key_S, "Saves the window's settings to a parameter file (*.svo)"},
    {"vgcrnrbtnCornerButton5", "UPF", 182, Qt::Key_U, "Updates the servo's firmware from a firmware file (*.sfw)"},
    {"vgcrnrbtnCornerButton9", "Default", 224, Qt::Key_D, "Restores the servo's factory settings"},
    {"vgcrnrbtnCornerButton6", "Exit", 265, Qt::Key_Q, "Closes the window"},
}};

struct InfoLabelInfo {
    const char* name;
    const char* caption;  // the bare caption the core shows while no servo is known
    bool standardPage;
};

// Index = InfoLabel.
constexpr std::array<InfoLabelInfo, 6> kInfoLabels{{
    {"cxlblServoName", flows::kNameCaption, true},
    {"cxlblManuf", flows::kManufactureCaption, true},
    {"cxlblFirm", flows::kFirmwareCaption, true},
    {"cxlbl5", flows::kNameCaption, false},
    {"cxlbl6", flows::kManufactureCaption, false},
    {"cxlbl7", flows::kFirmwareCaption, false},
}};

// The outer page control is 760 x 673 and its page fills it, so the bottom
// banner, aligned to the page's bottom, starts at 673 - 99 = 574: its 37-pixel
// strip is the band of the window below the panel.
constexpr QSize kOuterPage{760, 673};
constexpr int kBottomBannerHeight = 99;
constexpr int kIndicatorTop = 587;
// The maker's name as the bottom banner writes it.
constexpr const char* kMakerName = "SERVOPROG  DIGITAL SERVO TOOLS";

template <typename W>
W* make(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QStackedWidget* hiddenTabPageControl(QWidget* parent, const char* name) {
    // A stacked widget has no tabs and no key or mouse gesture that changes
    // its page: only code switches it.
    auto* pc = make<QStackedWidget>(parent, name);
    pc->setFrameShape(QFrame::NoFrame);
    pc->setFocusPolicy(Qt::NoFocus);
    return pc;
}

QWidget* page(QStackedWidget* control, const char* name) {
    auto* p = make<QWidget>(control, name);
    control->addWidget(p);
    return p;
}

void fill(QWidget* w, const QColor& color) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

QLabel* whiteLabel(QWidget* parent, const char* name, const QString& text, const QFont& font, QPoint at) {
    auto* l = make<QLabel>(parent, name);
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    l->setText(text);
    l->move(at);
    l->adjustSize();
    return l;
}

QGroupBox* infoBox(QWidget* parent, const char* name, const QString& title, const QString& titleColor,
                   QRect geometry) {
    auto* box = make<QGroupBox>(parent, name);
    box->setTitle(title);
    box->setFont(arial(13, true));
    box->setStyleSheet(QStringLiteral(
                           "QGroupBox { background: transparent; border: 1px solid #6a5a55; border-radius: 3px;"
                           " margin-top: 7px; }"
                           "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                           " left: 8px; padding: 0 2px; color: %1; }")
                           .arg(titleColor));
    box->setGeometry(geometry);
    return box;
}

ClickablePicture* picture(QWidget* parent, const char* name, QRect geometry, const QPixmap& pixmap = {}) {
    auto* p = make<ClickablePicture>(parent, name);
    p->setGeometry(geometry);
    if (!pixmap.isNull()) p->setPixmap(pixmap);
    return p;
}

// A hot spot that opens a web page: clicked, or reached by Tab and pressed
// with Space or Enter. Its tooltip shows the address.
ClickablePicture* webLink(QWidget* parent, const char* name, QRect geometry, const QString& what,
                          const QString& address) {
    auto* link = picture(parent, name, geometry);
    link->setCursor(Qt::PointingHandCursor);
    link->setFocusPolicy(Qt::TabFocus);
    describeControl(link, what, address);
    return link;
}

QLabel* indicator(QWidget* parent, const char* name, const QPixmap& icon, const QString& meaning) {
    // 32 x 32 icon centred in a 25 x 25 element; not a target for the mouse,
    // so it shows no tooltip; a screen reader says what it means.
    auto* l = make<QLabel>(parent, name);
    l->setGeometry(kIndicatorLeft, kIndicatorTop, 25, 25);
    l->setAlignment(Qt::AlignCenter);
    l->setPixmap(icon);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->setAccessibleName(meaning);
    return l;
}

void buildParameterPages(MainWindowWidgets& w) {
    w.settingsPages = hiddenTabPageControl(w.panel, "cxpgcntrl1");
    w.settingsPages->setGeometry(10, 0, 765, 350);

    // Standard page: background stretched over the page.
    w.standardPage = page(w.settingsPages, "cxtbsht1");
    w.standardBackground = picture(w.standardPage, "img4", QRect(0, 0, 765, 350), artwork::standardPage());
    w.standardBackground->setScaledContents(true);
    w.standardIdentity = infoBox(w.standardPage, "cxgrpbx2", QStringLiteral("  Servo Information  "), QStringLiteral("red"),
                         QRect(360, 232, 201, 81));
    w.supportLink = webLink(w.standardPage, "img8", QRect(408, 0, 201, 41), QStringLiteral("Support web page"),
                            QString::fromUtf8(build::kSupportUrl.data(), qsizetype(build::kSupportUrl.size())));

    // Compact page: background drawn unscaled at the top left.
    w.compactPage = page(w.settingsPages, "cxtbsht4");
    w.compactBackground = picture(w.compactPage, "img9", QRect(0, 0, 765, 350), artwork::compactPage());
    w.compactIdentity = infoBox(w.compactPage, "cxgrpbx4", QStringLiteral("Servo Information"), QStringLiteral("white"),
                         QRect(64, 168, 185, 81));

    // Information labels: bold 12 px on the standard page, regular on the
    // compact one. The compact name and date sit on the compact page itself, inside
    // the box's area.
    const std::array<QPoint, 6> at{QPoint(8, 16), QPoint(8, 36), QPoint(8, 56),
                                   QPoint(72, 184), QPoint(72, 204), QPoint(8, 56)};
    const std::array<QWidget*, 6> parent{w.standardIdentity, w.standardIdentity, w.standardIdentity, w.compactPage, w.compactPage, w.compactIdentity};
    for (std::size_t i = 0; i < kInfoLabels.size(); ++i) {
        const auto& info = kInfoLabels[i];
        w.infoLabels[i] = whiteLabel(parent[i], info.name, QString::fromLatin1(info.caption),
                                     arial(12, info.standardPage), at[i]);
    }
    w.settingsPages->setCurrentWidget(w.standardPage);
}

void buildCommandColumn(MainWindowWidgets& w) {
    w.commandColumn = make<QWidget>(w.panel, "vgscn1");
    w.commandColumn->setGeometry(640, 30, 105, 313);
    fill(w.commandColumn, artwork::colors::kBand);
    for (std::size_t i = 0; i < kCommandButtons.size(); ++i) {
        const auto& info = kCommandButtons[i];
        auto* b = new CornerButton(QString::fromLatin1(info.text), w.commandColumn);
        b->setObjectName(QString::fromLatin1(info.name));
        b->setGeometry(10, info.top, 80, 28);
        // A shortcut clicks the button, so it goes where a click goes: it is
        // refused while another command runs, and does nothing while the
        // button is disabled.
        b->setShortcut(QKeySequence(Qt::CTRL | info.key));
        describeControl(b, b->text(),
                        QStringLiteral("%1 (%2)").arg(QString::fromLatin1(info.does),
                                                      b->shortcut().toString(QKeySequence::NativeText)));
        actOnEnter(b);
        w.commands[i] = b;
    }
}

}  // namespace

MainWindowWidgets buildMainWindowLayout(QWidget* form) {
    MainWindowWidgets w;
    form->setFont(windowFont());
    fill(form, Qt::black);  // the system window-frame colour

    // The outer page control starts 8 pixels left of the window, so x = 8 of
    // its page is the window's left edge; the window cuts off the rest.
    w.outerPages = hiddenTabPageControl(form, "cxpgcntrl2");
    w.outerPages->setGeometry(-8, 0, kOuterPage.width(), kOuterPage.height());
    w.outerPage = page(w.outerPages, "cxtbsht5");
    fill(w.outerPage, artwork::colors::kPanel);

    // Plain pictures first: the windowed elements lie above them.
    w.topBanner = picture(w.outerPage, "img1", QRect(8, 0, 761, 230),
                     artwork::topBanner(QString::fromUtf8(build::kVersion.data(), qsizetype(build::kVersion.size()))));
    const QUrl maker(QString::fromUtf8(build::kMakerUrl.data(), qsizetype(build::kMakerUrl.size())));
    w.bottomBanner = picture(w.outerPage, "img2",
                     QRect(0, kOuterPage.height() - kBottomBannerHeight, 760, kBottomBannerHeight),
                     artwork::bottomBanner(QString::fromLatin1(kMakerName), maker.host() + maker.path()));
    w.makerLink = webLink(w.outerPage, "img7", QRect(600, 560, 145, 49), QStringLiteral("Maker's web site"),
                          maker.toString());

    w.statusLog = make<StatusLog>(w.outerPage, "cxm1");
    w.statusLog->setGeometry(40, 88, 673, 129);
    // Typing in the log is possible. Tab reaches it after the commands, so it
    // does not take the focus at start.
    w.statusLog->setFocusPolicy(Qt::StrongFocus);
    w.statusLog->setAccessibleName(QStringLiteral("Status log"));
    w.statusLog->setAccessibleDescription(
        QStringLiteral("What the adapter, the servo and the commands report, newest line last"));

    w.panel = make<QFrame>(w.outerPage, "rzpnl1");
    w.panel->setFrameShape(QFrame::NoFrame);
    w.panel->setGeometry(0, 230, 760, 345);
    fill(w.panel, artwork::colors::kPanel);
    buildParameterPages(w);
    buildCommandColumn(w);

    w.connectedIndicator =
        indicator(w.outerPage, "imgConn", artwork::connectedIcon(), QStringLiteral("Adapter connected"));
    w.disconnectedIndicator =
        indicator(w.outerPage, "imgNoConn", artwork::notConnectedIcon(), QStringLiteral("No adapter connected"));

    for (std::size_t i = 0; i < w.hiddenButtons.size(); ++i) {
        auto* b = new QPushButton(form);
        b->setObjectName(QStringLiteral("btn%1").arg(i + 1));
        b->hide();
        w.hiddenButtons[i] = b;
    }
    w.outerPages->setCurrentWidget(w.outerPage);
    return w;
}

}  // namespace servoprog::gui

/*
 * Builds the frameless, fixed-size modal dialog from a background picture, a word-wrapped question
 * label and Yes/No buttons, and keeps confirmed in step with how each showing ends. showEvent sets
 * it to 0, and yesClicked sets 1 before accept(). done() forces 0 on any result other than
 * Accepted, so Escape, close or reject all read as No. A press on the background hands the dialog
 * to the window manager to move.
 */
#include "gui/ConfirmDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QWindow>

#include "gui/Artwork.h"
#include "gui/ClickablePicture.h"
#include "gui/Fonts.h"

namespace servoprog::gui {

namespace {
QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, int left) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, 138, 113, 33);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    font.setBold(true);
    button->setFont(font);
    // Turning autoDefault off means neither button becomes the default when it takes the focus.
    button->setAutoDefault(false);
    return button;
}
}  // namespace

ConfirmDialog::ConfirmDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    installFontSubstitutions();
    setObjectName(QStringLiteral("Form2"));
    setModal(true);
    setFixedSize(442, 196);
    setFont(windowFont());

    background_ = new ClickablePicture(this);
    background_->setObjectName(QStringLiteral("img1"));
    background_->setGeometry(0, 0, 442, 196);
    background_->setPixmap(artwork::confirmDialogBackground());

    questionLabel_ = new QLabel(this);
    questionLabel_->setObjectName(QStringLiteral("ilbl1"));
    questionLabel_->setGeometry(16, 48, 417, 64);
    questionLabel_->setWordWrap(true);
    questionLabel_->setAttribute(Qt::WA_TranslucentBackground);
    questionLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);  // a press on the text drags too
    questionLabel_->setFont(arial(13));
    questionLabel_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    btn1_ = makeButton(this, "btn1", "Yes", 56);
    btn2_ = makeButton(this, "btn2", "No", 264);
    // Tab moves from Yes to No.
    setTabOrder(btn1_, btn2_);

    connect(background_, &ClickablePicture::pressed, this, &ConfirmDialog::bannerPressed);
    connect(btn1_, &QPushButton::clicked, this, &ConfirmDialog::yesClicked);
    connect(btn2_, &QPushButton::clicked, this, &ConfirmDialog::noClicked);
}

void ConfirmDialog::setQuestion(const QString& text) { questionLabel_->setText(text); }

QString ConfirmDialog::question() const { return questionLabel_->text(); }

void ConfirmDialog::bannerPressed(Qt::MouseButton) {
    // Any button on the background moves the dialog while it is held.
    if (QWindow* handle = windowHandle()) handle->startSystemMove();
}

void ConfirmDialog::showEvent(QShowEvent* event) {
    confirmed = 0;
    QDialog::showEvent(event);
}

void ConfirmDialog::done(int result) {
    // Any ending other than Accepted clears a 1 left by an earlier Yes.
    if (result != Accepted) confirmed = 0;
    QDialog::done(result);
}

void ConfirmDialog::yesClicked() {
    confirmed = 1;
    accept();
}

void ConfirmDialog::noClicked() {
    confirmed = 0;
    reject();
}

}  // namespace servoprog::gui

#include "ConfirmDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QWindow>

#include "Artwork.h"
#include "ClickablePicture.h"
#include "Fonts.h"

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

    img1_ = new ClickablePicture(this);
    img1_->setObjectName(QStringLiteral("img1"));
    img1_->setGeometry(0, 0, 442, 196);
    img1_->setPixmap(artwork::confirmDialogBackground());

    ilbl1_ = new QLabel(this);
    ilbl1_->setObjectName(QStringLiteral("ilbl1"));
    ilbl1_->setGeometry(16, 48, 417, 64);
    ilbl1_->setWordWrap(true);
    ilbl1_->setAttribute(Qt::WA_TranslucentBackground);
    ilbl1_->setAttribute(Qt::WA_TransparentForMouseEvents);  // a press on the text drags too
    ilbl1_->setFont(arial(13));
    ilbl1_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    btn1_ = makeButton(this, "btn1", "Yes", 56);
    btn2_ = makeButton(this, "btn2", "No", 264);
    setTabOrder(btn1_, btn2_);

    connect(img1_, &ClickablePicture::pressed, this, &ConfirmDialog::bannerPressed);
    connect(btn1_, &QPushButton::clicked, this, &ConfirmDialog::yesClicked);
    connect(btn2_, &QPushButton::clicked, this, &ConfirmDialog::noClicked);
}

void ConfirmDialog::setQuestion(const QString& text) { ilbl1_->setText(text); }

QString ConfirmDialog::question() const { return ilbl1_->text(); }

void ConfirmDialog::bannerPressed(Qt::MouseButton) {
    // Any button on the background moves the dialog while it is held.
    if (QWindow* handle = windowHandle()) handle->startSystemMove();
}

void ConfirmDialog::showEvent(QShowEvent* event) {
    confirmed = 0;
    QDialog::showEvent(event);
}

void ConfirmDialog::done(int result) {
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

#include "ConfirmDialog.h"

#include <QLabel>

#include "Fonts.h"

namespace servoprog::gui {

TForm2::TForm2(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    installFontSubstitutions();
    setObjectName(QStringLiteral("Form2"));
    setModal(true);
    setFixedSize(442, 196);
    setFont(windowFont());

    ilbl1_ = new QLabel(this);
    ilbl1_->setObjectName(QStringLiteral("ilbl1"));
    ilbl1_->setGeometry(16, 48, 417, 64);
    ilbl1_->setWordWrap(true);
    ilbl1_->setFont(arial(13));
}

void TForm2::setQuestion(const QString& text) { ilbl1_->setText(text); }

QString TForm2::question() const { return ilbl1_->text(); }

}  // namespace servoprog::gui

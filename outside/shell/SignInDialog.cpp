/*
 * Builds the sign-in form, prefilled when credentials are given, and signs in with the client
 * profile each time OK is pressed. The dialog accepts only on a successful sign-in; otherwise it
 * shows the message in red and stays open for another try.
 */
#include "SignInDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zrv {

SignInDialog::SignInDialog(const std::optional<TSignInCredentials>& prefill, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("登录 - ERP 客户端"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    user_ = new QLineEdit(this);
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    if (prefill) {
        user_->setText(QString::fromStdString(prefill->user));
        password_->setText(QString::fromStdString(prefill->password));
    }
    form->addRow(QStringLiteral("用户"), user_);
    form->addRow(QStringLiteral("密码"), password_);
    layout->addLayout(form);
    problem_ = new QLabel(this);
    problem_->setWordWrap(true);
    problem_->setStyleSheet("color: #a00000");
    problem_->hide();
    layout->addWidget(problem_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("登录"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { TrySignIn(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    (prefill ? password_ : user_)->setFocus();
    setMinimumWidth(380);
}

// The user is trimmed of blanks; the password is passed exactly as typed.
std::string SignInDialog::User() const { return user_->text().trimmed().toStdString(); }

void SignInDialog::TrySignIn()
{
    // Each press is a new attempt, and result_ is overwritten even when it fails.
    result_ = SignInWithProfile(User(), password_->text().toStdString());
    if (result_.ok) {
        accept();
        return;
    }
    problem_->setText(QString::fromStdString(result_.message));
    problem_->show();
    // The dialog grows to fit the wrapped message; the password is selected so retyping replaces
    // it.
    adjustSize();
    password_->selectAll();
    password_->setFocus();
}

} // namespace zrv

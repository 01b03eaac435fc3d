#pragma once
// The demo shell's sign-in: user and password, checked by signing in with the application
// server of the client profile (ClientSignIn.h). Prefilled with the demo installation's
// credentials when it has them. Accepted only once the server took the password; the outcome
// (with the session ticket) is then in Result().

#include "ClientSignIn.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace zrv {

class SignInDialog : public QDialog {
public:
    SignInDialog(const std::optional<TSignInCredentials>& prefill, QWidget* parent = nullptr);

    std::string User() const;
    const TClientSignIn& Result() const { return result_; }

private:
    void TrySignIn();

    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLabel* problem_ = nullptr;
    TClientSignIn result_;
};

} // namespace zrv

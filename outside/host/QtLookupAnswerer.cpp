/*
 * Answers lookup, date and phrase questions with modal Qt dialogs, each run by exec and owned by
 * the window the question names. Every method returns an empty result when no QApplication exists
 * or the user cancels. ChoosePhrase reuses the lookup window with one column and turns the chosen
 * row back into its phrase.
 */
#include "QtLookupAnswerer.h"

#include "DatePickDialog.h"
#include "HostTexts.h"
#include "LookupDialog.h"

#include <QApplication>
#include <QWidget>

namespace zrv {

namespace {

    bool CanShowDialogs()
    {
        // Widgets need a QApplication. A plain QCoreApplication, or no application instance at
        // all, makes the cast yield null.
        return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    }

    QWidget* Owner(int64_t handle)
    {
        // A handle of 0 gives no owner. QWidget::find returns null for a handle that names no
        // widget of this process, and the dialog then has no parent.
        return handle ? QWidget::find(static_cast<WId>(handle)) : nullptr;
    }

} // namespace

std::vector<size_t> QtLookupAnswerer::ChooseRows(const LookupQuestion& question)
{
    if (!CanShowDialogs())
        return {};
    LookupDialog dialog(question, Owner(question.parentWindow));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.ChosenRows();
}

std::string QtLookupAnswerer::ChooseDate(
    const std::string& start, bool localEra, int64_t parentWindow)
{
    if (!CanShowDialogs())
        return {};
    // Both the start and the answer use the eight-digit yyyyMMdd form.
    DatePickDialog dialog(
        QDate::fromString(QString::fromStdString(start), QStringLiteral("yyyyMMdd")), localEra,
        Owner(parentWindow));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.Chosen().toString(QStringLiteral("yyyyMMdd")).toStdString();
}

std::string QtLookupAnswerer::ChoosePhrase(
    const std::vector<std::string>& phrases, int64_t parentWindow)
{
    if (!CanShowDialogs() || phrases.empty())
        return {};
    LookupQuestion question;
    question.title = HostText("常用短语");
    question.captions = { HostText("短语") };
    for (const auto& p : phrases)
        question.rows.push_back({ p });
    question.parentWindow = parentWindow;
    LookupDialog dialog(question, Owner(parentWindow));
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenRows().empty())
        return {};
    // The rows follow the phrases one for one, so a row position is a phrase index. front is the
    // lowest position.
    return phrases[dialog.ChosenRows().front()];
}

} // namespace zrv

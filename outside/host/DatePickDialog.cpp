/*
 * Builds the date quick-pick dialog: a label above a calendar, with OK, Cancel and Today buttons.
 * Every change of the calendar's selection rewrites the label through ChosenText. The dialog's
 * texts are looked up by their simplified-Chinese key in the host's interface language. Activating
 * a date accepts the dialog at once, and callers read the result through Chosen.
 */
#include "DatePickDialog.h"

#include "HostTexts.h"

#include "platform/Clock.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace zrv {

DatePickDialog::DatePickDialog(const QDate& start, bool localEra, QWidget* parent)
    : QDialog(parent)
    , calendar_(new QCalendarWidget(this))
    , label_(new QLabel(this))
    , localEra_(localEra)
    , language_(HostLanguage())
{
    // Today by the program's clock.
    const auto clockToday = [] {
        const std::tm now = LocalNowTm();
        // tm_year counts from 1900 and tm_mon from 0, hence the offsets. For example, tm_year 124
        // and tm_mon 2 give March 2024.
        return QDate(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    };
    const std::string& language = language_;
    // The lambda captures the language by reference and is used only while the constructor runs.
    const auto tr = [&language](const char* simplified) {
        return QString::fromStdString(HostText(simplified, language));
    };
    setWindowTitle(tr("日期快手"));
    calendar_->setGridVisible(true);
    // Month and day names as the host's users read them, whatever the machine's locale.
    calendar_->setLocale(language == "ENG" ? QLocale(QLocale::English, QLocale::UnitedStates)
            : language == "CHT"            ? QLocale(QLocale::Chinese, QLocale::Taiwan)
                                           : QLocale(QLocale::Chinese, QLocale::China));
    // A start date that is not valid, such as a null QDate, opens on today.
    calendar_->setSelectedDate(start.isValid() ? start : clockToday());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    // ResetRole makes the button box emit neither accepted nor rejected, so Today only moves the
    // selection and leaves the dialog open.
    QPushButton* today = buttons->addButton(tr("今天(&T)"), QDialogButtonBox::ResetRole);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(calendar_, 1);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(today, &QPushButton::clicked, calendar_,
        [this, clockToday] { calendar_->setSelectedDate(clockToday()); });
    // A double-click or Enter on a date accepts the dialog without pressing OK.
    connect(calendar_, &QCalendarWidget::activated, this, [this](const QDate&) { accept(); });
    connect(calendar_, &QCalendarWidget::selectionChanged, this,
        [this] { label_->setText(ChosenText()); });
    // The selection made earlier happened before this connection existed, so the label is filled
    // once here.
    label_->setText(ChosenText());
}

QDate DatePickDialog::Chosen() const { return calendar_->selectedDate(); }

QString DatePickDialog::ChosenText() const
{
    const QDate d = Chosen();
    // The era year is year minus 1911, with month and day padded to two digits. For example,
    // 2024-03-05 gives "民国 113 年 03 月 05 日" in the chosen language.
    if (localEra_)
        return QString::fromStdString(HostText("民国 %1 年 %2 月 %3 日", language_))
            .arg(d.year() - 1911)
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.day(), 2, 10, QLatin1Char('0'));
    // The translated text serves as a QDate format pattern, so 2024-03-05 gives "2024 年 03 月 05
    // 日".
    return d.toString(QString::fromStdString(HostText("yyyy 年 MM 月 dd 日", language_)));
}

} // namespace zrv

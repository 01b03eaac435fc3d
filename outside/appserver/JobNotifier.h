#pragma once
// Tells the recipients of a job's RecipientXml (header item 12) how a run ended, through the
// channels each recipient's "Msg" flags choose (message, short message, mail):
//   message        a row of USERMSG in the host's demo database, which the demo shell lists;
//   short message  a row of SMSOUTBOX in the same database with the mobile number, for a gateway;
//   mail           an RFC 5322 message delivered into a Maildir folder of the installation and,
//                  when an SMTP address is configured, sent through it.
// What a notification says is composed by TNotificationText: the report's title, the job, the
// run time and the conditions used in words, links to the output; a failed run sends the reason,
// and a paused job says so.

#include "JobRunner.h"
#include "NotificationText.h"

#include <string>
#include <vector>

namespace zrv {

struct TRecipient {
    std::string id, name, mobile, mail, type;
    bool message = false, shortMessage = false, byMail = false;
};

// The recipients of a RecipientXml text, every child named "R" and digits in document order. The
// text "N" or an empty text give none; so does one that is not XML, and `error` (when given)
// then says so.
std::vector<TRecipient> ReadRecipientXml(const std::string& xml, std::string* error = nullptr);

struct TNotifierOptions {
    std::string demoDatabasePath; // USERMSG and SMSOUTBOX
    std::string maildir; // the Maildir folder (tmp, new, cur are made when missing)
    std::string smtpUrl; // "smtp://host:port"; empty: no sending
    std::string mailFrom = "zrv-appserver@localhost";
    std::string sender = "zrv-appserver"; // the sender of messages
};

class TJobNotifier {
public:
    explicit TJobNotifier(TNotifierOptions options);

    // Sends what the report's recipients asked for; one row per notification, sent or not.
    std::vector<JobNoteRow> Notify(const TRunReport& report) const;

    // The text of a notification, with the report's title and the company's date order read
    // from the demo database.
    TNotificationText Text(const TRunReport& report) const;
    // The whole RFC 5322 message (plain text and HTML, UTF-8 in base64, CRLF line ends).
    std::string MailMessage(const TNotificationText& text, const TRecipient& to,
        const std::string& messageId, const std::string& date) const;

private:
    bool WriteMessage(
        const TNotificationText& text, const TRecipient& to, std::string& detail) const;
    bool WriteShortMessage(
        const TNotificationText& text, const TRecipient& to, std::string& detail) const;
    bool DeliverMail(
        const TNotificationText& text, const TRecipient& to, std::string& detail) const;

    TNotifierOptions options_;
};

} // namespace zrv

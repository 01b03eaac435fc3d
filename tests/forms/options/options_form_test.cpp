// The options form through its real widgets, against the application server in this process.

#include "OptionsTestSupport.h"

#include "platform/Clock.h"

#include <QLocale>

namespace zrv::test {
namespace {

    using Options = OptionsFixture;

    // The header is the first item of the job's request; the tests below read its fields by index.
    const Variant& HeaderOf(const JobRecord& job) { return job.request.Items()[0]; }

    TEST_F(Options, TheDesignHasItsControlsCaptionsAndLimits)
    {
        Open();
        // The header has 12 fields, and six controls hold dates.
        EXPECT_EQ(form->HeaderSize(), 12);
        EXPECT_EQ(form->ServiceFlags(), 4);
        EXPECT_EQ(form->DateFields(), "sp01,ed02,edDate,meStartDate,meEndDate,edPrintDate");
        EXPECT_TRUE(form->rdoQueue->Checked());
        EXPECT_FALSE(form->pnlTime->Enabled());
        EXPECT_FALSE(form->btnNotify->Enabled());
        EXPECT_FALSE(form->tsPeriodOption->TabVisible());
        EXPECT_FALSE(form->btnOK01->Visible());
        EXPECT_FALSE(form->btnOK02->Visible());
        EXPECT_EQ(form->grpGenTime->Caption(), "生成时间");
        EXPECT_EQ(form->rdoRealTime->Hint(), "信息需要立即生成");
        EXPECT_EQ(form->rdoExceptTime->Caption(), "在下列时间生成信息");
        EXPECT_EQ(form->btnPeriod->Caption(), "周期性");
        EXPECT_EQ(form->btnPeriod->GroupIndex(), 2);
        EXPECT_TRUE(form->btnPeriod->AllowAllUp());
        EXPECT_EQ(form->miOKExit->Caption(), "处理后直接退出作业(&C)");
        EXPECT_EQ(form->miOKNoExit->Caption(), "处理后并不退出作业(&B)");
        EXPECT_EQ(form->btnNotify->GlyphIndex(), 39);
        // F2 on the date button works the date edit.
        EXPECT_EQ(form->btnDate->F2Control(), form->edDate);
        EXPECT_EQ(form->edHour->MaxValue(), 23);
        EXPECT_EQ(form->edMin->MaxValue(), 59);
        EXPECT_EQ(form->edSec->MaxLength(), 2);
        EXPECT_EQ(form->edEveryHour->MaxLength(), 6);
        EXPECT_EQ(form->seDay_B1->MinValue(), -99);
        EXPECT_EQ(form->seDay_E2->MaxValue(), 999);
        EXPECT_EQ(form->cboDay2->Items()->Count(), 3);
        EXPECT_EQ(form->cbo1Month_M2->Items()->Strings(4), "最后");
        EXPECT_EQ(form->cboDayofWeek->Items()->Strings(0), "星期日");
        // The confirm button shows the confirm-and-exit picture at first.
        auto* ok = dynamic_cast<TBitBtn*>(form->btnOk);
        ASSERT_NE(ok, nullptr);
        // The confirm button starts with the confirm-and-exit glyph, taken from btnOK02.
        EXPECT_TRUE(ok->Glyph()->SameImage(*form->btnOK02->Glyph()));
        // ... as one picture: its strip holds the disabled image too.
        EXPECT_EQ(ok->NumGlyphs(), form->btnOK02->NumGlyphs());
        // The strip holds NumGlyphs square images side by side, so its width is the count times
        // the height; for example, 2 images 16 high give a width of 32.
        EXPECT_EQ(ok->Glyph()->Width(), ok->NumGlyphs() * ok->Glyph()->Height());
        // The menu button sits right of the confirm button, as high as it.
        EXPECT_EQ(form->btnSpd->Left(), form->btnOk->Left() + form->btnOk->Width());
        EXPECT_EQ(form->btnSpd->Height(), form->btnOk->Height());
        // The menu button must sit flush against the confirm button's right edge.
        EXPECT_EQ(form->SQLType(), 1);
        // The window has conditions the schemes keep, so the scheme pane stays.
        EXPECT_TRUE(form->pnlCondition->Visible());
    }

    TEST_F(Options, TheSystemPageIsArrangedWhenShown)
    {
        Open();
        form->pgOption->SetActivePage(form->tsOption2);
        ProcessAll();
        EXPECT_EQ(form->edPrintDate->TabOrder(), 0);
        // The bounds are read only after the page was made active and events were processed,
        // because the page is arranged when it is shown.
        EXPECT_EQ(form->grpGenTime->BoundsRect(), (TRect { 8, 41, 228, 156 }));
        EXPECT_EQ(form->pnlTime->BoundsRect(), (TRect { 15, 60, 215, 110 }));
        EXPECT_EQ(form->rdoExceptTime->Top(), 43);
        EXPECT_EQ(form->btnNotify->Left(), 108);
        EXPECT_GE(form->Width(), 340);
        EXPECT_GE(form->Height(), 275);
    }

    TEST_F(Options, EachGenerationModeSendsItsHeader)
    {
        // The fixed clock reads 2024-05-06 07:00. Queue and real-time runs expect that moment in
        // header field 11; a timed run expects the date and time typed below.
        TScopedClock clock(FixedClock(LocalClockTime(2024, 5, 6, 7, 0, 0)));
        const double now = DateAt(2024, 5, 6, 7, 0, 0);
        struct Case {
            const char* name;
            // A pointer to a member picks each case's radio button on the freshly opened form.
            TRadioButton* TfrmKvsOptions::*mode;
            // The value expected in header field 10 and in the job's mode: 0 queue, 1 real time, 2
            // at a given time.
            int sent;
            double at;
        } cases[] = {
            { "queue", &TfrmKvsOptions::rdoQueue, 0, now },
            { "real time", &TfrmKvsOptions::rdoRealTime, 1, now },
            { "at a time", &TfrmKvsOptions::rdoExceptTime, 2, DateAt(2024, 5, 6, 8, 30, 15) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Open();
            const std::string localeBefore = QLocale().name().toStdString();
            (form->*c.mode)->SetChecked(true);
            // Only the timed mode enables the time panel and makes edDate required.
            EXPECT_EQ(form->pnlTime->Enabled(), c.sent == 2);
            EXPECT_EQ(form->RequiredFields(), c.sent == 2 ? "edDate" : "");
            // The date and time are typed in every case, and only the timed mode uses them:
            // 08:30:15 on the typed day.
            form->edDate->SetText("2024/05/06");
            form->edHour->SetText("08");
            form->edMin->SetText("30");
            form->edSec->SetText("15");
            const auto job = Confirm();
            ASSERT_TRUE(job) << form->MessageCodeLog();
            const Variant& header = HeaderOf(*job);
            ASSERT_EQ(header.Count(), 12);
            EXPECT_EQ(header[2], Variant(12));
            EXPECT_EQ(header[9].ToString(), "R");
            EXPECT_EQ(header[10], Variant(c.sent));
            EXPECT_EQ(header[11].Type(), varDate);
            EXPECT_NEAR(header[11].ToDouble(), c.at, 1e-6);
            // With notify unchecked, header field 12, the recipient list, is empty.
            EXPECT_EQ(header[12].ToString(), "");
            EXPECT_EQ(job->mode, c.sent);
            // Confirmed and closed, with the job identifier for the host.
            EXPECT_FALSE(Alive());
            // Filling the header must not change the process locale.
            EXPECT_EQ(QLocale().name().toStdString(), localeBefore)
                << "nothing process-wide changes while the header is filled";
        }
    }

    TEST_F(Options, AnUnreadableTimedDateSendsNothing)
    {
        Open();
        form->rdoExceptTime->SetChecked(true);
        // Month 13 and day 45 cannot be read. The confirmation stops with message 000005 and the
        // window stays open.
        form->edDate->SetText("2024/13/45");
        form->edHour->SetText("08");
        EXPECT_FALSE(Confirm());
        EXPECT_TRUE(Alive());
        EXPECT_NE(form->MessageCodeLog().find("E;000005;请检查预定生成的日期及时间是否正确。"),
            std::string::npos)
            << form->MessageCodeLog();
    }

    TEST_F(Options, ANullLabelIsReportedAndNothingIsSent)
    {
        // The static switch makes the next form leave label 3 null. The confirmation reports
        // warning 000003 and sets no result.
        TfrmKvsOptions::leaveLabel3Null = true;
        Open();
        EXPECT_FALSE(Confirm());
        EXPECT_EQ(form->MessageCodeLog(), "W;000003;选择条件文字;4;3; ");
        EXPECT_EQ(form->ResultCode(), 0);
    }

    TEST_F(Options, ARefusedJobKeepsTheWindowWithTheServersReason)
    {
        // This setting makes the server refuse the request with the given reason, which comes back
        // as error 000013 and leaves result code 0.
        store->SetSetting("RequestFailure", "队列已满");
        Open();
        EXPECT_FALSE(Confirm());
        EXPECT_TRUE(Alive());
        EXPECT_EQ(form->ResultCode(), 0);
        EXPECT_EQ(form->MessageCodeLog(), "E;000013;队列已满; ");
    }

    TEST_F(Options, TheConfirmMenuDecidesWhetherTheWindowStays)
    {
        Open();
        // Records the jobs already present, so NewJobs counts only jobs sent from here on.
        Remember();
        // The stay item confirms once and also switches the confirm button to stay mode, with the
        // btnOK01 glyph.
        form->miOKNoExit->Click();
        ProcessAll();
        ASSERT_TRUE(Alive());
        EXPECT_FALSE(form->CloseAfterConfirm());
        auto* ok = dynamic_cast<TBitBtn*>(form->btnOk);
        EXPECT_TRUE(ok->Glyph()->SameImage(*form->btnOK01->Glyph()));
        ASSERT_EQ(NewJobs().size(), 1u);
        EXPECT_EQ(form->ResultCode(), 1);
        // The result value is the new job's identifier, which is also shown in information message
        // 000004.
        EXPECT_EQ(form->ResultValue().ToString(), NewJobs()[0]);
        EXPECT_EQ(form->MessageCodeLog(), "I;000004;" + NewJobs()[0] + "; ");
        // A second confirmation sends a second job.
        form->btnOk->Click();
        ProcessAll();
        ASSERT_TRUE(Alive());
        EXPECT_EQ(NewJobs().size(), 2u);
        // Confirm and exit.
        form->miOKExit->Click();
        ProcessAll();
        EXPECT_FALSE(Alive());
        EXPECT_EQ(NewJobs().size(), 3u);
    }

    TEST_F(Options, CancelGivesTheHostResultTwo)
    {
        Open();
        form->btnCancel->Click();
        // The result code is set as soon as the button is clicked; the window closes once events
        // are processed.
        EXPECT_EQ(form->ResultCode(), 2);
        ProcessAll();
        EXPECT_FALSE(Alive());
    }

    TEST_F(Options, TheRecipientListIsSentOnlyWhileNotifyIsChecked)
    {
        Open();
        // The stay item is clicked first so that the later confirmations keep the window open; it
        // already sends one job.
        form->miOKNoExit->Click(); // stay open (one job sent)
        form->SetRecipientXml("<Users><User ID=\"DS\"/></Users>");
        form->chkNotify->Click();
        EXPECT_TRUE(form->btnNotify->Enabled());
        auto job = Confirm();
        ASSERT_TRUE(job) << form->MessageCodeLog();
        EXPECT_EQ(HeaderOf(*job)[12].ToString(), "<Users><User ID=\"DS\"/></Users>");
        form->chkNotify->Click();
        EXPECT_FALSE(form->btnNotify->Enabled());
        job = Confirm();
        ASSERT_TRUE(job);
        // With notify unchecked, field 12 is sent as an empty wide string, not the list that was
        // set.
        EXPECT_EQ(HeaderOf(*job)[12], Variant::Wide(""));
    }

    TEST_F(Options, RunParametersConfirmWithoutTouchingTheWindow)
    {
        Open();
        Remember();
        // Messages are shown, yet run mode 2 still confirms without an information box.
        form->SetQuietMessages(false);
        // The nested arrays carry run mode 2, a flag, the field edPrintDate and its value;
        // applying them sends one job without touching any widget.
        const Variant params = Variant::ArrayOf({ Variant(),
            Variant::ArrayOf({ Variant(2),
                Variant::ArrayOf({ Variant(true),
                    Variant::ArrayOf({ Variant::ArrayOf({ Variant::ArrayOf(
                                           { Variant(""), Variant("edPrintDate") }) }),
                        Variant::ArrayOf({ Variant("2024/05/06") }) }) }) }) });
        form->ApplyRunParams(params);
        ProcessAll();
        EXPECT_EQ(NewJobs().size(), 1u);
        EXPECT_TRUE(dialogs->Messages().empty()) << "run mode 2 shows no informational box";
    }

} // namespace
} // namespace zrv::test

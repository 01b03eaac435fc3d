// One condition scheme's round trip on the application server: the value text written from 20
// condition controls (selection panels in range and list mode, edits, combo boxes, check boxes),
// "InsertConTable" with the loaded list taking the scheme in its place, and the scheme found by
// key and read back into the controls. The list is read once beforehand ("LoadTable" and the
// provider's rows), as the window reads it when it opens. In-process (the object the window
// creates for the address 127.0.0.1) with 1, 101 and 1,001 schemes stored, and over a socket on
// loopback; each save replaces one row in SQLite. The same with the module's own report window
// and the field list it keeps in schemes. Run with the default repetitions to get the median.
#include "support/BenchAppServer.h"

#include "controls/SchemeValues.h"
#include "controls/SelectPnl.h"
#include "forms/base/BaseSession.h"
#include "forms/base/SchemeStore.h"
#include "forms/report/Kvsr58CF.h"
#include "platform/components/CheckBox.h"
#include "platform/components/ClientDataSet.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Edit.h"
#include "platform/components/Form.h"
#include "platform/components/RemoteServer.h"
#include "support/FormLayers.h"
#include "support/TestApplication.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace zrv;

namespace {

class Server : public TCustomRemoteServer {
public:
    using TCustomRemoteServer::TCustomRemoteServer;
    Variant AppServer() const override { return Variant(object); }
    DispatchPtr object;
};

// Twenty conditions: eight panels (four ranges, four lists of five rows), six edits, three
// combo boxes and three check boxes, and the field list a report window would collect.
struct Conditions {
    Conditions()
    {
        EnsureApplication();
        form = CreateForm<TForm>();
        auto place = [this](TWinControl* c, const std::string& name, int i) {
            c->SetName(name);
            c->SetParent(form);
            c->SetBounds(8 + (i % 2) * 320, 8 + (i / 2) * 50, 300, 45);
        };
        int i = 0;
        for (int p = 0; p < 8; ++p, ++i) {
            auto* panel = new TSelectPanel(form);
            place(panel, "sp" + std::to_string(i), i);
            if (p < 4) {
                panel->SetBeginText("V0001");
                panel->SetFinalText("V0099");
            } else {
                panel->SetStyle(TSelectStyle::sp_Discrete);
                for (int r = 0; r < 5; ++r)
                    panel->AddListRow({ "V00" + std::to_string(r) });
            }
            fields += panel->Name() + ".style;";
        }
        for (int e = 0; e < 6; ++e, ++i) {
            auto* edit = new TEdit(form);
            place(edit, "ed" + std::to_string(i), i);
            edit->SetText("供应商" + std::to_string(e));
            fields += edit->Name() + ".text;";
        }
        for (int b = 0; b < 3; ++b, ++i) {
            auto* box = new TComboBox(form);
            place(box, "cbo" + std::to_string(i), i);
            box->Items()->SetStrings({ "全部", "进货", "退货" });
            box->SetItemIndex(b);
            fields += box->Name() + ".itemindex;";
        }
        for (int k = 0; k < 3; ++k, ++i) {
            auto* check = new TCheckBox(form);
            place(check, "chk" + std::to_string(i), i);
            check->SetChecked(k % 2 == 0);
            fields += check->Name() + ".checked;";
        }
        session.UserID = "DS";
        session.ModuleID = "KVSR58";
        data = new TClientDataSet(form);
        data->SetProviderName("pvdConSave");
        data->IndexDefs()->Add("Index1", "NCONDITION;CREATOR;PROGRAMME");
        data->SetIndexName("Index1");
        remote = new Server(form);
        data->SetRemoteServer(remote);
        schemes.SetDataSet(data);
    }
    ~Conditions() { form->Free(); }

    TForm* form = nullptr;
    std::string fields;
    TBaseSession session;
    TSchemeStore schemes { session };
    TClientDataSet* data = nullptr;
    Server* remote = nullptr;
};

// The report window as created, with the scheme fields it collects.
struct ReportWindow {
    ReportWindow()
    {
        EnsureApplication();
        RegisterFormLayers();
        form = CreateForm<TfrmKvsr58>();
        form->CollectSchemeFields();
        fields = form->SchemeFieldList();
    }
    ~ReportWindow() { form->Free(); }
    TfrmKvsr58* form = nullptr;
    std::string fields;
};

void Run(benchmark::State& state, const DispatchPtr& app, bool reportWindow = false, int stored = 1)
{
    static Conditions c;
    TForm* form = c.form;
    const std::string* fields = &c.fields;
    if (reportWindow) {
        static ReportWindow window;
        form = window.form;
        fields = &window.fields;
        state.counters["fields"]
            = static_cast<double>(std::count(fields->begin(), fields->end(), ';'));
    }
    c.remote->object = app;
    const Variant server(app);
    TSchemeValueHost host;
    // A user of its own for each count of stored schemes: the others of the count, then the list.
    c.session.UserID = "B" + std::to_string(stored) + (reportWindow ? "R" : "");
    for (int i = 1; i < stored; ++i)
        c.schemes.Save(server, "方案" + std::to_string(i), "20240506", *fields, "", true);
    c.schemes.Load(server);
    for (auto _ : state) {
        const std::string text = WriteSchemeValueText(form, *fields, host);
        if (!c.schemes.Save(server, "基准方案", "20240506", *fields, text, true).empty())
            state.SkipWithError("save failed");
        TSchemeContent content;
        if (!c.schemes.Find("基准方案", content)
            || !ReadSchemeValueText(form, content.fieldList, content.valueText, host))
            state.SkipWithError("restore failed");
    }
    if (c.data->RecordCount() != stored)
        state.SkipWithError("the list does not hold every stored scheme");
    state.counters["schemes"] = stored;
}

void BM_SchemeInProcess(benchmark::State& state)
{
    bench::InProcessServer server;
    Run(state, server.AppServer(), false, static_cast<int>(state.range(0)));
}

void BM_SchemeInProcessReportWindow(benchmark::State& state)
{
    bench::InProcessServer server;
    Run(state, server.AppServer(), true);
}

void BM_SchemeLoopback(benchmark::State& state)
{
    bench::LoopbackServer server;
    Run(state, server.AppServer());
}

} // namespace

BENCHMARK(BM_SchemeInProcess)
    ->Arg(1)
    ->Arg(101)
    ->Arg(1001)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_SchemeInProcessReportWindow)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_SchemeLoopback)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

BENCHMARK_MAIN();

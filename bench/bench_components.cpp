// Costs of the component layer that every window pays: building a form of 200 controls from
// its description, focusing through it in tab order, and setting properties by path.

#include "forms/root/ZRForm.h"
#include "platform/components/Edit.h"
#include "platform/components/FormResources.h"
#include "platform/components/Properties.h"
#include "support/FormLayers.h"
#include "support/TestApplication.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace zrv;

namespace {

// A form class of its own, registered under the name "TBenchForm" with TZRForm's class info as its
// parent, so the description below, which declares TBenchForm, refers to a known class.
class TBenchForm : public TZRForm {
public:
    using TZRForm::TZRForm;
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo& info
            = TClassInfo::Define<TBenchForm>("TBenchForm", TZRForm::StaticClassInfo());
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

void RegisterBenchForm()
{
    // The lambda runs once per process, so repeated benchmark setups register the description only
    // once. It writes 20 panels of 9 edits each, 200 controls in all. Edit names are p*10+i with i
    // below 9, so they stay unique: panel 1 holds ed10 to ed18.
    static bool done = [] {
        RegisterFormLayers();
        std::string d = "inherited BenchForm: TBenchForm\n";
        for (int p = 0; p < 20; ++p) {
            d += "  object pnl" + std::to_string(p) + ": TPanel\n    Left = 0\n    Top = "
                + std::to_string(p * 30) + "\n    Width = 600\n    Height = 30\n";
            for (int i = 0; i < 9; ++i) {
                std::string n = std::to_string(p * 10 + i);
                d += "    object ed" + n + ": TEdit\n      Left = " + std::to_string(i * 60)
                    + "\n      Top = 4\n" + "      Width = 55\n      Text = '条件" + n
                    + "'\n      TabOrder = " + std::to_string(8 - i) + "\n    end\n";
            }
            d += "  end\n";
        }
        d += "end\n";
        FormResources::Add("bench/BenchForm.zfm", d);
        return true;
    }();
    (void)done;
}

void BM_CreateFormFromDescription(benchmark::State& state)
{
    EnsureApplication();
    RegisterBenchForm();
    for (auto _ : state) {
        TOwned<TBenchForm> f(CreateForm<TBenchForm>());
        benchmark::DoNotOptimize(f->ComponentCount());
    }
}
BENCHMARK(BM_CreateFormFromDescription)->Unit(benchmark::kMillisecond);

void BM_TabThroughForm(benchmark::State& state)
{
    EnsureApplication();
    RegisterBenchForm();
    TOwned<TBenchForm> f(CreateForm<TBenchForm>());
    f->ShowForm();
    TWinControl* current = nullptr;
    for (auto _ : state) {
        // Each step starts from the control the last one found, beginning at nullptr, so the loop
        // keeps stepping through the form's controls.
        current = f->FindNextControl(current, true, true, false);
        benchmark::DoNotOptimize(current);
    }
}
BENCHMARK(BM_TabThroughForm);

void BM_SetPropertyByPath(benchmark::State& state)
{
    EnsureApplication();
    TOwned<TForm> f(CreateForm<TForm>());
    auto* e = new TEdit(f.get());
    int i = 0;
    for (auto _ : state) {
        // The colour alternates on i's low bit, so every iteration sets a different value from the
        // one before.
        SetPropertyPathText(e, "Font.Color", (i++ & 1) ? "clRed" : "clBlue");
        SetPropertyPathText(e, "Hint", "[F2]币种信息查询");
    }
}
BENCHMARK(BM_SetPropertyByPath);

} // namespace

BENCHMARK_MAIN();

// Speed of the movie script interpreter: a clip whose enterFrame handler runs a counting
// loop (variables, arithmetic, comparison, branches), and one that calls a function with
// registers in its loop. Reported as instructions per second.
#include "Avm1Assembler.h"
#include "SwfBuilder.h"
#include "platform/flash/SwfMovieReader.h"
#include "platform/flash/SwfPlayer.h"

#include <benchmark/benchmark.h>

namespace {

using namespace swfbuilder;

// sum = 0; for (i = 0; i < 6000; i++) { sum += body(i) }, the names in a constant pool as
// the authoring tools write them.
QByteArray LoopScript(bool withCall)
{
    const Constant sum{0}, i{1}, twice{2};
    Asm code;
    code.ConstantPool({"sum", "i", "twice"});
    if (withCall)
        code.Function2("twice", 3, 0x02 | 0x08, {{1, "v"}},
                       Asm().Push({Register{1}, 2.0}).Op(op::kMultiply).Op(op::kReturn));
    code.Push({sum, 0.0}).Op(op::kSetVariable).Push({i, 0.0}).Op(op::kSetVariable).Label("top");
    code.Push({i}).Op(op::kGetVariable).Push({6000.0}).Op(op::kLess2).Op(op::kNot).If("done");
    code.Push({sum, sum}).Op(op::kGetVariable).Push({i}).Op(op::kGetVariable);
    if (withCall)
        code.Push({1.0, twice}).Op(op::kCallFunction);
    code.Op(op::kAdd2).Op(op::kSetVariable);
    code.Push({i, i}).Op(op::kGetVariable).Op(op::kIncrement).Op(op::kSetVariable).Jump("top");
    code.Label("done");
    return code.Bytes();
}

void RunLoop(benchmark::State& state, bool withCall)
{
    const QByteArray file = Movie(100, 100, 10,
                                  RectangleShape(1, QRect(0, 0, 10, 10), Qt::red) +
                                      Sprite(2, 1, PlaceObject(1, 1) + ShowFrame()) +
                                      PlaceWithClipEvent(1, 2, "mc", 0x2, LoopScript(withCall)) + ShowFrame());
    QString error;
    auto movie = swf::ReadMovie(file, &error);
    if (!movie) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    swf::Player player(std::make_shared<const swf::Movie>(std::move(*movie)));
    const std::int64_t before = player.ScriptSteps();
    for (auto _ : state)
        player.Tick();
    if (!player.Error().isEmpty())
        state.SkipWithError(player.Error().toStdString().c_str());
    state.counters["instructions/s"] =
        benchmark::Counter(static_cast<double>(player.ScriptSteps() - before), benchmark::Counter::kIsRate);
}

void BM_CountingLoop(benchmark::State& state)
{
    RunLoop(state, false);
}
BENCHMARK(BM_CountingLoop)->Unit(benchmark::kMillisecond);

void BM_LoopWithCalls(benchmark::State& state)
{
    RunLoop(state, true);
}
BENCHMARK(BM_LoopWithCalls)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

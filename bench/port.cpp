// The port path: TIOport over the in-memory model against the floor of a bare virtual call.

#include "IOSpace.h"
#include "IOport.h"
#include "ParallelPort.h"
#include "ParallelPortModel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Operations kept before a recording is cleared, so that a long run neither grows without end
// nor pays for reallocation; the model and the floor clear alike.
constexpr unsigned ClearEvery = 4096;

// The floor: an I/O space that does nothing, or only records, reached by a virtual call.
class NullSpace final : public IOSpace {
public:
    explicit NullSpace(bool recording)
        : m_recording(recording)
    {
        m_operations.reserve(ClearEvery);
    }
    void outw(quint16 address, quint16 word) override
    {
        if (m_recording)
            m_operations.push_back({PortOperation::Out, address, word});
    }
    quint16 inw(quint16 address) override
    {
        if (m_recording)
            m_operations.push_back({PortOperation::In, address, 0});
        return 0;
    }
    void clearOperations() { m_operations.clear(); }

private:
    bool m_recording;
    std::vector<PortOperation> m_operations;
};

void BM_VirtualOut(benchmark::State& state)
{
    NullSpace space(state.range(0) != 0);
    IOSpace* io = &space;
    unsigned n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(io);
        io->outw(ParallelPort::DataPort, quint16(n));
        if (++n % ClearEvery == 0)
            space.clearOperations();
    }
}

void BM_VirtualInOut(benchmark::State& state)
{
    NullSpace space(state.range(0) != 0);
    IOSpace* io = &space;
    unsigned n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(io);
        const quint16 word = io->inw(ParallelPort::DataPort);
        io->outw(ParallelPort::DataPort, quint16(word ^ 1));
        if (++n % ClearEvery == 0)
            space.clearOperations();
    }
}

void BM_WritePort(benchmark::State& state)
{
    ParallelPortModel model;
    model.setRecording(state.range(0) != 0);
    TIOport port(model);
    port.setPortAddress(ParallelPort::DataPort);
    unsigned n = 0;
    for (auto _ : state) {
        port.setPortData(quint8(n));
        port.WritePort();
        if (++n % ClearEvery == 0)
            model.clearOperations();
    }
}

void BM_ToggleBit(benchmark::State& state)
{
    ParallelPortModel model;
    model.setRecording(state.range(0) != 0);
    TIOport port(model);
    port.setPortAddress(ParallelPort::DataPort);
    unsigned n = 0;
    for (auto _ : state) {
        port.ToggleBit(qint32(n & 7));
        if (++n % ClearEvery == 0)
            model.clearOperations();
    }
}

} // namespace

BENCHMARK(BM_VirtualOut)->ArgName("recording")->Arg(0)->Arg(1);
BENCHMARK(BM_VirtualInOut)->ArgName("recording")->Arg(0)->Arg(1);
BENCHMARK(BM_WritePort)->ArgName("recording")->Arg(0)->Arg(1);
BENCHMARK(BM_ToggleBit)->ArgName("recording")->Arg(0)->Arg(1);

BENCHMARK_MAIN();

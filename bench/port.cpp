// The port path: TIOport over the in-memory model against the floor of a bare virtual call, and
// the ppdev space over a device that answers every ioctl at once, against those ioctls alone.

#include "port/IOSpace.h"
#include "port/IOport.h"
#include "port/ParallelPort.h"
#include "port/ParallelPortModel.h"
#include "port/PpdevIOSpace.h"

#include <benchmark/benchmark.h>

#include <memory>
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

// A ppdev device whose every call succeeds at once and does nothing: what remains of a port
// access over it is the space's own work.
class InstantPpdev final : public PpdevDevice {
public:
    explicit InstantPpdev(unsigned* ioctls)
        : m_ioctls(ioctls)
    {
    }
    int open() override { return 0; }
    void close() override {}
    int ioctl(unsigned long, void* argument) override
    {
        benchmark::DoNotOptimize(argument);
        ++*m_ioctls;
        return 0;
    }

private:
    unsigned* m_ioctls;
};

// outw of the data register (state.range(0) = 0) or inw + outw (1) through the ppdev space.
void BM_PpdevSpace(benchmark::State& state)
{
    unsigned ioctls = 0;
    PpdevIOSpace space(std::make_unique<InstantPpdev>(&ioctls));
    IOSpace* io = &space;
    const bool read = state.range(0) != 0;
    io->outw(ParallelPort::DataPort, 0); // the claim, once
    ioctls = 0;
    unsigned n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(io);
        const quint16 word = read ? io->inw(ParallelPort::DataPort) : quint16(n++);
        io->outw(ParallelPort::DataPort, quint16(word ^ 1));
    }
    state.counters["ioctls"] =
        benchmark::Counter(double(ioctls), benchmark::Counter::kAvgIterations);
}

// The floor of the line above: as many calls of the same device's ioctl as the space makes for
// one access, and nothing else.
void BM_PpdevIoctls(benchmark::State& state)
{
    unsigned ioctls = 0;
    unsigned perAccess = 0;
    {
        unsigned counted = 0;
        PpdevIOSpace space(std::make_unique<InstantPpdev>(&counted));
        space.outw(ParallelPort::DataPort, 0); // the claim
        counted = 0;
        if (state.range(0) != 0)
            space.inw(ParallelPort::DataPort);
        space.outw(ParallelPort::DataPort, 1);
        perAccess = counted; // before the release at the end of the space
    }
    std::unique_ptr<PpdevDevice> device = std::make_unique<InstantPpdev>(&ioctls);
    unsigned char byte = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(device);
        for (unsigned i = 0; i < perAccess; ++i)
            device->ioctl(0, &byte);
    }
    state.counters["ioctls"] = double(perAccess);
}

} // namespace

BENCHMARK(BM_PpdevSpace)->ArgName("read")->Arg(0)->Arg(1);
BENCHMARK(BM_PpdevIoctls)->ArgName("read")->Arg(0)->Arg(1);
BENCHMARK(BM_VirtualOut)->ArgName("recording")->Arg(0)->Arg(1);
BENCHMARK(BM_VirtualInOut)->ArgName("recording")->Arg(0)->Arg(1);
BENCHMARK(BM_WritePort)->ArgName("recording")->Arg(0)->Arg(1);
BENCHMARK(BM_ToggleBit)->ArgName("recording")->Arg(0)->Arg(1);

BENCHMARK_MAIN();

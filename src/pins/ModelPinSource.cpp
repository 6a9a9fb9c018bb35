#include "pins/ModelPinSource.h"

#include "port/ParallelPort.h"
#include "port/ParallelPortModel.h"

#include <QPointer>

using namespace ParallelPort;

ModelPinSource::ModelPinSource(ParallelPortModel& port, Clock clock, QObject* parent)
    : PinSource(std::move(clock), parent)
    , m_port(port)
{
    sample();
    // The model has no way to forget an observer: these outlive the source harmlessly.
    port.addObserver([source = QPointer<ModelPinSource>(this)](const PortOperation& op) {
        if (source && op.kind == PortOperation::Out)
            source->sample();
    });
    port.addInputObserver([source = QPointer<ModelPinSource>(this)] {
        if (source)
            source->sample();
    });
}

PinLevels ModelPinSource::read(const ParallelPortModel& port)
{
    // What was written is what the model latched; what reads back may differ (input direction).
    return levelsFromRegisters(
        {port.readByte(DataPort), port.readByte(StatusPort), port.readByte(ControlPort)},
        port.dataRegister(), port.controlRegister());
}

void ModelPinSource::toggleInput(int pin)
{
    m_port.setInputLevel(pin, !m_port.pinLevel(pin));
}

void ModelPinSource::sample()
{
    publish(read(m_port));
}

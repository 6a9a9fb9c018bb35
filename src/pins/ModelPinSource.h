#pragma once

#include "pins/PinSource.h"

class ParallelPortModel;

/**
 * The pins of the in-memory port: read after every write that reaches it and after every
 * switch of an input. Its inputs are switches.
 *
 * Reading the model leaves no trace in its recorded operations.
 */
class ModelPinSource final : public PinSource {
    Q_OBJECT

public:
    /// Follows @p port, which must outlive the source's use.
    explicit ModelPinSource(ParallelPortModel& port, Clock clock = {}, QObject* parent = nullptr);

    bool switchableInputs() const override { return true; }
    void toggleInput(int pin) override;

    /// The levels the model shows now, without telling anyone.
    static PinLevels read(const ParallelPortModel& port);

private:
    void sample();

    ParallelPortModel& m_port;
};

#pragma once

/**
 * What a program runs between its start-up and its exit status: the tester's window over the
 * real port, or the simulator's windows over the in-memory one, with their recordings.
 */
class Session {
public:
    virtual ~Session() = default;

    /// Shows the windows.
    virtual void show() = 0;

    /// Closes the tester window as its close button ("Sair") does, which ends the event loop.
    virtual void close() = 0;

    /// Closes the windows and finishes the recordings, which get their closing lines; returns
    /// whether every recording is complete. The windows are gone afterwards.
    virtual bool finish() = 0;
};

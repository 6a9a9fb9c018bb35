#pragma once

#include <QString>

/// The tester's own command-line options; everything else is left for Qt.
struct Options {
    bool help = false;
    bool listPorts = false;
    bool direct = false;
    QString port;  ///< --port DEVICE
    QString error; ///< why the command line cannot be used; "" when it can

    /// Takes the tester's options out of @p argv (and @p argc), leaving Qt's in order.
    static Options parse(int& argc, char** argv);
};

/// The text of --help.
QString usage();

// The same-form floor: the tester's own form (src/window/TesterWindow.ui, every control,
// caption, position and font) built by uic as the tester builds it, but with plain Qt widgets
// where the tester has its own (bench/plain/widgets/: the LEDs plain coloured frames, the banner
// a plain fill with no text and no animation), and no behaviour at all. What the tester costs
// above it is what the project's own code adds over Qt.
//   bench-form                  shows the form until closed
//   bench-form --first-frame    prints the start-up to its first frame and exits

#include "Probe.h"
#include "ui_TesterWindow.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    bench::launchNs();
    bench::phase("main");
    QApplication app(argc, argv);
    bench::phase("application");

    QWidget form;
    Ui_TForm1 ui;
    ui.setupUi(&form);
    if (app.arguments().contains(QLatin1String("--first-frame")))
        bench::reportFirstFrame(&form);
    bench::phase("constructed");
    form.show();
    bench::phase("shown");
    return app.exec();
}

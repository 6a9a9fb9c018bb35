#include "Application.h"
#include "DirectIOSpace.h"
#include "ErrorReport.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    Application::prepare();
    QApplication app(argc, argv);
    Application::setUp();
    DirectIOSpace port;
    TForm1 form(port, ErrorReport::show);
    form.show();
    return QApplication::exec();
}

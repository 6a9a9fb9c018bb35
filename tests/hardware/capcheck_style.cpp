// A style plugin that only says with which capabilities it runs: the guest program makes Qt
// load it from QT_PLUGIN_PATH after the process dropped its capabilities, as any plugin,
// style or platform named by a user would be loaded into the tester.
#include <QFile>
#include <QStylePlugin>

class CapCheckStylePlugin : public QStylePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "capcheck_style.json")

public:
    QStyle* create(const QString&) override
    {
        QFile status(QStringLiteral("/proc/self/status"));
        QFile out(QStringLiteral("/tmp/capcheck-style"));
        if (status.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("CapPrm:") || line.startsWith("CapEff:"))
                    out.write(line.simplified() + '\n');
            }
        }
        return nullptr;
    }
};

#include "capcheck_style.moc"

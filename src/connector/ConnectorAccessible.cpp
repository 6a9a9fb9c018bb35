/*
 * Presents the painted connector to Qt's accessibility as a tree: one interface for the widget,
 * with a lazily made child for each pin. Qt reaches the widget's interface through the factory,
 * and that interface registers each pin's the first time it is asked for. Pins cache nothing but
 * read the live widget at every query, so a change only needs announcing after the widget has
 * stored it. Actions go the other way, out through the widget's inputClicked signal.
 */
#include "connector/ConnectorAccessible.h"

#include "connector/ConnectorGeometry.h"
#include "connector/ConnectorWidget.h"
#include "pins/PinLevels.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>
#include <QWindow>

#include <array>

namespace {

// Ground is what remains: a pin that PinLevels lists neither as an output nor as an input.
bool isGround(int pin)
{
    return PinLevels::outputIndex(pin) < 0 && PinLevels::inputIndex(pin) < 0;
}

// Guards every use of the widget, since an assistive client may still query a pin once the widget
// is gone.
class PinAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PinAccessible(ConnectorWidget* connector, int pin)
        : m_connector(connector)
        , m_pin(pin)
    {
    }

    bool isValid() const override { return !m_connector.isNull(); }
    // A pin is only painted and has no QObject of its own, which is why its parent registers it
    // under an explicit id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return m_connector ? m_connector->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_connector.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return isGround(m_pin)
                       ? QCoreApplication::translate("ConnectorAccessible", "Pin %1, ground")
                             .arg(m_pin)
                       : QCoreApplication::translate("ConnectorAccessible", "Pin %1, %2")
                             .arg(m_pin)
                             .arg(PinLevels::signal(m_pin));
        case QAccessible::Value:
            if (isGround(m_pin))
                return {};
            return level() ? QCoreApplication::translate("ConnectorAccessible", "high")
                           : QCoreApplication::translate("ConnectorAccessible", "low");
        case QAccessible::Description: {
            // The pin's kind, and what the self-test found or the plug does there.
            QStringList parts;
            if (PinLevels::outputIndex(m_pin) >= 0)
                parts << QCoreApplication::translate("ConnectorAccessible", "output");
            else if (PinLevels::inputIndex(m_pin) >= 0)
                parts << QCoreApplication::translate("ConnectorAccessible", "input");
            if (m_connector) {
                // Self-test reasons come first here; the plug's wiring is mentioned only for a pin
                // without any.
                if (const QString test = m_connector->testText(m_pin); !test.isEmpty())
                    parts << test;
            }
            return parts.join(QLatin1Char('\n'));
        }
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!m_connector)
            return {};
        // From widget pixels to the screen: pin 1 has its centre at (452, 114) and radius 11, so
        // its local box starts at (441, 103) and is 22 by 22.
        const QRect local = ConnectorGeometry::pinRect(m_pin).toAlignedRect();
        return QRect(m_connector->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override
    {
        return isGround(m_pin) ? QAccessible::StaticText : QAccessible::CheckBox;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!m_connector || !m_connector->isVisible())
            state.invisible = true;
        // Leaves before the check box flags, as a ground pin has no level to report.
        if (isGround(m_pin))
            return state;
        state.checkable = true;
        state.checked = level();
        state.readOnly = !switchable();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes the action part lies at another address than the
        // object, and a void pointer would lose that difference.
        if (type == QAccessible::ActionInterface && switchable())
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        return switchable() ? QStringList{toggleAction()} : QStringList{};
    }
    void doAction(const QString& name) override
    {
        // Asks switchable() again because a plug may have been set since the names were listed; it
        // also ensures that the widget exists. No level changes here: the signal is the one a
        // mouse click emits.
        if (name == toggleAction() && switchable())
            emit m_connector->inputClicked(m_pin);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    bool level() const { return m_connector && m_connector->level(m_pin); }
    bool switchable() const
    {
        // The same conditions as for a mouse click on the pin, so both ways of switching agree.
        return m_connector && m_connector->inputsSwitchable() &&
               PinLevels::inputIndex(m_pin) >= 0 && !m_connector->plugDrives(m_pin);
    }

    QPointer<ConnectorWidget> m_connector;
    int m_pin;
};

class ConnectorAccessibleWidget : public QAccessibleWidget {
public:
    explicit ConnectorAccessibleWidget(ConnectorWidget* connector)
        : QAccessibleWidget(connector, QAccessible::Graphic)
    {
    }
    // The pins' interfaces belong to Qt's registry, not to this object, so they are removed by id;
    // an id of 0 was never registered.
    ~ConnectorAccessibleWidget() override
    {
        for (const QAccessible::Id id : m_pins) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
    }
    ConnectorAccessibleWidget(const ConnectorAccessibleWidget&) = delete;
    ConnectorAccessibleWidget& operator=(const ConnectorAccessibleWidget&) = delete;

    int childCount() const override { return ConnectorGeometry::PinCount; }

    // Index 0 is pin 1 and index 24 is pin 25. Keeping the id makes later calls return the same
    // interface, which indexOfChild() relies on to compare pointers.
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= ConnectorGeometry::PinCount)
            return nullptr;
        QAccessible::Id& id = m_pins[std::size_t(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(
                new PinAccessible(static_cast<ConnectorWidget*>(widget()), index + 1));
        return QAccessible::accessibleInterface(id);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int index = 0; index < ConnectorGeometry::PinCount; ++index) {
            const QAccessible::Id id = m_pins[std::size_t(index)];
            if (id && QAccessible::accessibleInterface(id) == child)
                return index;
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Tests each pin's square rather than its circle. The squares are 22 wide at a pitch of
        // 34, so they never overlap, and a point between them gives no child.
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        for (int pin = 1; pin <= ConnectorGeometry::PinCount; ++pin) {
            if (ConnectorGeometry::pinRect(pin).contains(local))
                return child(pin - 1);
        }
        return nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        // A name set on the widget takes precedence over this default.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QCoreApplication::translate("ConnectorAccessible", "DB-25 connector");
        return QAccessibleWidget::text(kind);
    }

private:
    // By pin number less one; 0 means not registered yet. Mutable because the const child() fills
    // it in.
    mutable std::array<QAccessible::Id, ConnectorGeometry::PinCount> m_pins{};
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    // The name check is what makes the cast below valid; a null result lets Qt try elsewhere.
    if (className == QLatin1String("ConnectorWidget") && object && object->isWidgetType())
        return new ConnectorAccessibleWidget(static_cast<ConnectorWidget*>(object));
    return nullptr;
}

} // namespace

namespace ConnectorAccessible {

void install()
{
    // Every ConnectorWidget's constructor calls this, but a local static is initialised only the
    // first time.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void levelChanged(ConnectorWidget* connector, int pin)
{
    // Without a listener, returning here avoids creating interfaces at each level change.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(connector);
    QAccessibleInterface* item = iface ? iface->child(pin - 1) : nullptr;
    if (!item)
        return;
    QAccessible::State changed;
    // Marks which state changed, not its new value: a pin going low sets this too. Listeners read
    // the value from state(), so the widget must store its levels before calling.
    changed.checked = true;
    QAccessibleStateChangeEvent event(item, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace ConnectorAccessible

/*
 * Gives Qt's accessibility layer interfaces for two custom-painted widgets, so that a screen
 * reader can read their state and text. Once the factory is installed, Qt passes it a class name
 * and an object, and gets back a wrapper that reads the widget's current value at every query and
 * stores no copy. Changes are pushed separately, as events that make a client query again.
 */
#include "widgets/WidgetAccessible.h"

#include "widgets/LCDScreen.h"
#include "widgets/LedIndicator.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QRegularExpression>

namespace {

class LedAccessible : public QAccessibleWidget {
public:
    explicit LedAccessible(ThhALed* led)
        : QAccessibleWidget(led, QAccessible::CheckBox)
    {
    }

    QAccessible::State state() const override
    {
        // The base class fills in the general widget states first; the lines below override only
        // what is particular to an LED.
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = led()->Value();
        state.readOnly = true;
        state.focusable = false;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return led()->Value() ? QCoreApplication::translate("ThhALed", "on")
                                  : QCoreApplication::translate("ThhALed", "off");
        return QAccessibleWidget::text(kind);
    }

private:
    ThhALed* led() const { return static_cast<ThhALed*>(widget()); }
};

class BannerAccessible : public QAccessibleWidget {
public:
    explicit BannerAccessible(TLCDScreen* banner)
        : QAccessibleWidget(banner, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Description || kind == QAccessible::Value) {
            // The text as the banner shows it: its markup (<inv>…</inv>) is no text.
            static const QRegularExpression Tag(QStringLiteral("<[^>]*>"));
            // With no lines, value(0) yields an empty string. "<inv>READY</inv>  now" becomes
            // "READY now".
            QString text = static_cast<TLCDScreen*>(widget())->Lines().value(0);
            return text.remove(Tag).simplified();
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    // Qt tries the object's own class name, then its base classes', so a subclass matches too and
    // the casts still hold. A null result lets Qt go on looking.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("ThhALed"))
        return new LedAccessible(static_cast<ThhALed*>(object));
    if (className == QLatin1String("TLCDScreen"))
        return new BannerAccessible(static_cast<TLCDScreen*>(object));
    return nullptr;
}

} // namespace

namespace WidgetAccessible {

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void ledChanged(QWidget* led)
{
    if (!QAccessible::isActive())
        return;
    // The bits set here name the states that changed, not their new values: checked is true even
    // when the LED goes off. The LED must therefore hold its new value before this call.
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(led, changed);
    QAccessible::updateAccessibility(&event);
    QAccessibleValueChangeEvent value(led, static_cast<ThhALed*>(led)->Value());
    QAccessible::updateAccessibility(&value);
}

} // namespace WidgetAccessible

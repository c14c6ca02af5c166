/*
 * Keeps the way from widget to handle in a dynamic property and the way back in a hash of guarded
 * pointers; RegisterWidgetWnd fills both, and WidgetWnd calls it for a widget without a live
 * handle.
 */
#include "WidgetWnd.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace {

// User-interface thread only, like the widgets themselves.
QHash<WndHandle, QPointer<QWidget>>& Widgets()
{
    static QHash<WndHandle, QPointer<QWidget>> widgets;
    return widgets;
}

const char* const kHandleProperty = "toviWndHandle";

} // namespace

WndHandle RegisterWidgetWnd(QWidget* widget, MsgHandler handler)
{
    const WndHandle handle = RegisterMsgTarget(widget, std::move(handler));
    Widgets().insert(handle, widget);
    widget->setProperty(kHandleProperty, QVariant::fromValue<quintptr>(handle));
    QObject::connect(widget, &QObject::destroyed, [handle] { Widgets().remove(handle); });
    return handle;
}

WndHandle WidgetWnd(QWidget* widget)
{
    if (!widget)
        return 0;
    const QVariant known = widget->property(kHandleProperty);
    // The property stays on the widget even if its handle has ended, so IsWindow decides whether
    // it still counts.
    if (known.isValid() && IsWindow(known.value<quintptr>()))
        return known.value<quintptr>();
    return RegisterWidgetWnd(widget, [](unsigned int, WParam, LParam) -> LResult { return 0; });
}

QWidget* WndWidget(WndHandle handle)
{
    return handle ? Widgets().value(handle).data() : nullptr;
}

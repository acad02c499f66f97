/*
 * Makes screen readers hear a label's caption with its value: the caption is stored as a property
 * on the label, and a factory that finds it there supplies the interface that joins the two.
 */
#include "gui/common/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace lorvo {

namespace {

const char* const kCaptionProperty = "lorvoCaption";

class CaptionedValueAccessible : public QAccessibleWidget {
public:
    explicit CaptionedValueAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        // Read afresh at each query, so a later change of the label's text needs no further call.
        const QString value = static_cast<QLabel*>(widget())->text();
        switch (t) {
        case QAccessible::Name: {
            const QString caption = widget()->property(kCaptionProperty).toString();
            return value.isEmpty() ? caption : caption + QStringLiteral(": ") + value;
        }
        case QAccessible::Value:
            return value;
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface* captionedValueFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QLabel") && object && object->property(kCaptionProperty).isValid())
        return new CaptionedValueAccessible(static_cast<QLabel*>(object));
    // Null leaves the object to Qt's other factories, so labels without a caption keep their usual
    // interface.
    return nullptr;
}

} // namespace

void readWithCaption(QLabel* label, const QString& caption)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(captionedValueFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Set before the query below, because the factory only accepts a label that already has this
    // property.
    label->setProperty(kCaptionProperty, caption);
    // An interface made before the caption was known would keep the bare value.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
    if (iface && !dynamic_cast<CaptionedValueAccessible*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace lorvo

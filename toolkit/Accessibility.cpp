#include "Accessibility.h"

#include "Controls.h"
#include "RxGIFAnimator.h"

#include <QAccessibleWidget>

namespace {
class StatusBarAccessible : public QAccessibleWidget {
public:
    explicit StatusBarAccessible(TStatusBar* bar)
        : QAccessibleWidget(bar, QAccessible::StatusBar) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const TStatusBar*>(widget())->panelText(0);
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* toolkitAccessible(const QString& className, QObject* object) {
    // Asked once for each class from the most derived one up; only our own classes answer.
    if (className == QLatin1String(TStatusBar::staticMetaObject.className()))
        return new StatusBarAccessible(static_cast<TStatusBar*>(object));
    if (className == QLatin1String(TRxGIFAnimator::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<TRxGIFAnimator*>(object), QAccessible::Graphic);
    return nullptr;
}
} // namespace

void installToolkitAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(toolkitAccessible);
        return true;
    }();
    (void)installed;
}

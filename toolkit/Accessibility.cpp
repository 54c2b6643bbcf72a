// SPDX-License-Identifier: GPL-3.0-or-later
#include "Accessibility.h"

#include "Controls.h"
#include "Forms.h"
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
    // Qt calls any other frame a border, which screen readers present as a window of its own.
    if (className == QLatin1String(TPanel::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<TPanel*>(object), QAccessible::Pane);
    // A form is a window, or a dialog, and not a pane inside one.
    if (className == QLatin1String(TForm::staticMetaObject.className())) {
        auto* form = static_cast<TForm*>(object);
        return new QAccessibleWidget(form, form->windowType() == Qt::Dialog ? QAccessible::Dialog
                                                                            : QAccessible::Window);
    }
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

/*
 * Makes an empty dialog without a parent, owned by the caller.
 */
#include "KorvaneForm.h"

#include <QWidget>

QWidget* CreateKorvaneForm()
{
    auto* form = new QWidget(nullptr, Qt::Dialog);
    form->setObjectName(QStringLiteral("KorvaneForm"));
    return form;
}

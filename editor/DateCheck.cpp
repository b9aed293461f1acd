#include "DateCheck.h"

QList<DateCheckBox> CheckBirthDate(const QString&, const QString&, const QString&)
{
    return {}; // placeholder until the checks are built
}

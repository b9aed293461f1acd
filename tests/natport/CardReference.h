#pragma once

#include "BirthdayRecord.h"
#include "formats/VCardExport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// One entry's vCard composed of texts, each line made by VCardLine() from
// its escaped value: the text natport's card writer must give byte for byte.
QByteArray ComposedVCard(qint32 number, const BirthdayRecord& record, const QString& uid,
                         natport::VCardVersion version, QStringList& notes);

#pragma once

#include "BirthdayRecord.h"
#include "formats/ExportSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// One entry's VCALENDAR built as components and properties of the calendar
// library and serialised by it: the text natport's own calendar writer must
// give byte for byte.
std::optional<QByteArray> LibraryCalendarObject(qint32 number, const BirthdayRecord& record,
                                                const QString& uid,
                                                const natport::ExportSettings& settings,
                                                QStringList& notes);

#pragma once

#include "BirthdayRecord.h"

#include <QByteArrayView>
#include <QtGlobal>

namespace natport {

// A 64-bit key of an entry's names (case and runs of blanks ignored, as
// QString::simplified() and toCaseFolded() see them) and its day and month,
// with its year when `withYear`: entries alike in these have equal keys; two
// entries whose keys are equal may still differ, and are told apart by their
// whole texts.
//
// From an entry of the data file it is read from the record's bytes in place:
// names in ASCII are not decoded, and the key is the same as the one of the
// decoded record.
quint64 EntryKey(const BirthdayRecord& record, bool withYear);
// `record`: RecordLength bytes as the data file holds them.
quint64 EntryKey(QByteArrayView record, bool withYear);

} // namespace natport

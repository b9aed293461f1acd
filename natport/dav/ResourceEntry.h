#pragma once

#include "BirthdayRecord.h"
#include "dav/DavItems.h"

#include <QByteArray>
#include <QDate>

#include <optional>

namespace natport {

// The entry a resource on the server stands for, as far as natport's fields
// go: a card as the vCard import reads it (names, birthday, the home and
// work telephone, the first e-mail address); an event by its summary
// ("Birthday: NAME") and its start day, over `base`, the entry as natport
// last wrote it (an event holds no telephone or e-mail; a name that is no
// longer the one of `base` is split before its last word unless it still
// begins with the first name or ends with the last name of `base`).
// `today` places the year of `base` as natport's events do. Nothing when
// the body has no card or no such event, or no birthday.
std::optional<BirthdayRecord> EntryOfResource(const QByteArray& body, CollectionKind kind,
                                              const BirthdayRecord& base, QDate today);

// Whether two entries are the same person: names compared after folding
// case and runs of blanks, the same day and month, and the same year where
// both have one.
bool SamePerson(const BirthdayRecord& a, const BirthdayRecord& b);

} // namespace natport

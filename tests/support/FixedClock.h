#pragma once

#include "Clock.h"

#include <QDate>
#include <QDateTime>

// A clock standing still at noon (UTC) of `date`, which a test may move.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDate day = QDate(2026, 12, 20)) : date(day) {}
    QDateTime now() const override { return QDateTime(date, QTime(12, 0), Qt::UTC); }
    QDate today() const override { return date; }
    QDate date;
};

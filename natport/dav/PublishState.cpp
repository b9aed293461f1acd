#include "dav/PublishState.h"

#include <QStringList>

namespace natport {
namespace {

const QByteArray kFirstLine = "korvane-birthdays collection state 2";

QByteArray Field(const QByteArray& bytes)
{
    // "-" stands for an empty field, so that a line always has its fields.
    return bytes.isEmpty() ? QByteArray("-") : bytes.toPercentEncoding({}, "-");
}

QByteArray Field(const QString& text)
{
    return Field(text.toUtf8());
}

QByteArray Unfield(const QByteArray& field)
{
    return field == "-" ? QByteArray() : QByteArray::fromPercentEncoding(field);
}

const char* KindWord(StateItem::Kind kind)
{
    switch (kind) {
    case StateItem::Kind::Own: return "own";
    case StateItem::Kind::Gone: return "gone";
    case StateItem::Kind::Twin: return "twin";
    }
    return "own";
}

} // namespace

QByteArray PublishStateText(const PublishState& state)
{
    QByteArray text = kFirstLine + '\n';
    text += "data-file " + Field(state.dataFile) + '\n';
    text += "sync-token " + Field(state.syncToken) + '\n';
    for (const StateItem& item : state.items) {
        text += QByteArray(KindWord(item.kind)) + ' ' + Field(item.name) + ' ' + Field(item.etag) +
                ' ' + Field(item.fingerprint) + ' ' + Field(item.uid) + ' ' +
                QByteArray::number(item.position) + ' ' + item.record.encode().toHex() + '\n';
    }
    QStringList names = state.members.keys();
    names.sort();
    for (const QString& name : names)
        text += "member " + Field(name) + ' ' + Field(state.members.value(name)) + '\n';
    // A state cut short is no state.
    return text + "end\n";
}

PublishState ReadPublishState(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first() != kFirstLine)
        return {};
    PublishState state;
    bool ended = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split(' ');
        if (ended) {
            if (lines[i].isEmpty() && i == lines.size() - 1)
                break;
            return {};
        }
        if (lines[i] == "end") {
            ended = true;
        } else if (f.size() == 2 && f[0] == "data-file") {
            state.dataFile = QString::fromUtf8(Unfield(f[1]));
        } else if (f.size() == 2 && f[0] == "sync-token") {
            state.syncToken = Unfield(f[1]);
        } else if (f.size() == 3 && f[0] == "member") {
            state.members.insert(QString::fromUtf8(Unfield(f[1])), Unfield(f[2]));
        } else if (f.size() == 7 && (f[0] == "own" || f[0] == "gone" || f[0] == "twin")) {
            StateItem item;
            item.kind = f[0] == "own"    ? StateItem::Kind::Own
                        : f[0] == "gone" ? StateItem::Kind::Gone
                                         : StateItem::Kind::Twin;
            item.name = QString::fromUtf8(Unfield(f[1]));
            item.etag = Unfield(f[2]);
            item.fingerprint = Unfield(f[3]);
            item.uid = QString::fromUtf8(Unfield(f[4]));
            bool ok = false;
            item.position = f[5].toInt(&ok);
            const QByteArray record = QByteArray::fromHex(f[6]);
            if (!ok || item.name.isEmpty() || record.size() != RecordLength)
                return {};
            item.record = BirthdayRecord::decode(record);
            state.items.append(item);
        } else {
            return {};
        }
    }
    if (!ended)
        return {};
    state.known = true;
    return state;
}

} // namespace natport

#include "dav/PublishState.h"

#include "dav/StateField.h"

#include <QStringList>

namespace natport {
namespace {

const QByteArray kFirstLine = "korvane-birthdays collection state 2";

QByteArray Field(const QByteArray& bytes)
{
    return StateField(bytes);
}

QByteArray Field(const QString& text)
{
    return Field(text.toUtf8());
}

// False when the field is damaged.
bool Unfield(const QByteArray& field, QByteArray& value)
{
    return FromStateField(field, value);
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
    text += "data-file\t" + Field(state.dataFile) + '\n';
    text += "sync-token\t" + Field(state.syncToken) + '\n';
    for (const StateItem& item : state.items) {
        text += QByteArray(KindWord(item.kind)) + '\t' + Field(item.name) + '\t' +
                Field(item.etag) + '\t' + Field(item.fingerprint) + '\t' + Field(item.uid) + '\t' +
                QByteArray::number(item.position) + '\t' + item.record.encode().toHex() + '\n';
    }
    QStringList names = state.members.keys();
    names.sort();
    for (const QString& name : names)
        text += "member\t" + Field(name) + '\t' + Field(state.members.value(name)) + '\n';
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
        if (ended) {
            if (lines[i].isEmpty() && i == lines.size() - 1)
                break;
            return {};
        }
        if (lines[i] == "end") {
            ended = true;
            continue;
        }
        const QList<QByteArray> f = lines[i].split('\t');
        QList<QByteArray> v(f.size());
        for (qsizetype k = 1; k < f.size(); ++k) {
            if (!Unfield(f[k], v[k]))
                return {};
        }
        if (f.size() == 2 && f[0] == "data-file") {
            state.dataFile = QString::fromUtf8(v[1]);
        } else if (f.size() == 2 && f[0] == "sync-token") {
            state.syncToken = v[1];
        } else if (f.size() == 3 && f[0] == "member") {
            state.members.insert(QString::fromUtf8(v[1]), v[2]);
        } else if (f.size() == 7 && (f[0] == "own" || f[0] == "gone" || f[0] == "twin")) {
            StateItem item;
            item.kind = f[0] == "own"    ? StateItem::Kind::Own
                        : f[0] == "gone" ? StateItem::Kind::Gone
                                         : StateItem::Kind::Twin;
            item.name = QString::fromUtf8(v[1]);
            item.etag = v[2];
            item.fingerprint = v[3];
            item.uid = QString::fromUtf8(v[4]);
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

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace natport {

// Text as a vCard value: backslash, comma, semicolon and line breaks escaped
// as \\, \, \; and \n.
QString VCardEscaped(const QString& text);

// One content line "NAME;PARAMS:value" in UTF-8, folded so that no line is
// longer than 75 octets (a continuation line starts with one blank; a
// character is never split), each line ended by CR LF.
QByteArray VCardLine(const QString& nameAndParameters, const QString& value);
// The same for a line already in UTF-8, appended to `out`.
void AppendVCardLine(QByteArray& out, QByteArrayView line);

struct VCardProperty
{
    int line = 0;  // where it starts, from 1
    QString group; // "item1" of "item1.TEL", as written; empty without one
    QString name;  // in capitals, without a group
    // Parameter names in capitals; "TYPE=HOME,VOICE" gives TYPE -> HOME, VOICE.
    // A bare parameter ("TEL;HOME") counts as a TYPE.
    QList<std::pair<QString, QStringList>> parameters;
    QString value; // as written, still escaped

    QStringList parameter(const QString& name) const;
    // Whether TYPE holds this value, case ignored.
    bool hasType(const QString& type) const;
};

struct VCardCard
{
    int line = 0; // of its BEGIN:VCARD
    QList<VCardProperty> properties;
    const VCardProperty* first(const QString& name) const;
    QList<const VCardProperty*> all(const QString& name) const;
};

// Reads every card of a vCard file: lines unfolded, each property split into
// name, parameters and value. Lines may end in CR LF or LF alone. False, with
// `error` saying where and what, when the text is not a sequence of
// BEGIN:VCARD ... END:VCARD blocks.
bool ParseVCards(const QString& text, QList<VCardCard>& cards, QString& error);

// Splits one unfolded content line "group.NAME;P=a,b;Q=\"x;y\":value" that
// starts on line `line`. False, with `error`, when it has no colon or no name.
bool ParseVCardProperty(int line, const QString& text, VCardProperty& p, QString& error);

// Whether a property's value is VCARD (as BEGIN and END have it), case and
// blanks around it aside; the value is neither copied nor converted.
bool IsVCardWord(const QString& value);

// A value with its escapes undone.
QString VCardUnescaped(const QString& value);
// A structured value (N) split at its unescaped semicolons, each part unescaped.
QStringList VCardParts(const QString& value);
// The same for N, whose parts may each be a list parted by unescaped commas
// ("Anna,Maria" for two given names): the values of a list are joined by a
// blank ("Anna Maria"), empty ones left out.
QStringList VCardNameParts(const QString& value);

} // namespace natport

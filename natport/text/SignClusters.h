#pragma once

#include <QString>

namespace natport {

// What becomes of the signs of a name that the data file has no form for.
struct UnheldSigns
{
    QString text;     // the name with those signs settled
    int leftOut = 0;  // signs left out at the start or end
    int replaced = 0; // signs written as one "?" each
};

// A name with each sign as a person sees it (a grapheme cluster: an emoji
// with its joiners and modifiers, a flag, a letter with its marks) that has
// no Windows-1252 form, not even in Latin letters, settled as one sign: left
// out, with the blanks beside it, where it stands alone at the start or end
// of the name ("👨‍👩‍👧 Familie" is "Familie"), else one "?" ("Ann 🇩🇪 Lee" is
// "Ann ? Lee"). A name of such signs only keeps a "?" for each. The rest of
// the text is left for cp1252::nearestForm().
UnheldSigns SettleUnheldSigns(const QString& text);

} // namespace natport

#pragma once

#include <QString>

// A modal message box by code: the sum of a button set (0 OK, 1 OK and Cancel,
// 2 Abort, Retry and Ignore, 3 Yes, No and Cancel, 4 Yes and No, 5 Retry and
// Cancel), an icon (16 stop, 32 question, 48 exclamation, 64 information) and
// 256 when the second button is the default. The answer is 1 OK, 2 Cancel,
// 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No. Line breaks in `text` are CR LF.
//
// The interface has no toolkit in it, so the file routines can ask through it;
// the desktop layer shows the real box and tests script the answers.
class MessageBoxService
{
public:
    virtual ~MessageBoxService() = default;
    // An empty title means the program's own title.
    virtual int show(const QString& text, int code, const QString& title) = 0;
};

namespace BoxAnswer {
constexpr int OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
}

// The parts of a box's code, and the codes the programs show.
namespace BoxCode {
// Button sets.
constexpr int OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4,
              RetryCancel = 5;
constexpr int ButtonsMask = 7;
// Icons.
constexpr int Stop = 16, Question = 32, Exclamation = 48, Information = 64;
constexpr int IconMask = 0x70;
// The second button is the default.
constexpr int SecondDefault = 256;

constexpr int OKWithStop = OK | Stop;                                    // 16
constexpr int OKWithExclamation = OK | Exclamation;                      // 48
constexpr int OKCancelWithInformation = OKCancel | Information;          // 65
constexpr int RetryCancelWithExclamation = RetryCancel | Exclamation;    // 53
constexpr int YesNoQuestionNoDefault = YesNo | Question | SecondDefault; // 292
} // namespace BoxCode

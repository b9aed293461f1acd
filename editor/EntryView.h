#pragma once

#include <QString>

namespace natdesk {

// What the record operations need of the editor's main window.
class EntryView
{
public:
    static constexpr int BoxCount = 8; // FieldBoxes(0) to FieldBoxes(7)

    virtual ~EntryView() = default;
    virtual QString boxText(int index) const = 0;
    virtual void setBoxText(int index, const QString& text) = 0;
    virtual void setPositionText(const QString& text) = 0;
    virtual void makeNextButtonDefault() = 0;
    virtual void focusBox(int index) = 0;
    virtual void enableFileFrame() = 0;
    // Closes the main window, which runs its close handling (the program ends).
    virtual void closeWindow() = 0;
};

} // namespace natdesk

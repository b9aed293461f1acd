#pragma once

#include "EntryView.h"
#include "ProgramEnd.h"

#include <QString>
#include <QStringList>

#include <array>

// The main window as the record operations see it, without widgets. Every
// call is logged in order, so a test can tell what was shown and when.
class FakeEntryView final : public natdesk::EntryView
{
public:
    std::array<QString, BoxCount> boxes;
    QString position;
    bool nextIsDefault = false;
    bool fileFrameEnabled = false;
    int closed = 0;
    QList<int> focused;
    QStringList log;

    QString boxText(int index) const override { return boxes.at(static_cast<size_t>(index)); }
    void setBoxText(int index, const QString& text) override
    {
        boxes.at(static_cast<size_t>(index)) = text;
        log.append(QStringLiteral("box %1").arg(index));
    }
    void setPositionText(const QString& text) override
    {
        position = text;
        log.append(QStringLiteral("position"));
    }
    void makeNextButtonDefault() override
    {
        nextIsDefault = true;
        log.append(QStringLiteral("default"));
    }
    void focusBox(int index) override
    {
        focused.append(index);
        log.append(QStringLiteral("focus %1").arg(index));
    }
    void enableFileFrame() override
    {
        fileFrameEnabled = true;
        log.append(QStringLiteral("frame"));
    }
    // The real window's close handling ends the program.
    void closeWindow() override
    {
        ++closed;
        log.append(QStringLiteral("close"));
        desktop::EndProgram(0);
    }

    QStringList shown() const { return QStringList(boxes.begin(), boxes.end()); }
};

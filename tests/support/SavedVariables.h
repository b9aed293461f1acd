#pragma once

// Environment variables a test changes, put back as they were: set to their
// old values, or unset if they were not set, when restore() is called and
// when this goes.

#include <QByteArray>
#include <QList>

#include <initializer_list>
#include <optional>
#include <utility>

class SavedVariables
{
public:
    SavedVariables(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            std::optional<QByteArray> value;
            if (qEnvironmentVariableIsSet(name))
                value = qgetenv(name);
            m_saved.append({QByteArray(name), value});
        }
    }
    ~SavedVariables() { restore(); }
    SavedVariables(const SavedVariables&) = delete;
    SavedVariables& operator=(const SavedVariables&) = delete;

    void restore() const
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }

private:
    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

#pragma once
// Writes JSON with keys in the order they are given (QJsonObject would sort them),
// indented two spaces per level, arrays of numbers on one line.

#include <QByteArray>
#include <QString>
#include <vector>

class JsonWriter {
public:
    enum class ArrayLayout { OneLine, OnePerLine };

    void BeginObject();
    void EndObject();
    void BeginArray(ArrayLayout layout = ArrayLayout::OneLine);
    void EndArray();
    void Key(const char* key);
    void String(const QString& text);
    void Number(qint64 value);
    void Bool(bool value);

    // The text written so far, with a final line break once everything is closed.
    QByteArray Text() const;

private:
    struct Level {
        bool isObject;
        int count = 0;
        bool multiline = true;
    };
    void BeforeValue();
    void NewLine();

    QByteArray m_text;
    std::vector<Level> m_levels;
    bool m_afterKey = false;
};

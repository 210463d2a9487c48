#pragma once
// Key presses and mouse clicks sent to an X server through its XTEST extension, as a user
// would make them.

#include <QPoint>
#include <QString>

class FakeInput {
public:
    explicit FakeInput(const QString& display);
    ~FakeInput();
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    bool Ok() const { return m_display != nullptr; }
    // Presses and releases the key of an X key symbol name, such as "Escape" or "Return".
    void Key(const char* keySymbolName);
    // Moves the pointer to `at` (root window coordinates).
    void Move(QPoint at);
    // Moves the pointer to `at` (root window coordinates) and clicks the left button.
    void Click(QPoint at);

private:
    void* m_display;
};

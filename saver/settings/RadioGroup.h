#pragma once
// A captioned group of radio buttons laid out in columns, whose value is the index of the
// checked item (-1 when none is).

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);

    int ItemIndex() const { return m_buttons.checkedId(); }
    // An index outside the items leaves no item checked.
    void SetItemIndex(int index);

    QAbstractButton* Item(int index) const { return m_buttons.button(index); }

signals:
    // The user checked another item.
    void ItemClicked(int index);

private:
    QButtonGroup m_buttons;
};

/*
 * Builds a captioned box of radio buttons in a grid and tracks the checked one through a button
 * group whose ids are the items' indexes.
 */
#include "saver/settings/RadioGroup.h"

#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setVerticalSpacing(0);
    // Rows per column, rounded up: 5 items in 2 columns give (5 + 1) / 2 = 3 rows.
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int index = 0; index < items.size(); ++index) {
        auto* item = new QRadioButton(items[index], this);
        m_buttons.addButton(item, index);
        // Fills column by column: item 3 of 5 lands in row 0, column 1.
        layout->addWidget(item, index % rows, index / rows);
    }
    connect(&m_buttons, &QButtonGroup::idClicked, this, &TRadioGroup::ItemClicked);
}

void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton* item = m_buttons.button(index)) {
        item->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; lifting that for a moment clears it.
    m_buttons.setExclusive(false);
    for (QAbstractButton* item : m_buttons.buttons())
        item->setChecked(false);
    m_buttons.setExclusive(true);
}

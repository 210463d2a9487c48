#pragma once
// The wizard's two pictures, drawn by the program in the sixteen VGA colours: the welcome
// page's side picture (164 x 315) and the header picture of the other pages (55 x 53).

#include <QPixmap>

QPixmap WizardSidePicture();
QPixmap WizardHeaderPicture();

#pragma once
// Boxes that stand up at the same time (a message that comes while a conversion shows its
// progress, a conversion started under another) are placed side by side: none hides another.
class QWidget;

// Moves box, about to be shown with its final size, beside the other boxes shown (progress and
// message boxes), below them where the screen has room, else above, right or left, when where it
// was placed it would stand over one of them. The windows it belongs to (its owner and theirs) are
// not avoided: a box stands over its owner.
void KeepClearOfBoxes(QWidget* box);

#pragma once
// Boxes that stand up at the same time (a message that comes while a conversion shows its
// progress, a conversion started under another) are placed side by side: none hides another.
#include <QShowEvent>
#include <QWidget>

// Moves box, about to be shown with its final size, beside the other boxes shown (progress and
// message boxes), below them where the screen has room, else above, right or left, when where it
// was placed it would stand over one of them. The windows it belongs to (its owner and theirs) are
// not avoided: a box stands over its owner.
void KeepClearOfBoxes(QWidget* box);

// A box of kind Box that keeps clear of the others as it is shown: its size is known only then, and
// it is not on the screen yet.
template <class Box>
class ClearOfBoxes : public Box {
public:
    using Box::Box;

protected:
    void showEvent(QShowEvent* event) override
    {
        Box::showEvent(event);
        KeepClearOfBoxes(this);
    }
};

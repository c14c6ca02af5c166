#pragma once
// The recipient picker as the compose pane reaches it. The picker is the address book's part of
// the client: until that part fills in the entry, the pane's two picker buttons stay disabled and
// the recipient and CC boxes are typed into.
#include <QString>

#include <functional>

class QWidget;

struct ComposePickers {
    // Target list 0 (recipients) or 1 (CC); the two display lists go in and, unless the user
    // cancels (false), come back as chosen.
    std::function<bool(QWidget* owner, int target, QString& recipients, QString& cc)> selectRecipients;
};

ComposePickers& GetComposePickers();

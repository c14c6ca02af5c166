#pragma once
// The address-book windows as the other parts of the client reach them: the program fills in
// each entry when it links the contact windows in. An entry left empty means those windows are not
// part of this build, and what would open them stays disabled.
#include <QString>
#include <functional>

struct ContactsServices {
    // The recipient picker of a new fax, modal and without a parent: target 0 when opened from
    // the recipient button, 1 from the copy button (the text a double click appends to). Both
    // texts go in as they stand and come back changed only when the user confirmed (true).
    std::function<bool(int target, QString& recipients, QString& cc)> pickRecipients;
};

ContactsServices& GetContactsServices();

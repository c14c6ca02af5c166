#pragma once
// What the server sent (a list, a setting, approval entries) that the local database refused, a
// full disk most often. The server answers each request once, so a refusal is not left to the
// log: the main window hears of it (WM_LW_NOTSTORED) at once, while the database's refusal is
// still the last one and can say why.
#include "Linkwork.h"

// The names are the client's texts.
enum : unsigned int {
    NOTSTORED_CONTACTS = 1841,        // "公共联系人"
    NOTSTORED_USERS = 1846,           // "内部用户"
    NOTSTORED_TEMPLATES = 1634,       // "页眉页脚"
    NOTSTORED_CHANNEL_STATES = 2216,  // "通道状态"
    NOTSTORED_SEALS = 40570,
    NOTSTORED_COVERS = 40571,
    NOTSTORED_PROPERTIES = 40572,
    NOTSTORED_GLOBAL_SETTINGS = 40573,
    NOTSTORED_PAGE_ALLOWANCE = 40574,
    NOTSTORED_CHANNELS = 40575,
    NOTSTORED_ORGS = 40576,
    NOTSTORED_BLOCKED_NUMBERS = 40577,
    NOTSTORED_DOMESTIC_CODES = 40578,
    NOTSTORED_INTERNATIONAL_CODES = 40579,
    NOTSTORED_AUDITS = 40580,
    NOTSTORED_FAX_CHANGES = 40581,
};

// Said to the main window now, or once one is registered (the database's reason is its last
// refusal then).
void TellNotStored(unsigned int nameId, NOTSTORED_FORM form);
// What was refused while no main window was registered, said to the one registered now.
void TellWaitingNotStored();

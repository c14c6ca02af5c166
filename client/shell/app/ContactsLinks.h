#pragma once
// Links the address-book windows with the rest of the program: the main window's address book,
// new contact, new group, user information and password commands open them, the replies the
// library hands to the main window reach the open account dialogs, and the compose pane finds its
// recipient picker.

void LinkContactWindows();
void UnlinkContactWindows();

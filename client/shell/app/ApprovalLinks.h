#pragma once
// Links the approval side with the rest of the program: the approval window of the list, the
// viewer and the reading window, the server's pre-check replies, the history entry dialog of the
// reading and approval windows, and the seal file generator of the main window's menu.

void LinkApprovalWindows();
void UnlinkApprovalWindows();

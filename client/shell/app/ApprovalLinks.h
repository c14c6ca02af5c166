#pragma once
// Links the approval side with the rest of the program: the history entry dialog of the reading
// and approval windows, and the seal file generator of the main window's menu.

void LinkApprovalWindows();
void UnlinkApprovalWindows();

#pragma once
// Links the fax list's commands with the rest of the program: the main window's menus run them
// (with the list's enabling rules), the folder picker serves copy and move to a folder, and the
// batch processing's faxes go to the new-fax command.

void LinkFaxListCommands();
void UnlinkFaxListCommands();

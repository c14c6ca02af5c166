#pragma once
// Links the fax list's commands with the rest of the program: the main window's menus run them
// (with the list's enabling rules), the folder picker serves copy and move to a folder, the
// batch processing's faxes go to the new-fax command, and the fax edit command starts the image
// editor beside the program.

void LinkFaxListCommands();
void UnlinkFaxListCommands();

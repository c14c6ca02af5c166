#pragma once
// Links the page viewer's editing commands with the dialogs that exist in this build: the page
// chooser serves page deletion, the header/footer and cover choosers their commands. The seal
// chooser belongs to the approval window and stays empty until it exists, so its command stays
// disabled.

void LinkPreviewDialogs();
void UnlinkPreviewDialogs();

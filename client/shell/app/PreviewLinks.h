#pragma once
// Links the page viewer's editing commands with the dialogs that exist in this build: the page
// chooser serves page deletion. The seal, header/footer and cover choosers belong to the compose
// windows and stay empty until those exist, so their commands stay disabled.

void LinkPreviewDialogs();
void UnlinkPreviewDialogs();

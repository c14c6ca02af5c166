#pragma once
// The main window's channel command (a double click on the status bar's channel pane) shows and
// hides the one channel status dialog, made at its first use with the main window as owner; the
// library's channel changes refresh it while it is shown.

void LinkChannelStatus();
void UnlinkChannelStatus();

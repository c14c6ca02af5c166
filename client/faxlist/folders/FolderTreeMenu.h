#pragma once
// Which pop-up of the folder menu set a folder's context menu shows.
// The index of the pop-up of menu 136 for a right click on this folder of that top folder: none
// (-1) for the voice-message folder and the outbox and fax hall branches, 3 (no copy, move or
// rename) in the approval-flow branch, else 2.
int FolderTreePopupIndex(int folderId, int topFolderId);
